#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The charset a page declares, found the way a browser finds it:
// <meta charset="..."> or <meta http-equiv="Content-Type"
// content="...; charset=...">, outside comments and not inside another tag's
// attributes.
namespace CharsetPrescan {

// How many bytes the prescan looks at.
constexpr qsizetype kLimit = 1024;

// The encoding the first <meta> that names a known one declares in the
// first 1024 bytes (as EncodingLabels names it), else the one an XML
// declaration at the start names, or empty when none does. A meta whose
// label browsers do not know is passed over. UTF-16 declared in bytes that
// are not UTF-16 is taken as UTF-8, x-user-defined as windows-1252; an XML
// declaration written in UTF-16 gives UTF-16.
QByteArray prescan(QByteArrayView bytes);

// The encoding a <meta> in the page's head declares, as the page's parser
// meets it: anywhere before the first tag or text that starts the body,
// outside comments and the text of scripts, styles and the title. For a
// declaration too late for the prescan, which browsers read the page again
// for once they meet it. Empty when the head declares no known encoding.
QByteArray inHead(QByteArrayView bytes);

} // namespace CharsetPrescan
