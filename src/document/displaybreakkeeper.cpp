#include "document/displaybreakkeeper.h"

#include "document/undogroup.h"

#include <Qsci/qsciscintillabase.h>

#include <QScopeGuard>

#include <algorithm>
#include <utility>

namespace {

using B = QsciScintillaBase;

} // namespace

DisplayBreakKeeper::DisplayBreakKeeper(QsciScintillaBase *editor)
    : m_editor(editor)
{ }

long DisplayBreakKeeper::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_editor->SendScintilla(message, wParam, lParam);
}

QByteArray DisplayBreakKeeper::bytes(qsizetype start, qsizetype end) const
{
    if (end <= start)
        return {};
    // The component answers with its buffer's address as a message result;
    // the bytes stay put until the next change.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return {reinterpret_cast<const char *>(send(B::SCI_GETRANGEPOINTER, start, end - start)), end - start};
}

const DisplayBreaks &DisplayBreakKeeper::breaks() const
{
    settle();
    return m_breaks;
}

void DisplayBreakKeeper::reset(std::vector<qsizetype> positions)
{
    m_breaks.reset(std::move(positions));
    m_unseenInsertion = {};
}

// The breaks follow each change as it is announced, before it is made; what
// each action of the undo history took or brought is remembered with it.
void DisplayBreakKeeper::aboutToInsert(qsizetype position, qsizetype length, bool undo, bool redo, bool kept)
{
    settle();
    std::vector<qsizetype> within;
    if (undo) {
        within = m_breaks.undoAction();
    } else if (redo) {
        within = m_breaks.redoAction();
    } else if (m_insertion == Insertion::Prepared) {
        within = std::exchange(m_preparedBreaks, {});
    } else {
        // The component's own insertion: which of its bytes are breaks is
        // seen once they are in.
        m_unseenInsertion = {position, length, kept ? m_breaks.actionsDone() : -1};
        m_lastInsertion = m_unseenInsertion;
    }
    if (kept)
        m_breaks.recordAction(within);
    m_breaks.inserted(position, length, within);
}

void DisplayBreakKeeper::aboutToRemove(qsizetype position, qsizetype length, bool undo, bool redo, bool kept)
{
    settle();
    std::vector<qsizetype> within = m_breaks.removed(position, length);
    if (undo)
        m_breaks.undoAction();
    else if (redo)
        m_breaks.redoAction();
    else if (kept)
        m_breaks.recordAction(std::move(within));
}

// The component inserts text of its own making too: what the user drops and
// copies of the page's text (a duplicated selection, letters whose case it
// changes, lines it moves), breaks included. The lone LF bytes among them are
// breaks: the page's own line breaks are all CR LF.
void DisplayBreakKeeper::settle() const
{
    if (m_unseenInsertion.position < 0)
        return;
    const UnseenInsertion inserted = std::exchange(m_unseenInsertion, {});
    std::vector<qsizetype> within =
        DisplayBreaks::loneLineFeeds(bytes(inserted.position, inserted.position + inserted.length));
    // An LF right after a CR that was there already ends a line of the page.
    if (!within.empty() && within.front() == 0 && inserted.position > 0 &&
        bytes(inserted.position - 1, inserted.position) == "\r")
        within.erase(within.begin());
    if (within.empty())
        return;
    m_breaks.found(inserted.position, within);
    if (inserted.action >= 0)
        m_breaks.amendAction(inserted.action, std::move(within));
}

void DisplayBreakKeeper::withPreparedBreaks(std::vector<qsizetype> breaks, const std::function<void()> &insert)
{
    settle();
    m_preparedBreaks = std::move(breaks);
    m_insertion = Insertion::Prepared;
    {
        // However the edit ends, the next insertion is the component's again.
        const auto component = qScopeGuard([this] {
            m_insertion = Insertion::Component;
            m_preparedBreaks.clear();
        });
        insert();
    }
}

bool DisplayBreakKeeper::caretLineIsNearlyFull() const
{
    // Room for a character or two of typing.
    constexpr qsizetype kRoom = 8;
    const long line = send(B::SCI_LINEFROMPOSITION, send(B::SCI_GETCURRENTPOS));
    return send(B::SCI_GETLINEENDPOSITION, line) - send(B::SCI_POSITIONFROMLINE, line) + kRoom > m_limits.longest;
}

void DisplayBreakKeeper::keepCaretLineShort()
{
    settle();
    const long caret = send(B::SCI_GETCURRENTPOS);
    const long line = send(B::SCI_LINEFROMPOSITION, caret);
    const long lineStart = send(B::SCI_POSITIONFROMLINE, line);
    const long lineEnd = send(B::SCI_GETLINEENDPOSITION, line);
    if (lineEnd - lineStart <= m_limits.longest)
        return;
    insertBreak(lineStart + DisplayBreaks::splitPoint(bytes(lineStart, lineEnd), caret - lineStart));
}

void DisplayBreakKeeper::breakWhatItInserts(const std::function<void()> &edit)
{
    const EditorBracket group = undoGroup(m_editor);
    m_lastInsertion = {};
    edit();
    settle();
    const UnseenInsertion inserted = std::exchange(m_lastInsertion, {});
    if (inserted.position >= 0)
        breakLongLines(inserted.position, inserted.position + inserted.length);
}

void DisplayBreakKeeper::deleteAcrossBreaks(const std::function<void()> &edit)
{
    const EditorBracket group = undoGroup(m_editor);
    edit();
    rebreakLineAt(send(B::SCI_GETCURRENTPOS));
}

void DisplayBreakKeeper::rebreakLineAt(qsizetype position)
{
    settle();
    breakLongLines(position, position);
}

void DisplayBreakKeeper::typeAtTheLimit(const std::function<void()> &type)
{
    const EditorBracket group = undoGroup(m_editor);
    type();
    keepCaretLineShort();
}

void DisplayBreakKeeper::breakLongLines(qsizetype start, qsizetype end)
{
    const long first = send(B::SCI_LINEFROMPOSITION, start);
    const long last = send(B::SCI_LINEFROMPOSITION, end);
    // From the end back, so the places found stay where they are.
    for (long line = last; line >= first; --line) {
        const long lineStart = send(B::SCI_POSITIONFROMLINE, line);
        const long lineEnd = send(B::SCI_GETLINEENDPOSITION, line);
        if (lineEnd - lineStart <= m_limits.longest)
            continue;
        const std::vector<qsizetype> offsets = DisplayBreaks::plan(bytes(lineStart, lineEnd), 0, 0, m_limits);
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
            insertBreak(lineStart + *it);
    }
}

void DisplayBreakKeeper::insertBreak(qsizetype position)
{
    withPreparedBreaks({0},
                       [&] { m_editor->SendScintilla(B::SCI_INSERTTEXT, static_cast<unsigned long>(position), "\n"); });
    check(position);
}

void DisplayBreakKeeper::stepOverBreaks(bool forward)
{
    settle();
    long start = send(B::SCI_GETSELECTIONSTART);
    const long end = send(B::SCI_GETSELECTIONEND);
    // A selection of nothing but breaks is no selection.
    if (end > start && m_breaks.countIn(start, end) != end - start)
        return;
    if (forward) {
        while (m_breaks.isBreakAt(start))
            ++start;
    } else {
        while (start > 0 && m_breaks.isBreakAt(start - 1))
            --start;
    }
    send(B::SCI_SETEMPTYSELECTION, start);
}

void DisplayBreakKeeper::keepSelectionOutOfLineBreaks()
{
    const long length = send(B::SCI_GETLENGTH);
    auto insideALineBreak = [&](long at) {
        return at > 0 && at < length && send(B::SCI_GETCHARAT, at - 1) == '\r' && send(B::SCI_GETCHARAT, at) == '\n';
    };
    const long anchor = send(B::SCI_GETANCHOR);
    const long caret = send(B::SCI_GETCURRENTPOS);
    if (!insideALineBreak(anchor) && !insideALineBreak(caret))
        return;
    // The selection grows to take the whole line break; a caret goes before it.
    const bool forward = caret >= anchor;
    auto moved = [&](long at, bool isEnd) { return insideALineBreak(at) ? (isEnd ? at + 1 : at - 1) : at; };
    if (anchor == caret) {
        send(B::SCI_SETEMPTYSELECTION, moved(caret, false));
        return;
    }
    send(B::SCI_SETSEL, moved(anchor, !forward), moved(caret, forward));
}

QByteArray DisplayBreakKeeper::lineBreakProblem(qsizetype from, qsizetype to) const
{
    settle();
    const qsizetype length = send(B::SCI_GETLENGTH);
    from = std::clamp<qsizetype>(from, 0, length);
    to = to < 0 ? length : std::clamp<qsizetype>(to, from, length);
    const qsizetype base = std::max<qsizetype>(from - 1, 0);
    const qsizetype end = std::min(to + 1, length);
    // Read on either side of the editing gap, which must stay where it is.
    const qsizetype gap = std::clamp<qsizetype>(send(B::SCI_GETGAPPOSITION), base, end);
    const QByteArray buffer = bytes(base, gap) + bytes(gap, end);
    std::vector<qsizetype> lone;
    for (qsizetype i = from - base; i < to - base; ++i) {
        const bool crBefore = i > 0 && buffer[i - 1] == '\r';
        const bool lfAfter = i + 1 < buffer.size() && buffer[i + 1] == '\n';
        if (buffer[i] == '\r' && !lfAfter)
            return "a lone CR at byte " + QByteArray::number(base + i);
        if (buffer[i] == '\n' && !crBefore)
            lone.push_back(base + i);
    }
    const std::vector<qsizetype> &recorded = m_breaks.positions();
    const auto first = std::lower_bound(recorded.begin(), recorded.end(), from);
    const auto last = std::lower_bound(first, recorded.end(), to);
    if (!std::equal(lone.begin(), lone.end(), first, last)) {
        const auto [mismatch, atRecorded] = std::mismatch(lone.begin(), lone.end(), first, last);
        const qsizetype at = mismatch != lone.end() ? *mismatch : *atRecorded;
        return "the display breaks recorded are not the lone LFs, from byte " + QByteArray::number(at);
    }
    return {};
}

// Test builds check the rule after every complete change, over the whole
// text while it is small and around the change on a large page.
void DisplayBreakKeeper::check([[maybe_unused]] qsizetype around) const
{
#ifdef QUILLMERE_CHECK_INVARIANTS
    constexpr qsizetype kWholeTextBytes = 256 * 1024;
    constexpr qsizetype kAround = 64 * 1024;
    const bool whole = send(B::SCI_GETLENGTH) <= kWholeTextBytes;
    const QByteArray problem =
        whole ? lineBreakProblem() : lineBreakProblem(std::max<qsizetype>(around - kAround, 0), around + kAround);
    if (!problem.isEmpty())
        qFatal("The editor's line breaks went wrong: %s", problem.constData());
#endif
}
