#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <functional>
#include <limits>
#include <optional>

// The plain-text search engine behind the Find dialog: the finder, the
// 1-based search and the one-pass Replace All, apart from any widget.
//
// Positions given to and returned by search() are 1-based, 0 meaning "none", as
// SearchPos keeps them. Everything said to the editor is 0-based, in UTF-16
// code units (QString indexes), as EditorDocument counts.
namespace Search {

// Finds one text in others with exactly the result of
// QStringView::indexOf(findText, from, cs), only faster on long texts and
// without a folded copy of either: candidates are picked by the first and the
// last character of findText, several at a time, and only those are compared.
// Set up once for a find text, it serves any number of searches.
class Finder
{
public:
    Finder(QStringView findText, Qt::CaseSensitivity cs);
    // The 0-based index of the first occurrence at or after from, or -1.
    qsizetype indexIn(QStringView text, qsizetype from) const;

    // The same search in valid UTF-8 (the editor's own bytes), without a
    // UTF-16 copy: the byte offset of the first occurrence that starts at or
    // after byte `from` (a character start), or -1, always the occurrence
    // indexIn finds in the same text as UTF-16. Only for find texts without
    // surrogates, which is what searchesUtf8 says.
    bool searchesUtf8() const { return m_utf8Search; }
    qsizetype indexInUtf8(QByteArrayView text, qsizetype from) const;
    // The same in a text held in two pieces, `before` then `after` (the
    // editor's bytes on either side of its editing gap), without joining
    // them: an occurrence across the join is looked for in a copy of the few
    // bytes around it. `from` and the result count from the start of `before`.
    qsizetype indexInUtf8(QByteArrayView before, QByteArrayView after, qsizetype from) const;
    // The bytes the occurrence indexInUtf8 found at `at` takes up (without
    // case, not always the find text's own UTF-8 length).
    qsizetype utf8LengthAt(QByteArrayView text, qsizetype at) const;

private:
    // Every character that compares equal to the first and to the last
    // character of findText (more than one without case); empty where Qt's own
    // search is used instead.
    static constexpr int kMaxAlike = 4;
    struct Alike
    {
        char16_t units[kMaxAlike] = {};
        int count = 0;
    };
    bool matchesAt(const char16_t *at) const;
    qsizetype scan(const char16_t *text, qsizetype size, qsizetype from) const;

    QString m_findText;
    QString m_folded; // without case: findText folded, one unit for one unit
    Qt::CaseSensitivity m_cs;
    bool m_own = false;
    Alike m_first;
    Alike m_last;

    // For the UTF-8 search: the find text as UTF-8 (with case) or folded unit
    // by unit (without), and every byte an occurrence can start with.
    bool m_utf8Search = false;
    QByteArray m_utf8;
    QString m_foldedUnits;
    std::array<bool, 256> m_startsWith = {};
    std::array<unsigned char, kMaxAlike> m_startBytes = {};
    int m_startByteCount = 0; // 0 when there are more than fit: the table decides
    void setUpUtf8Search(QStringView findText, Qt::CaseSensitivity cs);
    // The bytes an occurrence without case takes up at `at`, or 0 for none.
    qsizetype utf8MatchLength(const unsigned char *at, const unsigned char *end) const;
};

// The first occurrence of findText that begins at start or later: 0 when text is
// empty or start lies beyond its end, start itself when findText is empty
// (between the halves of a surrogate pair, the character after the pair: an
// edit there would part it). A start below 1 counts as 1.
qsizetype search(qsizetype start, QStringView text, QStringView findText, Qt::CaseSensitivity cs);

// Where search() from the 1-based start looks in a text of textLength UTF-16
// units: the 0-based unit, or nothing when the text is empty or start lies
// beyond its end (search() gives 0). For an engine that scans the text
// elsewhere (the editor's UTF-8 bytes).
std::optional<qsizetype> searchIndex(qsizetype start, qsizetype textLength);

// One edit that turns the editor text into what Replace All leaves behind:
// replace [start, end) of the old text with `text`; the caret then stands at
// `caret` in the new text, right after the last replacement inserted.
struct TextEdit
{
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
    qsizetype caret = 0;
};

// Replace All computed in one pass. The result is exactly that of the loop the
// button describes: the current selection [selectionStart, +selectionLength) is
// replaced first, whatever it holds; the search goes on from searchPos + 1; and
// after each replacement the next search starts one character past the first
// character that follows the inserted text.
// The edit covers only the span from the first to the last changed character
// (never splitting a surrogate pair or a CR LF); it is empty when nothing changes.
TextEdit replaceAllEdit(QStringView text, qsizetype selectionStart, qsizetype selectionLength, qsizetype searchPos,
                        QStringView findText, QStringView replacement, Qt::CaseSensitivity cs);

// How large Replace All's result would be, known before any of it is built.
struct ReplaceAllSize
{
    qint64 replacements = 0; // the selection's and those of the loop
    qint64 units = 0;        // the resulting text's length in UTF-16 units; kTooLarge when it would not fit a string
};
inline constexpr qint64 kTooLarge = std::numeric_limits<qint64>::max();
// start + count * (replacement - found), or kTooLarge past what a string holds.
qint64 resultUnits(qint64 start, qint64 count, qint64 replacementSize, qint64 findSize);

// The same, but the result's length is counted first and nothing is built
// (nothing returned) when canHold says it cannot be held.
std::optional<TextEdit> replaceAllEdit(QStringView text, qsizetype selectionStart, qsizetype selectionLength,
                                       qsizetype searchPos, QStringView findText, QStringView replacement,
                                       Qt::CaseSensitivity cs,
                                       const std::function<bool(const ReplaceAllSize &)> &canHold);

// The same Replace All on valid UTF-8 (the editor's own bytes), for find
// texts the finder searches in UTF-8: exactly replaceAllEdit's result on the
// decoded text, without a UTF-16 copy of it. In bytes: the selection is
// [selectionStart, selectionEnd) of `utf8`; the search starts at byte
// `searchFrom` of the text with the selection replaced (where the loop's
// first search would start); `start` and `end` are bytes of the old text and
// `caret` of the new one. The sizes canHold is asked about are in UTF-16 units
// as above: textUnits, selectionUnits and findUnits give them.
struct Utf8Edit
{
    qsizetype start = 0;
    qsizetype end = 0;
    QByteArray text;
    qsizetype caret = 0;
};
struct Utf8ReplaceAll
{
    QByteArrayView utf8;
    qsizetype selectionStart = 0;
    qsizetype selectionEnd = 0;
    qsizetype searchFrom = 0;
    qsizetype textUnits = 0;
    qsizetype selectionUnits = 0;
    qsizetype findUnits = 0;
};
// Utf8ReplaceAll::searchFrom: the byte of the text with the selection
// replaced at which the loop's first search starts, for the 0-based UTF-16
// unit searchPos of that text (before the replacement, inside it or after
// it). The selection is in.selectionStart/in.selectionEnd (bytes) and
// selectionStartUnits/in.selectionUnits; textBytes is the old text's size in
// bytes, and utf8Offset maps its UTF-16 units to its bytes. A unit between
// the halves of a surrogate pair of the replacement counts as the one after it.
qsizetype replaceAllSearchFrom(const Utf8ReplaceAll &in, qsizetype selectionStartUnits, qsizetype textBytes,
                               QStringView replacement, qsizetype searchPos,
                               const std::function<qsizetype(qsizetype)> &utf8Offset);
std::optional<Utf8Edit> replaceAllUtf8Edit(const Utf8ReplaceAll &in, const Finder &finder, QStringView replacement,
                                           const std::function<bool(const ReplaceAllSize &)> &canHold);

} // namespace Search
