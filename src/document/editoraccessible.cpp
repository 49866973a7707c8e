/*
 * Presents the page's text to assistive technology as one string with offsets, and reports what
 * changes in it. Queries turn text offsets into byte positions through the document, ask the
 * component, and turn its answers back into offsets. Changes take another path: the edit record
 * collects them, and either a queued call or the component's update signal runs the announcing
 * step, which drains the record and sends edits first, then caret, then selection. That step
 * compares with what was told last, so a run with nothing new sends nothing.
 */
#include "document/editoraccessible.h"

#include "document/accessibleedits.h"
#include "document/editoraccessibility.h"
#include "document/editordocument.h"
#include "document/pageeditor.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

using B = QsciScintillaBase;

// How far around an offset words and sentences are looked for: a word or
// sentence longer than this reads in pieces, and a lookup never reads a
// whole long line.
constexpr int kSegmentWindow = 4096;

} // namespace

// Takes the present caret, length, selection and document pointer as already told, so the first
// announcement covers only what changes from here on. The connections use m_receiver as their
// context and so end when this object is destroyed.
EditorAccessible::EditorAccessible(PageEditor *editor, EditorDocument &document)
    : QAccessibleWidget(editor, QAccessible::EditableText)
    , m_editor(editor)
    , m_document(document)
    , m_documentAlive(&document)
    , m_edits(AccessibleEdits::of(editor))
{
    if (m_edits) {
        m_edits->setListened(true);
        QObject::connect(m_edits, &AccessibleEdits::edited, &m_receiver, [this] { announceLater(); });
    }
    QObject::connect(editor, &QsciScintillaBase::SCN_UPDATEUI, &m_receiver, [this] { announce(); });
    m_caret = cursorPosition();
    m_toldLength = characterCount();
    selection(0, &m_selection.start, &m_selection.end);
    m_documentPointer = m_editor->SendScintillaPtrResult(B::SCI_GETDOCPOINTER);
}

// The record can outlive this object; told that nobody listens, it need not go on for a reader
// that is gone.
EditorAccessible::~EditorAccessible()
{
    if (m_edits)
        m_edits->setListened(false);
}

long EditorAccessible::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_editor->SendScintilla(message, wParam, lParam);
}

// The result travels as void*, and Qt casts it back to the interface asked for. Each static_cast
// moves the pointer to that base's own place in the object; returning plain `this` would give Qt a
// wrong address.
void *EditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State EditorAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const bool readOnly = m_editor->isReadOnly();
    state.editable = !readOnly;
    state.readOnly = readOnly;
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
}

// ---------------------------------------------------------------- the text

QByteArray EditorAccessible::pageBytes(long start, long end) const
{
    return AccessibleEdits::pageBytes(m_editor, start, end);
}

// Counted in the document's text offsets, not in the buffer's bytes; the two differ as soon as the
// text holds a character of more than one UTF-8 byte.
int EditorAccessible::characterCount() const { return int(m_document.textLength()); }

// A negative end means the end of the text. Other offsets are clamped, and the end is never before
// the start: text(5, 3) on ten characters becomes the empty range 5 to 5.
QString EditorAccessible::text(int startOffset, int endOffset) const
{
    const int count = characterCount();
    if (endOffset < 0)
        endOffset = count;
    const int start = std::clamp(startOffset, 0, count);
    const int end = std::clamp(endOffset, start, count);
    return QString::fromUtf8(pageBytes(long(m_document.bytePosition(start)), long(m_document.bytePosition(end))));
}

// Whether display line `line` continues the page line before it.
bool EditorAccessible::startsAfterBreak(long line) const
{
    // A lone LF just before the line is a display break, while CR LF ends a page line. The tests
    // on `start` come first so that no byte before the buffer is read.
    const long start = send(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    return start > 0 && send(B::SCI_GETCHARAT, static_cast<unsigned long>(start - 1)) == '\n' &&
           !(start > 1 && send(B::SCI_GETCHARAT, static_cast<unsigned long>(start - 2)) == '\r');
}

// The page line with its CR LF: the component's display lines from the one
// after the last line break to the next line break.
EditorAccessible::Span EditorAccessible::lineAt(int offset) const
{
    const long at = long(m_document.bytePosition(offset));
    const long lines = send(B::SCI_GETLINECOUNT);
    long first = send(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
    long last = first;
    while (first > 0 && startsAfterBreak(first))
        --first;
    while (last + 1 < lines && startsAfterBreak(last + 1))
        ++last;
    const long from = send(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    const long to =
        last + 1 < lines ? send(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(last + 1)) : send(B::SCI_GETLENGTH);
    return {int(m_document.indexOfBytePosition(from)), int(m_document.indexOfBytePosition(to))};
}

// Needs an offset before the end of the text, which unitAt sees to; at the very end there would be
// no next boundary to find.
EditorAccessible::Span EditorAccessible::segmentAt(int offset, QAccessible::TextBoundaryType type) const
{
    const int count = characterCount();
    // The finder works in window offsets, so `from` is taken off going in and added coming out.
    // For offset 5000 of 20000 the window is 904 to 9096 and the finder starts at 4096; a boundary
    // at 4100 comes back as 5004.
    const int from = std::max(0, offset - kSegmentWindow);
    const int to = std::min(count, offset + kSegmentWindow);
    const QString window = text(from, to);
    QTextBoundaryFinder finder(
        type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence, window);
    finder.setPosition(offset - from);
    // An offset on a boundary belongs to the unit that starts there. Otherwise the finder moves
    // back to the unit's start, from where the next boundary is the unit's end.
    const qsizetype start = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
    const qsizetype end = finder.toNextBoundary();
    if (start < 0 || end < 0)
        return {offset, offset};
    return {from + int(start), from + int(end)};
}

// Gives the half-open span of the unit that holds the offset. The three text queries build on it,
// and an empty span means there is no unit there.
EditorAccessible::Span EditorAccessible::unitAt(int offset, QAccessible::TextBoundaryType type) const
{
    const int count = characterCount();
    switch (type) {
    case QAccessible::CharBoundary: {
        if (offset >= count)
            return {count, count};
        // A character outside the basic plane takes two offsets: with one at 3 the span is 3 to 5,
        // so the reader is not handed half of it.
        const QString two = text(offset, offset + 2);
        const bool pair = two.size() == 2 && two[0].isHighSurrogate() && two[1].isLowSurrogate();
        return {offset, offset + (pair ? 2 : 1)};
    }
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary:
        if (count == 0)
            return {0, 0};
        // At the end of the text the last word or sentence answers: offset 10 of 10 is looked up
        // as 9.
        return segmentAt(std::min(offset, count - 1), type);
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: return lineAt(offset);
    case QAccessible::NoBoundary: return {0, count};
    }
    return {offset, offset};
}

QString EditorAccessible::textOf(Span span, int *startOffset, int *endOffset) const
{
    *startOffset = span.start;
    *endOffset = span.end;
    return text(span.start, span.end);
}

// Turns -1 into the end of the text, as Qt's text interface has it, and refuses offsets outside
// the text. The results are set to -1 first, so a query that gives up leaves them saying that
// nothing was found.
bool EditorAccessible::takeOffset(int &offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = -1;
    const int count = characterCount();
    if (offset == -1)
        offset = count;
    return offset >= 0 && offset <= count;
}

QString EditorAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                       int *endOffset) const
{
    if (!takeOffset(offset, startOffset, endOffset))
        return {};
    return textOf(unitAt(offset, boundaryType), startOffset, endOffset);
}

QString EditorAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                           int *endOffset) const
{
    if (!takeOffset(offset, startOffset, endOffset))
        return {};
    // In "hello world" offset 8 lies in the word 6 to 11, so `before` is 6 and the unit that holds
    // offset 5, the space, is the answer. At the end of the text the character unit is empty and
    // starts at the offset itself, so the last character is found.
    const Span at = unitAt(offset, boundaryType);
    const int before = std::min(at.start, offset);
    if (before <= 0)
        return {};
    Span previous = unitAt(before - 1, boundaryType);
    // The low half of a surrogate pair belongs to the character it ends.
    if (boundaryType == QAccessible::CharBoundary && previous.start > 0) {
        // With a pair at 3 and 4 and the query at 5, the unit found is 4 to 5; the two code units
        // from 3 show the pair, and the span becomes 3 to 5.
        const QString two = text(previous.start - 1, previous.start + 1);
        if (two.size() == 2 && two[0].isHighSurrogate() && two[1].isLowSurrogate())
            previous.start -= 1;
    }
    return textOf(previous, startOffset, endOffset);
}

QString EditorAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                          int *endOffset) const
{
    if (!takeOffset(offset, startOffset, endOffset))
        return {};
    const Span at = unitAt(offset, boundaryType);
    // The following unit starts where this one ends. An empty unit has no follower, and neither
    // has one that reaches the end of the text.
    const int after = std::max(at.end, offset);
    if (after >= characterCount() || at.end == at.start)
        return {};
    return textOf(unitAt(after, boundaryType), startOffset, endOffset);
}

QString EditorAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // No attributes of its own: the colouring is no property of the text.
    const int count = characterCount();
    *startOffset = std::clamp(offset, 0, count);
    *endOffset = std::min(*startOffset + 1, count);
    return {};
}

// ---------------------------------------------------------------- caret and selections

int EditorAccessible::cursorPosition() const { return int(m_document.indexOfBytePosition(send(B::SCI_GETCURRENTPOS))); }

void EditorAccessible::setCursorPosition(int position) { m_document.SetSelectionStart(std::max(position, 0)); }

// The component has at least one selection even when nothing is selected, an empty one at the
// caret. Only those with differing ends count, so a bare caret gives 0.
int EditorAccessible::selectionCount() const
{
    const long selections = send(B::SCI_GETSELECTIONS);
    int count = 0;
    for (long i = 0; i < selections; ++i) {
        const auto n = static_cast<unsigned long>(i);
        count += send(B::SCI_GETSELECTIONNSTART, n) != send(B::SCI_GETSELECTIONNEND, n) ? 1 : 0;
    }
    return count;
}

// The component's number of the index-th selection that is not empty (-1: none).
namespace {
// Readers number only the selections that hold something, the component numbers them all. If its
// selection 0 is empty and 1 is not, index 0 here gives 1.
long componentSelection(const QsciScintillaBase *editor, int selectionIndex)
{
    const long selections = editor->SendScintilla(B::SCI_GETSELECTIONS);
    for (long i = 0; i < selections; ++i) {
        const auto n = static_cast<unsigned long>(i);
        if (editor->SendScintilla(B::SCI_GETSELECTIONNSTART, n) == editor->SendScintilla(B::SCI_GETSELECTIONNEND, n))
            continue;
        if (selectionIndex-- == 0)
            return i;
    }
    return -1;
}
} // namespace

// Stays at 0, 0 when there is no such selection. A bare caret therefore gives the same answer
// wherever it stands, which keeps announce() from taking a caret move for a change of selection.
void EditorAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    const long n = componentSelection(m_editor, selectionIndex);
    if (n < 0)
        return;
    *startOffset = int(m_document.indexOfBytePosition(send(B::SCI_GETSELECTIONNSTART, static_cast<unsigned long>(n))));
    *endOffset = int(m_document.indexOfBytePosition(send(B::SCI_GETSELECTIONNEND, static_cast<unsigned long>(n))));
}

void EditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // The ends may come in either order: 7 and 3 become a selection from 3 with length 4.
    const int start = std::max(0, std::min(startOffset, endOffset));
    const int end = std::max(0, std::max(startOffset, endOffset));
    const long n = componentSelection(m_editor, selectionIndex);
    // Covers -1 as well as 0: when the index names no selection that holds something, the main one
    // is set.
    if (n <= 0) {
        // The main selection goes through the document, which keeps its ends
        // out of line breaks and before the breaks at its end.
        m_document.SetSelectionStart(start);
        m_document.SetSelectionLength(end - start);
        return;
    }
    send(B::SCI_SETSELECTIONNSTART, static_cast<unsigned long>(n), long(m_document.bytePosition(start)));
    send(B::SCI_SETSELECTIONNEND, static_cast<unsigned long>(n), long(m_document.bytePosition(end)));
}

void EditorAccessible::addSelection(int startOffset, int endOffset)
{
    // With nothing selected, the caret's own empty selection is put to use; adding another would
    // leave it behind as an extra caret.
    if (selectionCount() == 0) {
        setSelection(0, startOffset, endOffset);
        return;
    }
    // The component takes the caret first and the anchor second, so the caret ends up at
    // endOffset.
    send(B::SCI_ADDSELECTION, static_cast<unsigned long>(m_document.bytePosition(endOffset)),
         long(m_document.bytePosition(startOffset)));
}

void EditorAccessible::removeSelection(int selectionIndex)
{
    const long n = componentSelection(m_editor, selectionIndex);
    if (n < 0)
        return;
    // The component must keep one selection, so the last one is not dropped but emptied at the
    // caret.
    if (send(B::SCI_GETSELECTIONS) > 1)
        send(B::SCI_DROPSELECTIONN, static_cast<unsigned long>(n));
    else
        send(B::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(send(B::SCI_GETCURRENTPOS)));
}

// ---------------------------------------------------------------- geometry

QRect EditorAccessible::characterRect(int offset) const
{
    // The offset just past the last character is allowed, so a caret at the end of the text has a
    // rectangle too.
    const int count = characterCount();
    if (offset < 0 || offset > count)
        return {};
    const auto position = static_cast<unsigned long>(m_document.bytePosition(offset));
    const long x = send(B::SCI_POINTXFROMPOSITION, 0, long(position));
    const long y = send(B::SCI_POINTYFROMPOSITION, 0, long(position));
    const long height = send(B::SCI_TEXTHEIGHT, static_cast<unsigned long>(send(B::SCI_LINEFROMPOSITION, position)));
    // Up to the next character where it is on the same display line; a line
    // end or the end of the text is as wide as a space.
    const auto next = static_cast<unsigned long>(send(B::SCI_POSITIONAFTER, position));
    long width = 0;
    // A character on the next display line has another y, and at the end of the text there is no
    // later position; in both cases the width stays 0 and the space's width is used.
    if (next > position && send(B::SCI_POINTYFROMPOSITION, 0, long(next)) == y)
        width = send(B::SCI_POINTXFROMPOSITION, 0, long(next)) - x;
    if (width <= 0)
        width = std::max(1L, m_editor->SendScintilla(B::SCI_TEXTWIDTH, B::STYLE_DEFAULT, " "));
    // The component measures within its viewport, while accessibility clients expect screen
    // coordinates.
    const QPoint topLeft = m_editor->viewport()->mapToGlobal(QPoint(int(x), int(y)));
    return {topLeft, QSize(int(width), int(height))};
}

int EditorAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint at = m_editor->viewport()->mapFromGlobal(point);
    // The x coordinate is sent as an unsigned value, so a point left of the viewport would turn
    // into a huge one.
    if (at.x() < 0 || at.y() < 0)
        return -1;
    // This form of the query gives -1 when no character is near the point, instead of the nearest
    // one.
    const long position = send(B::SCI_POSITIONFROMPOINTCLOSE, static_cast<unsigned long>(at.x()), long(at.y()));
    return position < 0 ? -1 : int(m_document.indexOfBytePosition(position));
}

void EditorAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The second argument is the end the component favours when the range does not fit the view,
    // so the start stays in sight.
    send(B::SCI_SCROLLRANGE, static_cast<unsigned long>(m_document.bytePosition(endIndex)),
         long(m_document.bytePosition(startIndex)));
}

// ---------------------------------------------------------------- editing

void EditorAccessible::deleteText(int startOffset, int endOffset)
{
    if (!m_editor->isReadOnly())
        m_document.replaceRange(startOffset, endOffset, QStringView());
}

void EditorAccessible::insertText(int offset, const QString &text)
{
    if (!m_editor->isReadOnly())
        m_document.replaceRange(offset, offset, QStringView(text));
}

void EditorAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    if (!m_editor->isReadOnly())
        m_document.replaceRange(startOffset, endOffset, QStringView(text));
}

// ---------------------------------------------------------------- notifications

void EditorAccessible::announceLater()
{
    // A burst of edits queues a single call, which runs once control is back in the event loop. If
    // the update signal runs announce() before that, the queued call finds the record already
    // drained.
    if (m_announceQueued)
        return;
    m_announceQueued = true;
    QMetaObject::invokeMethod(
        &m_receiver,
        [this] {
            // Cleared before announcing, so that an edit arriving meanwhile can queue a run of its
            // own.
            m_announceQueued = false;
            announce();
        },
        Qt::QueuedConnection);
}

// The events are locals of the callers; Qt does not take ownership of them.
void EditorAccessible::notify(QAccessibleEvent &event) { EditorAccessibility::notify(&event); }

// The whole text gave way to another: the reader drops what it was told and
// takes the new text, and hears where the caret is even if it stands where it
// stood. The old text went with its document; what the reader needs of it is
// its length, which stands in spaces, as Qt's own text editors tell a removal.
void EditorAccessible::announceNewText()
{
    const QString inserted = text(0, -1);
    QAccessibleTextUpdateEvent event(this, 0, QString(std::max(m_toldLength, 0), u' '), inserted);
    notify(event);
    m_toldLength = int(inserted.size());
    // No caret offset is -1, so the comparison in announce() is sure to find a difference.
    m_caret = -1;
}

void EditorAccessible::announce()
{
    // With no listener the record is emptied, not left to grow, and old edits are not told to a
    // reader that starts later.
    if (!EditorAccessibility::assistiveTechnologyActive() || !m_documentAlive || !m_edits) {
        if (m_edits)
            m_edits->clear();
        return;
    }
    // A text swapped in whole (a page opened on a worker) came with no
    // notifications of its own: what was taken down belongs to the old one.
    if (void *shown = m_editor->SendScintillaPtrResult(B::SCI_GETDOCPOINTER); shown != m_documentPointer) {
        m_documentPointer = shown;
        // Emptied before the new text is told, so the drain below cannot send edits whose offsets
        // belong to the old text.
        m_edits->clear();
        announceNewText();
    }
    std::vector<AccessibleEdits::Edit> edits = m_edits->take();
    for (size_t i = 0; i < edits.size(); ++i) {
        AccessibleEdits::Edit &edit = edits[i];
        if (!edit.removed.isEmpty()) {
            // The buffer already holds the result of every edit taken, so its length says nothing
            // about the steps between. The told length is therefore carried along: 100, less 3
            // removed, plus 1 inserted, is 98.
            m_toldLength -= int(edit.removed.size());
            QAccessibleTextRemoveEvent event(this, edit.position, edit.removed);
            notify(event);
            continue;
        }
        // Insertions one after the other (a key and what the editor adds
        // after it) go out as one.
        while (i + 1 < edits.size() && edits[i + 1].removed.isEmpty() &&
               edits[i + 1].position == edit.position + int(edit.inserted.size())) {
            edit.inserted += edits[i + 1].inserted;
            ++i;
        }
        m_toldLength += int(edit.inserted.size());
        QAccessibleTextInsertEvent event(this, edit.position, edit.inserted);
        notify(event);
    }
    // Sent after the edits, so the offset refers to text the reader has already been told of.
    if (const int caret = cursorPosition(); caret != m_caret) {
        m_caret = caret;
        QAccessibleTextCursorEvent event(this, caret);
        notify(event);
    }
    Span selected;
    selection(0, &selected.start, &selected.end);
    if (selected.start != m_selection.start || selected.end != m_selection.end) {
        const bool wasEmpty = m_selection.start == m_selection.end;
        m_selection = selected;
        // Losing a selection is told as well, as 0 to 0; only a change from one empty span to
        // another is kept quiet.
        if (!wasEmpty || selected.start != selected.end) {
            QAccessibleTextSelectionEvent event(this, selected.start, selected.end);
            notify(event);
        }
    }
}
