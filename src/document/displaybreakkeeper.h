#pragma once

#include "core/text/displaybreaks.h"

#include <QByteArray>

#include <functional>
#include <vector>

class QsciScintillaBase;

// Keeps the display breaks of the editor's buffer (see DisplayBreaks): where
// they are as the component changes the text, which of the bytes an
// insertion brings are breaks, what each undo action took or brought, and
// the breaks the program puts in (a long line typed into, pasted, dropped or
// opened). The rule it keeps: every lone LF in the buffer is a recorded break
// and every recorded break a lone LF; the page's own line breaks are CR LF.
// EditorDocument tells it of each change the component announces; PageEditor
// asks it to break, step over and keep out of the way of the breaks.
class DisplayBreakKeeper
{
public:
    explicit DisplayBreakKeeper(QsciScintillaBase *editor);

    // The breaks, up to date with the component's last insertion.
    const DisplayBreaks &breaks() const;
    const DisplayBreaks::Limits &limits() const { return m_limits; }
    void setLimits(const DisplayBreaks::Limits &limits) { m_limits = limits; }

    // ---- following the component's changes, as each is announced before
    // it is made; `kept` when the undo history keeps it (no undo or redo,
    // collection on).
    void aboutToInsert(qsizetype position, qsizetype length, bool undo, bool redo, bool kept);
    void aboutToRemove(qsizetype position, qsizetype length, bool undo, bool redo, bool kept);
    // Looks at the component's last insertion, whose lone LFs are breaks.
    void settle() const;
    // Whether the insertion under way is ours, with its breaks given.
    bool insertingPrepared() const { return m_insertion == Insertion::Prepared; }
    // A new text: these breaks (ascending), no history.
    void reset(std::vector<qsizetype> positions);
    void forgetHistory() { m_breaks.forgetHistory(); }

    // ---- putting breaks in
    // Runs `insert`, one insertion of ours into the buffer, with `breaks`
    // (offsets in what it inserts) known as the display breaks among its bytes.
    void withPreparedBreaks(std::vector<qsizetype> breaks, const std::function<void()> &insert);
    // Runs an edit of the component's own and breaks the display lines what
    // it inserted made too long, all as one undo step.
    void breakWhatItInserts(const std::function<void()> &edit);
    // Runs a deletion of the component's own across breaks, then breaks the
    // joined display line again where it grew past its limit, as one undo
    // step.
    void deleteAcrossBreaks(const std::function<void()> &edit);
    // Breaks the display line that holds `position` again where it is longer
    // than its limit (a deletion joined it with its neighbours).
    void rebreakLineAt(qsizetype position);
    // Whether the caret's display line has room for no more than a
    // character or two.
    bool caretLineIsNearlyFull() const;
    // Types into a display line at its limit: the key, then the break that
    // makes room, as one undo step.
    void typeAtTheLimit(const std::function<void()> &type);
    // Deleting or moving: the caret goes past breaks in its way, as if they
    // were no characters.
    void stepOverBreaks(bool forward);
    // Moves a selection end or the caret that stands between the CR and the
    // LF of a line break (only a position set by the program can) out of it,
    // before the component acts on the selection.
    void keepSelectionOutOfLineBreaks();

    // ---- the rule, checked over the buffer's bytes [from, to) (to < 0: the
    // end). Empty when it holds, else what is wrong and where.
    QByteArray lineBreakProblem(qsizetype from = 0, qsizetype to = -1) const;
    // lineBreakProblem() around a change that is complete, fatal in test
    // builds; nothing otherwise.
    void check(qsizetype around) const;

    // The buffer's bytes [start, end), read in place.
    QByteArray bytes(qsizetype start, qsizetype end) const;

private:
    void keepCaretLineShort();
    void breakLongLines(qsizetype start, qsizetype end);
    void insertBreak(qsizetype position);
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    QsciScintillaBase *m_editor;
    mutable DisplayBreaks m_breaks;
    DisplayBreaks::Limits m_limits;
    // Whose insertion comes next: ours, with its breaks given, or the
    // component's own, whose lone LF bytes are breaks (see settle).
    enum class Insertion { Component, Prepared };
    Insertion m_insertion = Insertion::Component;
    std::vector<qsizetype> m_preparedBreaks;
    // The component's last insertion while its bytes are not looked at yet,
    // and the undo action that keeps it (-1 for none).
    struct UnseenInsertion
    {
        qsizetype position = -1;
        qsizetype length = 0;
        qsizetype action = -1;
    };
    mutable UnseenInsertion m_unseenInsertion;
    UnseenInsertion m_lastInsertion;
};
