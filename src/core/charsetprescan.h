#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The charset a page declares in its first 1024 bytes, found the way a
// browser's prescan finds it: <meta charset="..."> or
// <meta http-equiv="Content-Type" content="...; charset=...">, outside
// comments and not inside another tag's attributes.
namespace CharsetPrescan {

// How many bytes the prescan looks at.
constexpr qsizetype kLimit = 1024;

// The declared label as written (lower-cased, surrounding spaces taken off),
// or empty when the page declares none.
QByteArray declaredLabel(QByteArrayView bytes);

// The encoding a declared label stands for, as QStringDecoder names it, or
// empty when Qt and ICU know no such encoding or it does not keep ASCII as
// ASCII (a page that could declare it in ASCII cannot be in it). Labels
// browsers read otherwise are read as browsers do: Latin-1 and ASCII as
// windows-1252, a UTF-16 label as UTF-8.
QByteArray encodingForLabel(const QByteArray &label);

} // namespace CharsetPrescan
