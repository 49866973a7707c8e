#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <map>
#include <vector>

// Very long lines of the page, held in the editor broken into display lines a
// few thousand bytes long. The editor component lays out a whole line for
// every change and every paint, so one line of megabytes costs seconds per
// keystroke. Each display break is one LF byte in the editor's buffer and
// nowhere else: not in the text, its positions, the bytes on disk, search
// results, selections or the clipboard. The text itself only ever holds CR LF,
// so a break is never mistaken for a line break of the page.
//
// This class plans where breaks go, keeps where they are (sorted byte
// positions in the editor's buffer) as the buffer changes, and remembers for
// each action of the editor's undo history which breaks it took away or
// brought, so that Undo and Redo put them back exactly.
class DisplayBreaks
{
public:
    static constexpr char kBreak = '\n';

    struct Limits
    {
        // A long line is broken about this often, after a tag where there is one.
        qsizetype every = 1000;
        // No display line is made longer than this; a line of the page that
        // is not longer gets no break at all.
        qsizetype longest = 16000;
    };

    // Offsets in `inserted` (0 to its size, ascending) before which a break
    // goes, when it lands in a display line with `before` bytes ahead of it and
    // `after` bytes behind it, so that no display line grows past
    // limits.longest. Empty when it fits, which is checked first and costs
    // nothing. Line breaks in `inserted` (CR LF, CR or LF) end display lines.
    static std::vector<qsizetype> plan(QByteArrayView inserted, qsizetype before, qsizetype after,
                                       const Limits &limits);
    // Where a display line that grew past its limit as the user typed at
    // `caret` is broken in two: after a tag, so that the part the caret stays
    // in is as short as it can be and typing goes on the longest before the
    // next break. Between 1 and line.size() - 1.
    static qsizetype splitPoint(QByteArrayView line, qsizetype caret);
    // `text` with a break before each offset; the break for offsets[i] lands
    // at offsets[i] + i.
    static QByteArray withBreaks(QByteArrayView text, const std::vector<qsizetype> &offsets);
    // Offsets of the lone LF bytes in `text` (not after a CR): breaks the
    // editor copies along with the text around them, such as a line it
    // duplicates or letters whose case it changes.
    static std::vector<qsizetype> loneLineFeeds(QByteArrayView text);

    // ---- where the breaks are, as byte positions in the editor's buffer
    bool isEmpty() const { return m_positions.empty(); }
    qsizetype count() const { return qsizetype(m_positions.size()); }
    const std::vector<qsizetype> &positions() const { return m_positions; }
    // A new text: no breaks but these (ascending), and no history.
    void reset(std::vector<qsizetype> positions = {});
    // `length` bytes came in at `position`; `within` are the offsets of the
    // breaks among them.
    void inserted(qsizetype position, qsizetype length, const std::vector<qsizetype> &within);
    // `length` bytes at `position` went; returns the offsets of the breaks that
    // were among them.
    std::vector<qsizetype> removed(qsizetype position, qsizetype length);
    // Breaks found among `within` offsets of bytes at `position` that are
    // already counted in (nothing moves).
    void found(qsizetype position, const std::vector<qsizetype> &within);
    // The editor's position of a byte offset in the text without breaks; a
    // break that stands right there is passed, as the start of the display
    // line after it.
    qsizetype editorPosition(qsizetype textOffset) const;
    // Breaks at positions below `position`.
    qsizetype countBefore(qsizetype position) const;
    qsizetype countIn(qsizetype start, qsizetype end) const { return countBefore(end) - countBefore(start); }
    bool isBreakAt(qsizetype position) const;
    // The editor's bytes from `position` on without the breaks among them.
    QByteArray stripped(QByteArrayView bytes, qsizetype position) const;
    // The same, added to the end of `to` (no copy of the piece on the way).
    void appendStripped(QByteArray &to, QByteArrayView bytes, qsizetype position) const;

    // ---- the editor's undo history, one entry per insertion or removal
    // An action the user made, which the history keeps (and which drops any
    // actions that could have been redone); `within` as for inserted/removed.
    void recordAction(std::vector<qsizetype> within);
    // The breaks among the bytes of the action that is undone or redone now.
    std::vector<qsizetype> undoAction();
    std::vector<qsizetype> redoAction();
    // The place in the history the next action takes.
    qsizetype actionsDone() const { return m_actionsDone; }
    // What an action recorded earlier brought, once it is known.
    void amendAction(qsizetype action, std::vector<qsizetype> within);
    void forgetHistory();

private:
    std::vector<qsizetype> m_positions;
    // Only actions that moved breaks have an entry, by their place in the history.
    std::map<qsizetype, std::vector<qsizetype>> m_history;
    qsizetype m_actionsDone = 0;
};
