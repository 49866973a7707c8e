#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// A light reading of HTML mark-up (UTF-8 bytes) for the editor's closing-tag
// help and its matching-tag highlight: start and end tags, comments,
// declarations, void elements and the raw text of script and style. It checks
// nothing and never fails; mark-up it does not understand is plain text.
namespace TagScan {

struct Span
{
    qsizetype start = 0;
    qsizetype end = 0; // one past the last byte

    bool operator==(const Span &) const = default;
};

// The element still open at the end of text, innermost first, by its name as
// the start tag writes it ("BODY"). Nothing when every element is closed, or
// when the text ends inside a comment, a declaration or an unfinished tag.
std::optional<QByteArray> innermostOpenElement(QByteArrayView text);

// The names of a tag and of its partner when the position stands inside the
// name of a start or end tag, or anywhere in it up to its '>': the start tag's
// name and its end tag's, in text order. Only the bytes from searchFrom to
// searchTo are read, which bounds the work on a large page.
struct TagPair
{
    Span open;
    Span close;
};
std::optional<TagPair> matchingTag(QByteArrayView text, qsizetype position, qsizetype searchFrom = 0,
                                   qsizetype searchTo = -1);

} // namespace TagScan
