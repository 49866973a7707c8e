#pragma once

#include "core/search/search.h"

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <optional>
#include <vector>

// Replace All on the editor's own UTF-8 bytes, found and then applied piece by
// piece: no copy of the page beside the editor's (neither the text with the
// selection replaced nor the result), so a Replace All of a large page holds
// what the editor itself needs and little more.
namespace Search {

// Where the replacements go, in the old bytes (in.utf8), in order and apart:
// each occurrence the loop replaces, and the selection's own replacement
// (with any occurrence that overlaps it, merged into one).
struct Utf8Replacements
{
    std::vector<qsizetype> starts;
    std::vector<quint32> lengths; // bytes replaced by the replacement
    // The index of the selection's replacement in starts, or -1 where it
    // changes nothing (a caret, an empty replacement); it replaces
    // selectionEditLength old bytes by selectionEditText.
    qsizetype selectionEdit = -1;
    qsizetype selectionEditLength = 0;
    QByteArray selectionEditText;
    qsizetype oldBytes = 0;
    qsizetype resultBytes = 0;
    // The result's bytes after the caret, which goes after the last replacement.
    qsizetype caretTail = 0;

    // The old bytes replacement `i` takes, and where they end.
    qsizetype oldLength(qsizetype i) const
    {
        return i == selectionEdit ? selectionEditLength : qsizetype(lengths[size_t(i)]);
    }
    qsizetype oldEnd(qsizetype i) const { return starts[size_t(i)] + oldLength(i); }
};

// The loop's replacements, exactly those replaceAllEdit makes on the decoded
// text, or nothing where canHold (asked as replaceAllUtf8Edit asks it) says
// the result cannot be held.
std::optional<Utf8Replacements> findUtf8Replacements(const Utf8ReplaceAll &in, const Finder &finder,
                                                     QStringView replacement,
                                                     const std::function<bool(const ReplaceAllSize &)> &canHold);

// Pieces of the result as edits of the old text, in order from its start:
// each spans old bytes up to about `pieceBytes`, a new piece starts where the
// next replacement lies more than `apartBytes` past the last one, and each is
// cut down to what it changes (never inside a character or a CR LF; a piece
// that changes nothing is left out). Offsets are of the old text; `caret` is
// where the result's caret lies from the edit's start in the new text.
// read(start, end) gives the old bytes there; it is asked in order and only
// past every edit applied so far, so the caller may apply each edit before the
// next is read.
struct Utf8PieceLimits
{
    qsizetype pieceBytes = 4 << 20;
    qsizetype apartBytes = 1024;
};
void forEachUtf8Piece(const Utf8Replacements &replacements, QByteArrayView replacement8, Utf8PieceLimits limits,
                      const std::function<QByteArray(qsizetype start, qsizetype end)> &read,
                      const std::function<void(const Utf8Edit &edit)> &apply);

} // namespace Search
