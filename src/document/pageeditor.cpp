#include "document/pageeditor.h"

#include "core/text/displaybreaks.h"
#include "document/displaybreakkeeper.h"
#include "document/editordocument.h"
#include "document/linenumbermargin.h"
#include "document/spellchecker.h"
#include "document/undogroup.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>

namespace {

using B = QsciScintillaBase;

bool movesSideways(int command)
{
    switch (command) {
    case B::SCI_CHARLEFT:
    case B::SCI_CHARLEFTEXTEND:
    case B::SCI_CHARRIGHT:
    case B::SCI_CHARRIGHTEXTEND:
    case B::SCI_WORDLEFT:
    case B::SCI_WORDLEFTEXTEND:
    case B::SCI_WORDRIGHT:
    case B::SCI_WORDRIGHTEXTEND:
    case B::SCI_WORDLEFTEND:
    case B::SCI_WORDLEFTENDEXTEND:
    case B::SCI_WORDRIGHTEND:
    case B::SCI_WORDRIGHTENDEXTEND:
    case B::SCI_WORDPARTLEFT:
    case B::SCI_WORDPARTLEFTEXTEND:
    case B::SCI_WORDPARTRIGHT:
    case B::SCI_WORDPARTRIGHTEXTEND: return true;
    default: return false;
    }
}

bool goesHomeOrEnd(int command)
{
    switch (command) {
    case B::SCI_VCHOME:
    case B::SCI_VCHOMEEXTEND:
    case B::SCI_HOME:
    case B::SCI_HOMEEXTEND:
    case B::SCI_LINEEND:
    case B::SCI_LINEENDEXTEND: return true;
    default: return false;
    }
}

bool deletesBackward(int command)
{
    return command == B::SCI_DELETEBACK || command == B::SCI_DELETEBACKNOTLINE || command == B::SCI_DELWORDLEFT;
}

bool deletesForward(int command)
{
    return command == B::SCI_CLEAR || command == B::SCI_DELWORDRIGHT || command == B::SCI_DELWORDRIGHTEND;
}

bool hasPrintableText(const QKeyEvent *event)
{
    const QString text = event->text();
    return !text.isEmpty() && text.front().isPrint();
}

// Whether a key that no command is bound to types its text. A Ctrl, Alt or Meta
// combination is a command key that nothing took (Ctrl+=, Alt+T): it types
// nothing. Ctrl and Alt together are AltGr on some systems, which composes a
// character (@, {, ...) and does type; so does the AltGr modifier itself.
bool typesText(const QKeyEvent *event)
{
    if (!hasPrintableText(event))
        return false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & Qt::MetaModifier)
        return false;
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    return control == alt;
}

} // namespace

PageEditor::PageEditor(EditorDocument &document, QWidget *parent)
    : QsciScintilla(parent)
    , m_document(document)
{ }

void PageEditor::keyPressEvent(QKeyEvent *event)
{
    m_document.breakKeeper().keepSelectionOutOfLineBreaks();
    const int key = event->key() | int(event->modifiers() &
                                       (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QsciCommand *bound = standardCommands()->boundTo(key);
    const int command = bound ? int(bound->command()) : 0;

    if (command == 0 && hasPrintableText(event) && !typesText(event)) {
        // Left to the window, which has no use for it either.
        event->ignore();
        return;
    }
    // Typing into a display line at its limit: the break that makes room
    // goes after a tag somewhere in the line rather than at the caret, and
    // the run of typing stays one undo step.
    if ((command == 0 && typesText(event)) || (command == B::SCI_TAB && !isListActive())) {
        DisplayBreakKeeper &keeper = m_document.breakKeeper();
        const bool fills = keeper.caretLineIsNearlyFull();
        // Typing over a selection across breaks joins display lines, which
        // are broken again with the key, as a deletion's are.
        const bool acrossBreaks =
            keeper.breaks().countIn(SendScintilla(B::SCI_GETSELECTIONSTART), SendScintilla(B::SCI_GETSELECTIONEND)) > 0;
        m_document.undoSteps().typing(fills, [&] {
            if (acrossBreaks)
                keeper.deleteAcrossBreaks([&] { QsciScintilla::keyPressEvent(event); });
            else if (fills)
                keeper.typeAtTheLimit([&] { QsciScintilla::keyPressEvent(event); });
            else
                QsciScintilla::keyPressEvent(event);
        });
        return;
    }
    if (command == B::SCI_UNDO || command == B::SCI_REDO) {
        command == B::SCI_UNDO ? undo() : redo();
        return;
    }
    // A paste may bring a long line to a page that has no breaks yet.
    if (command == B::SCI_PASTE) {
        pasteFrom(QClipboard::Clipboard);
        return;
    }
    const DisplayBreaks &breaks = m_document.breakKeeper().breaks();
    if (breaks.isEmpty()) {
        QsciScintilla::keyPressEvent(event);
        return;
    }
    if (goesHomeOrEnd(command)) {
        homeOrEnd(event, command, breaks);
        return;
    }
    if (deletesBackward(command) || deletesForward(command))
        m_document.breakKeeper().stepOverBreaks(deletesForward(command));
    // A deletion across breaks joins display lines: what grew past the limit
    // is broken again in the same undo step.
    const long selectionStart = SendScintilla(B::SCI_GETSELECTIONSTART);
    const long selectionEnd = SendScintilla(B::SCI_GETSELECTIONEND);
    if ((deletesBackward(command) || deletesForward(command) || command == B::SCI_CUT) &&
        breaks.countIn(selectionStart, selectionEnd) > 0) {
        m_document.breakKeeper().deleteAcrossBreaks([&] { QsciScintilla::keyPressEvent(event); });
        return;
    }
    if (!movesSideways(command)) {
        QsciScintilla::keyPressEvent(event);
        return;
    }
    // A break is no character: a step that only crossed breaks goes on to
    // the next character.
    long before = SendScintilla(B::SCI_GETCURRENTPOS);
    QsciScintilla::keyPressEvent(event);
    for (;;) {
        const long after = SendScintilla(B::SCI_GETCURRENTPOS);
        const long low = std::min(before, after);
        const long high = std::max(before, after);
        if (after == before || breaks.countIn(low, high) != high - low)
            break;
        before = after;
        SendScintilla(static_cast<unsigned int>(command));
    }
}

// Home and End go to the start and end of the display line first, as they
// would in a wrapped line; pressed again there, to those of the page's line.
void PageEditor::homeOrEnd(QKeyEvent *event, int command, const DisplayBreaks &breaks)
{
    const long before = SendScintilla(B::SCI_GETCURRENTPOS);
    QsciScintilla::keyPressEvent(event);
    if (SendScintilla(B::SCI_GETCURRENTPOS) != before)
        return;
    long line = SendScintilla(B::SCI_LINEFROMPOSITION, before);
    long to = 0;
    if (command == B::SCI_LINEEND || command == B::SCI_LINEENDEXTEND) {
        to = SendScintilla(B::SCI_GETLINEENDPOSITION, line);
        while (breaks.isBreakAt(to))
            to = SendScintilla(B::SCI_GETLINEENDPOSITION, ++line);
    } else {
        to = SendScintilla(B::SCI_POSITIONFROMLINE, line);
        while (to > 0 && breaks.isBreakAt(to - 1))
            to = SendScintilla(B::SCI_POSITIONFROMLINE, --line);
    }
    if (to == before)
        return;
    const bool extend =
        command == B::SCI_VCHOMEEXTEND || command == B::SCI_HOMEEXTEND || command == B::SCI_LINEENDEXTEND;
    if (extend)
        SendScintilla(B::SCI_SETSEL, SendScintilla(B::SCI_GETANCHOR), to);
    else
        SendScintilla(B::SCI_GOTOPOS, to);
}

QMimeData *PageEditor::toMimeData(const QByteArray &text, bool rectangular) const
{
    const DisplayBreaks &breaks = m_document.breakKeeper().breaks();
    if (breaks.isEmpty() || rectangular)
        return QsciScintilla::toMimeData(text, rectangular);
    // The component copies the selection or, with none, the caret's line.
    const long start = SendScintilla(B::SCI_GETSELECTIONSTART);
    const long end = SendScintilla(B::SCI_GETSELECTIONEND);
    const long line = SendScintilla(B::SCI_LINEFROMPOSITION, SendScintilla(B::SCI_GETCURRENTPOS));
    const long lineStart = SendScintilla(B::SCI_POSITIONFROMLINE, line);
    const long lineEnd = SendScintilla(B::SCI_POSITIONFROMLINE, line + 1);
    for (const auto &[from, to] : {std::pair{start, end}, std::pair{lineStart, lineEnd}}) {
        if (to - from != text.size())
            continue;
        const QByteArray bytes = m_document.breakKeeper().bytes(from, to);
        if (bytes == text)
            return QsciScintilla::toMimeData(breaks.stripped(bytes, from), rectangular);
    }
    // Anything else the component puts there is some of the page's own text,
    // whose line breaks are all CR LF.
    QByteArray plain = text;
    const std::vector<qsizetype> loneFeeds = DisplayBreaks::loneLineFeeds(text);
    for (auto it = loneFeeds.rbegin(); it != loneFeeds.rend(); ++it)
        plain.remove(*it, 1);
    return QsciScintilla::toMimeData(plain, rectangular);
}

QByteArray PageEditor::fromMimeData(const QMimeData *source, bool &rectangular) const
{
    // What is dropped takes the page's CR LF line breaks, as pasted text
    // does: a lone LF in what the component inserts is a display break.
    QByteArray text = QsciScintilla::fromMimeData(source, rectangular);
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    text.replace("\n", "\r\n");
    return text;
}

// The component's own paste would lay a long pasted line out whole before
// anything could break it; the document's ReplaceSelection breaks it first,
// in the same undo step. A rectangle goes in row by row, as the component does it.
void PageEditor::pasteFrom(QClipboard::Mode mode)
{
    const QMimeData *source = QApplication::clipboard()->mimeData(mode);
    if (!source || !canInsertFromMimeData(source))
        return;
    bool rectangular = false;
    const QByteArray text = fromMimeData(source, rectangular);
    if (rectangular) {
        if (mode == QClipboard::Clipboard)
            pasteRectangle(text);
        return;
    }
    m_document.ReplaceSelection(QString::fromUtf8(text));
}

// The component puts a rectangle's rows into the display lines from the
// top of the selection down, and adds lines past the end; each display line
// a row made too long is broken, in the same undo step.
void PageEditor::pasteRectangle(const QByteArray &rows)
{
    const EditorBracket group = undoGroup(this);
    const long first = SendScintilla(B::SCI_LINEFROMPOSITION, SendScintilla(B::SCI_GETSELECTIONSTART));
    // Rows past the last line go on lines the component adds at the end, a
    // CR and then an LF; added here first, in one piece, the text never
    // holds a CR alone.
    const long missing = first + long(rows.count('\r')) - (SendScintilla(B::SCI_GETLINECOUNT) - 1);
    if (missing > 0) {
        const QByteArray lineEnds = QByteArray("\r\n").repeated(missing);
        SendScintilla(B::SCI_APPENDTEXT, static_cast<unsigned long>(lineEnds.size()), lineEnds.constData());
    }
    QsciScintilla::paste();
    const long last = std::min(first + long(rows.count('\n')), SendScintilla(B::SCI_GETLINECOUNT) - 1);
    // From the bottom up, so the lines above keep their numbers.
    for (long line = last; line >= first; --line)
        m_document.breakKeeper().rebreakLineAt(SendScintilla(B::SCI_POSITIONFROMLINE, line));
}

void PageEditor::paste() { pasteFrom(QClipboard::Clipboard); }

void PageEditor::undo() { m_document.undoSteps().undo(); }

void PageEditor::redo() { m_document.undoSteps().redo(); }

void PageEditor::paintEvent(QPaintEvent *event)
{
    QsciScintilla::paintEvent(event);
    if (m_document.lineNumbers()) {
        QPainter painter(viewport());
        m_document.lineNumbers()->paint(painter, event->rect());
    }
}

void PageEditor::mousePressEvent(QMouseEvent *event)
{
    // The middle button pastes the selection of another program where the
    // system has one, at the place clicked.
    if (event->button() == Qt::MiddleButton && QApplication::clipboard()->supportsSelection()) {
        setFocus(Qt::MouseFocusReason);
        const QPoint at = event->position().toPoint();
        SendScintilla(B::SCI_SETEMPTYSELECTION, SendScintilla(B::SCI_POSITIONFROMPOINT, at.x(), at.y()));
        pasteFrom(QClipboard::Selection);
        return;
    }
    QsciScintilla::mousePressEvent(event);
}

void PageEditor::inputMethodEvent(QInputMethodEvent *event)
{
    // What an input method commits takes the page's CR LF line breaks, as
    // pasted text does (the component would type it character by character).
    m_document.breakKeeper().keepSelectionOutOfLineBreaks();
    const QString commit = event->commitString();
    const bool lines = commit.contains(u'\r') || commit.contains(u'\n');
    // The display line the commit makes of the selection's lines, in their place.
    const long selectionStart = SendScintilla(B::SCI_GETSELECTIONSTART);
    const long selectionEnd = SendScintilla(B::SCI_GETSELECTIONEND);
    const long lineStart =
        SendScintilla(B::SCI_POSITIONFROMLINE, SendScintilla(B::SCI_LINEFROMPOSITION, selectionStart));
    const long lineEnd = SendScintilla(B::SCI_GETLINEENDPOSITION, SendScintilla(B::SCI_LINEFROMPOSITION, selectionEnd));
    const bool overflows =
        !commit.isEmpty() && lineEnd - lineStart - (selectionEnd - selectionStart) + commit.toUtf8().size() >
                                 m_document.breakKeeper().limits().longest;
    if (!lines && !overflows) {
        QsciScintilla::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent done(QString(), event->attributes());
    if (lines) {
        // Lines committed at once go in as one edit, their breaks made CR LF,
        // after what the method was composing is let go.
        done.setCommitString(QString(), event->replacementStart(), event->replacementLength());
        QsciScintilla::inputMethodEvent(&done);
        m_document.ReplaceSelection(commit);
    } else {
        // What it commits into a display line at its limit is broken as a
        // drop is, in the same undo step; a composition that goes on comes
        // after the breaks, which its own undoing would otherwise take away.
        done.setCommitString(commit, event->replacementStart(), event->replacementLength());
        m_document.breakKeeper().breakWhatItInserts([&] { QsciScintilla::inputMethodEvent(&done); });
    }
    if (!event->preeditString().isEmpty()) {
        QInputMethodEvent composing(event->preeditString(), event->attributes());
        QsciScintilla::inputMethodEvent(&composing);
    }
    event->accept();
}

void PageEditor::contextMenuEvent(QContextMenuEvent *event)
{
    m_document.breakKeeper().keepSelectionOutOfLineBreaks();
    if (!SpellChecker::showContextMenu(this, event))
        QsciScintilla::contextMenuEvent(event);
}

void PageEditor::dropEvent(QDropEvent *event)
{
    // A drop goes in whole, then what it made too long is broken, all in
    // one undo step. The component selects what it dropped; a break put in
    // leaves only a caret, so the selection is made again.
    qsizetype start = -1;
    qsizetype length = 0;
    m_document.breakKeeper().breakWhatItInserts([&] {
        QsciScintilla::dropEvent(event);
        if (event->isAccepted()) {
            start = m_document.selectionStart();
            length = m_document.selectionLength();
        }
    });
    if (start >= 0) {
        m_document.SetSelectionStart(start);
        m_document.SetSelectionLength(length);
    }
}
