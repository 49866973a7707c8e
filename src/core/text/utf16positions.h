#pragma once

#include <QByteArrayView>

#include <functional>
#include <vector>

// Turns byte positions in a UTF-8 text into UTF-16 positions and back, kept
// up to date edit by edit. The editor component can keep such an index per
// line, but it counts every line of an edit one by one: on a page of
// megabytes a Replace All or its Undo spent most of its time there. This one
// keeps a count every few kilobytes, so an edit costs a count of its own bytes
// and a shift of the marks after it; a lookup counts at most a few kilobytes.
//
// The text is read through a function, so it stays in the editor's buffer.
// An edit is announced before it is made (as the component announces it) and
// taken into account once the text's length shows it done; until then lookups
// answer for the text as it still is. A length that matches neither is a
// change that was not announced: everything is counted afresh.
class Utf16Positions
{
public:
    // The bytes from `start`, `length` long; `length()` the text's byte length.
    using Reader = std::function<QByteArrayView(qsizetype start, qsizetype length)>;
    using Length = std::function<qsizetype()>;

    Utf16Positions(Reader read, Length length);

    // A new text: counted afresh when next asked.
    void reset();

private:
    struct Mark
    {
        qsizetype position; // bytes before the mark
        qsizetype units;    // UTF-16 code units before it
    };

public:
    // A text's count taken as the text is built, piece by piece, away from
    // the thread that asks: a new text of a gigabyte is then not counted on
    // its first lookup.
    class Count
    {
    public:
        Count();
        void add(QByteArrayView utf8);

    private:
        friend class Utf16Positions;
        std::vector<Mark> m_marks;
        qsizetype m_bytes = 0;
        qsizetype m_units = 0;
    };
    // A new text that `count` counted whole.
    void reset(Count count);
    // `bytes` bytes about to go in at `position`.
    void aboutToInsert(qsizetype position, qsizetype bytes);
    // `bytes` bytes at `position` about to go; they are still there.
    void aboutToRemove(qsizetype position, qsizetype bytes);

    // UTF-16 code units before byte `position` (a character boundary).
    qsizetype indexOf(qsizetype position) const;
    // The byte position of UTF-16 position `index`; between the two halves
    // of a surrogate pair, the position after the pair. Past the end: the end.
    qsizetype positionOf(qsizetype index) const;
    // UTF-16 code units in the whole text.
    qsizetype units() const;

    // UTF-16 code units `utf8` (valid UTF-8) decodes to.
    static qsizetype countUnits(QByteArrayView utf8);

private:
    struct Pending
    {
        qsizetype position = -1;
        qsizetype bytes = 0; // positive: inserted; negative: removed
        qsizetype units = 0; // for a removal: the units removed
        qsizetype lengthAfter = 0;
    };

    void settle() const;
    void rebuild() const;
    qsizetype addMarks(qsizetype from, qsizetype fromUnits, qsizetype to) const;
    qsizetype markBefore(qsizetype position) const;

    Reader m_read;
    Length m_length;
    // Ascending; the first is at 0. Caches, so lookups are const.
    mutable std::vector<Mark> m_marks;
    mutable qsizetype m_bytes = -1; // the length counted; -1: not counted
    mutable qsizetype m_units = 0;
    mutable Pending m_pending;
};
