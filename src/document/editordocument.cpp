#include "document/editordocument.h"

#include "core/text/pagelinebreaks.h"
#include "document/editoraccessibility.h"
#include "document/editortheme.h"
#include "document/largepagetuning.h"
#include "document/linenumbermargin.h"
#include "document/markuplexer.h"
#include "document/pagebuilder.h"
#include "document/pageeditor.h"
#include "document/sourceediting.h"
#include "document/undogroup.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QMetaMethod>
#include <QScopeGuard>
#include <QSignalBlocker>

#include <algorithm>
#include <future>
#include <utility>

EditorDocument::EditorDocument(QWidget *parent)
    : QObject(parent)
    , m_text1(new PageEditor(*this, parent))
    , m_keeper(m_text1)
    , m_undoSteps(m_text1)
    , m_text(m_text1, m_keeper)
    , m_tuning(new LargePageTuning(m_text1))
{
    EditorAccessibility::install(m_text1);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setAccessibleName(QStringLiteral("Page"));
    m_text1->setUtf8(true);
    m_text1->setEolMode(QsciScintilla::EolWindows);
    m_text1->setEolVisibility(false);
    m_text1->setWrapMode(QsciScintilla::WrapNone);
    m_text1->setMarginWidth(1, 0);
    m_text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Let the horizontal scroll range follow the longest line seen.
    send(QsciScintillaBase::SCI_SETSCROLLWIDTHTRACKING, 1);
    send(QsciScintillaBase::SCI_SETSCROLLWIDTH, 1);
    // Pasted or dropped text takes the document's CR LF line breaks.
    send(QsciScintillaBase::SCI_SETPASTECONVERTENDINGS, 1);

    auto *lexer = new MarkupLexer(m_text1);
    const QFont font = QApplication::font();
    lexer->setDefaultFont(font);
    lexer->setFont(font, -1);
    m_text1->setLexer(lexer);
    m_tuning->attachLexer();
    new SourceEditing(m_text1, m_text);
    m_lineNumbers = new LineNumberMargin(m_text1, [this]() -> const DisplayBreaks & { return m_keeper.breaks(); });
    connect(this, &EditorDocument::textChanged, m_lineNumbers, &LineNumberMargin::textChanged);
    // After the lexer and the tag highlight, whose colours it sets.
    new EditorTheme(m_text1);

    // Ctrl+X, Ctrl+C and Ctrl+V belong to the Edit menu, so the editor must not
    // claim them for itself.
    QsciCommandSet *commands = m_text1->standardCommands();
    for (const int key : {(Qt::CTRL | Qt::Key_X).toCombined(), (Qt::CTRL | Qt::Key_C).toCombined(),
                          (Qt::CTRL | Qt::Key_V).toCombined()}) {
        if (QsciCommand *command = commands->boundTo(key)) {
            if (command->key() == key)
                command->setKey(0);
            else
                command->setAlternateKey(0);
        }
    }

    // Like a plain text box, the selection shows only while the editor has the focus.
    send(QsciScintillaBase::SCI_HIDESELECTION, 1);
    m_text1->installEventFilter(this);

    // After any change (typing, a paste, an undo) the text may have crossed the
    // large-text line either way.
    connect(m_text1, &QsciScintillaBase::SCN_UPDATEUI, this,
            [this] { m_tuning->textSizeIs(send(QsciScintillaBase::SCI_GETLENGTH)); });
    connect(m_text1, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int, int token) {
                m_undoSteps.changed(type, token);
                textModified(position, type, length);
            });
    connect(m_text1, &QsciScintilla::modificationChanged, this, &EditorDocument::noteModification);
}

QsciScintilla *EditorDocument::Text1() const { return m_text1; }

void EditorDocument::textModified(int position, int type, int length)
{
    using B = QsciScintillaBase;
    if (!(type & (B::SC_MOD_INSERTTEXT | B::SC_MOD_DELETETEXT | B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE)))
        return;
    if (type & B::SC_MOD_BEFOREINSERT)
        m_text.aboutToInsert(position, length);
    else if (type & B::SC_MOD_BEFOREDELETE)
        m_text.aboutToRemove(position, length);
    // The component's last insertion is complete by now: it is looked at,
    // and reported as an edit of the text.
    reportEdits();
    ++m_textChangeCount;
    m_text.changed();
    // The breaks follow each change as it is announced, before it is made.
    const bool undo = type & B::SC_PERFORMED_UNDO;
    const bool redo = type & B::SC_PERFORMED_REDO;
    const bool kept = !undo && !redo && send(B::SCI_GETUNDOCOLLECTION) != 0;
    if (type & B::SC_MOD_BEFOREINSERT) {
        m_keeper.aboutToInsert(position, length, undo, redo, kept);
        m_unreported = {position, length};
    } else if (type & B::SC_MOD_BEFOREDELETE) {
        const DisplayBreaks &breaks = m_keeper.breaks();
        const qsizetype removedText = length - breaks.countIn(position, position + length);
        if (removedText > 0)
            Q_EMIT textEdited(position - breaks.countBefore(position), removedText, {});
        m_keeper.aboutToRemove(position, length, undo, redo, kept);
    }
    // What the text is about to be: a large replacement first removes the old
    // span, and the text left may look small until the new one is in.
    m_tuning->textSizeIs(send(B::SCI_GETLENGTH) + ((type & B::SC_MOD_BEFOREINSERT) ? length : 0));
    // A change of the component's own is complete here, unless it is one
    // step of an undo or redo with more to come.
    if ((type & (B::SC_MOD_INSERTTEXT | B::SC_MOD_DELETETEXT)) && !m_keeper.insertingPrepared() &&
        (!(undo || redo) || (type & B::SC_LASTSTEPINUNDOREDO)))
        m_keeper.check(position);
    Q_EMIT textChanged();
}

void EditorDocument::reportEdits()
{
    m_keeper.settle();
    const auto [position, length] = std::exchange(m_unreported, {-1, 0});
    if (position < 0 || !isSignalConnected(QMetaMethod::fromSignal(&EditorDocument::textEdited)))
        return;
    const QByteArray text = m_text.textBytes(position, position + length);
    if (!text.isEmpty())
        Q_EMIT textEdited(position - m_keeper.breaks().countBefore(position), 0, text);
}

EditorDocument::~EditorDocument() = default;

long EditorDocument::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_text1->SendScintilla(message, wParam, lParam);
}

bool EditorDocument::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text1) {
        if (event->type() == QEvent::FocusIn)
            send(QsciScintillaBase::SCI_HIDESELECTION, 0);
        else if (event->type() == QEvent::FocusOut)
            send(QsciScintillaBase::SCI_HIDESELECTION, 1);
    }
    return QObject::eventFilter(watched, event);
}

qsizetype EditorDocument::bytePosition(qsizetype index) const { return m_text.bytePosition(index); }

qsizetype EditorDocument::indexOfBytePosition(qsizetype bytePosition) const
{
    return m_text.indexOfBytePosition(bytePosition);
}

qsizetype EditorDocument::utf8Offset(qsizetype index) const { return m_text.utf8Offset(index); }

qsizetype EditorDocument::indexOfUtf8Offset(qsizetype offset) const { return m_text.indexOfUtf8Offset(offset); }

qsizetype EditorDocument::textLength() const { return m_text.textLength(); }

qsizetype EditorDocument::byteLength() const { return m_text.byteLength(); }

QByteArrayView EditorDocument::utf8Text() const { return m_text.utf8Text(); }

QByteArray EditorDocument::utf8Copy() const { return m_text.utf8Copy(); }

QByteArray EditorDocument::utf8Copy(qsizetype start, qsizetype end) const { return m_text.utf8Copy(start, end); }

QByteArray EditorDocument::utf8Bytes(qsizetype start, qsizetype end) const
{
    // An offset may lie inside a character: it is then as many bytes from
    // the character's start or end, as no break stands inside one.
    auto position = [this](qsizetype offset, TextPositions::AtBreak side) {
        const qsizetype index = indexOfUtf8Offset(offset);
        const qsizetype rounded = utf8Offset(index);
        if (rounded != offset)
            side = rounded < offset ? TextPositions::AtBreak::After : TextPositions::AtBreak::Before;
        return m_text.bytePosition(index, side) + (offset - rounded);
    };
    return m_text.utf8Copy(position(start, TextPositions::AtBreak::After),
                           position(end, TextPositions::AtBreak::Before));
}

QString EditorDocument::GetDocumentText() const
{
    const QByteArrayView text = utf8Text();
    return QString::fromUtf8(text.data(), text.size());
}

namespace {

// Edits above this size take their memory before they change anything.
constexpr qsizetype kReserveBytes = 1 << 20;

} // namespace

void EditorDocument::takeMemoryFor(qsizetype removed, qsizetype inserted) const
{
    using B = QsciScintillaBase;
    // The text and style buffers grow (into new ones, beside the old) only
    // where the new text does not fit in the room the old leaves.
    const qsizetype length = send(B::SCI_GETLENGTH);
    const qsizetype grown = inserted < removed ? 0 : length + (inserted - removed) + length / 3 + kReserveBytes;
    const bool undo = send(B::SCI_GETUNDOCOLLECTION) != 0;
    const QByteArray text(grown, Qt::Uninitialized);
    const QByteArray styles(grown, Qt::Uninitialized);
    const QByteArray undoCopies(undo ? removed + inserted : 0, Qt::Uninitialized);
    Q_UNUSED(text);
    Q_UNUSED(styles);
    Q_UNUSED(undoCopies);
}

qsizetype EditorDocument::replaceBytes(qsizetype byteStart, qsizetype byteEnd, const QByteArray &inserted,
                                       qsizetype caret)
{
    using B = QsciScintillaBase;
    m_keeper.settle();
    // The page's line breaks are CR LF in the editor, whatever the text
    // brings (a replacement or a wizard field may hold a lone LF) and
    // wherever it goes (between a CR and its LF too): a lone LF is a
    // display break to every copy the component makes.
    const qsizetype length = send(B::SCI_GETLENGTH);
    const bool crBefore = byteStart > 0 && m_text.editorBytes(byteStart - 1, byteStart) == "\r";
    const bool lfAfter =
        byteEnd < length && m_text.editorBytes(byteEnd, byteEnd + 1) == "\n" && !m_keeper.breaks().isBreakAt(byteEnd);
    const PageLineBreaks::Joined joined = PageLineBreaks::joined(inserted, crBefore, lfAfter);
    const QByteArray &page = joined.unchanged ? inserted : joined.bytes;
    // Where it would make a display line too long it gets its breaks now, in
    // the same undo step. The replaced bytes go first, so the line around it
    // is what stands before byteStart and after byteEnd.
    const long startLine = send(B::SCI_LINEFROMPOSITION, byteStart);
    const long endLine = send(B::SCI_LINEFROMPOSITION, byteEnd);
    const std::vector<qsizetype> offsets =
        DisplayBreaks::plan(page, byteStart - send(B::SCI_POSITIONFROMLINE, startLine),
                            send(B::SCI_GETLINEENDPOSITION, endLine) - byteEnd, m_keeper.limits());
    const QByteArray utf8 = offsets.empty() ? page : DisplayBreaks::withBreaks(page, offsets);
    std::vector<qsizetype> breaks;
    breaks.reserve(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i)
        breaks.push_back(offsets[i] + qsizetype(i));

    // Decide before the change, so a big paste or load is not itself reported.
    const qsizetype resultBytes = send(B::SCI_GETLENGTH) - (byteEnd - byteStart) + utf8.size();
    // The editor component is not safe against running out of memory in the
    // middle of an edit: it removes the old span before it grows its buffers
    // for the new text, and a failed growth leaves them broken. So a large
    // edit first takes, all at once, what the component will ask for (its
    // text and style buffers grown by its own rule, the undo history's copies
    // of the old span and the new text) and gives it back: a failure then
    // throws here, with nothing changed.
    if (utf8.size() >= kReserveBytes)
        takeMemoryFor(byteEnd - byteStart, utf8.size());
    m_tuning->textSizeIs(std::max<qsizetype>(resultBytes, send(B::SCI_GETLENGTH)));
    send(B::SCI_SETTARGETRANGE, byteStart, long(byteEnd));
    m_keeper.withPreparedBreaks(std::move(breaks), [&] {
        // With an explicit length, so a NUL inside the text is kept.
        m_text1->SendScintilla(B::SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()), utf8.constData());
    });
    m_tuning->textSizeIs(resultBytes);
    m_keeper.check(byteStart);
    qsizetype caretByte = 0;
    if (caret < 0 || caret >= inserted.size()) {
        caretByte = send(B::SCI_GETTARGETEND) - joined.completing;
    } else {
        // The caret's offset in the page's bytes, then in the editor's, past
        // the display breaks before it.
        const qsizetype inPage =
            joined.unchanged ? caret : PageLineBreaks::joinedOffset(inserted, crBefore, lfAfter, caret);
        const auto breaksBefore = std::lower_bound(offsets.begin(), offsets.end(), inPage + 1) - offsets.begin();
        caretByte = byteStart + inPage + breaksBefore;
    }
    // A deletion across breaks joins display lines; the joined one is broken
    // again where it grew past its limit (breaks before the caret move it on).
    if (offsets.empty() && byteEnd > byteStart) {
        const qsizetype caretIndex = indexOfBytePosition(caretByte);
        const qsizetype breaksBefore = m_keeper.breaks().count();
        m_keeper.rebreakLineAt(byteStart);
        if (m_keeper.breaks().count() != breaksBefore)
            caretByte = bytePosition(caretIndex);
    }
    return caretByte;
}

void EditorDocument::SetDocumentText(const QString &text)
{
    using B = QsciScintillaBase;
    {
        const EditorBracket group = undoGroup(m_text1);
        replaceBytes(0, send(B::SCI_GETLENGTH), text.toUtf8());
    }
    send(B::SCI_GOTOPOS, 0);
}

void EditorDocument::startDocumentText(const QString &text) { startDocumentUtf8(text.toUtf8()); }

void EditorDocument::startDocumentUtf8(const QByteArray &utf8)
{
    using B = QsciScintillaBase;
    {
        const EditorBracket noUndo(m_text1, B::SCI_SETUNDOCOLLECTION, 0, B::SCI_SETUNDOCOLLECTION, 1);
        replaceBytes(0, send(B::SCI_GETLENGTH), utf8);
    }
    send(B::SCI_EMPTYUNDOBUFFER);
    m_keeper.forgetHistory();
    m_undoSteps.forget();
    m_markedUnsaved = false;
    send(B::SCI_SETSAVEPOINT);
    send(B::SCI_GOTOPOS, 0);
    m_unreported = {-1, 0};
    Q_EMIT textStarted();
    noteModification();
}

std::unique_ptr<PageBuilder> EditorDocument::beginText(qsizetype expectedBytes)
{
    return PageBuilder::begin(m_text1, expectedBytes, m_keeper.limits());
}

void EditorDocument::startText(std::unique_ptr<PageBuilder> text)
{
    using B = QsciScintillaBase;
    PageBuilder::Shown shown = text->showIn(m_text1, m_oldDocumentGone);
    text.reset();
    m_text.reset(std::move(shown.count));
    send(B::SCI_SETUNDOCOLLECTION, 1);
    send(B::SCI_EMPTYUNDOBUFFER);
    m_undoSteps.forget();
    m_keeper.reset(std::move(shown.breaks));
    m_unreported = {-1, 0};
    m_tuning->attachLexer();
    m_tuning->textSizeIs(send(B::SCI_GETLENGTH));
    PageBuilder::fitScrollWidth(m_text1, shown);
    ++m_textChangeCount;
    m_markedUnsaved = false;
    send(B::SCI_SETSAVEPOINT);
    send(B::SCI_GOTOPOS, 0);
    noteModification();
    // What a whole new text would have announced, for those who follow it;
    // the component's own word on new content would come only with the first
    // paint, which the line numbers must fit already.
    Q_EMIT m_text1->SCN_UPDATEUI(B::SC_UPDATE_CONTENT);
    Q_EMIT textChanged();
    Q_EMIT textStarted();
    Q_EMIT m_text1->textChanged();
    Q_EMIT m_text1->linesChanged();
}

bool EditorDocument::isModified() const { return m_markedUnsaved || send(QsciScintillaBase::SCI_GETMODIFY) != 0; }

void EditorDocument::setSavePoint()
{
    m_markedUnsaved = false;
    m_undoSteps.endRun();
    send(QsciScintillaBase::SCI_SETSAVEPOINT);
    noteModification();
}

void EditorDocument::markUnsaved()
{
    m_markedUnsaved = true;
    noteModification();
}

void EditorDocument::noteModification()
{
    const bool modified = isModified();
    if (modified == m_modified)
        return;
    m_modified = modified;
    Q_EMIT modificationChanged(modified);
}

QString EditorDocument::GetSelectedText() const
{
    using B = QsciScintillaBase;
    m_keeper.settle();
    const long start = send(B::SCI_GETSELECTIONSTART);
    const QByteArray bytes = m_text.textBytes(start, send(B::SCI_GETSELECTIONEND));
    return QString::fromUtf8(bytes);
}

void EditorDocument::ReplaceSelection(const QString &text)
{
    using B = QsciScintillaBase;
    const long start = send(B::SCI_GETSELECTIONSTART);
    const long end = send(B::SCI_GETSELECTIONEND);
    if (text.isEmpty() && start == end)
        return;
    qsizetype caret = 0;
    {
        const EditorBracket group = undoGroup(m_text1);
        caret = replaceBytes(start, end, text.toUtf8());
    }
    send(B::SCI_GOTOPOS, long(caret));
}

void EditorDocument::replaceRange(qsizetype start, qsizetype end, QStringView text)
{
    replaceRange(start, end, text.toUtf8());
}

void EditorDocument::replaceRange(qsizetype start, qsizetype end, const QByteArray &utf8, qsizetype caretOffset)
{
    using B = QsciScintillaBase;
    const qsizetype length = textLength();
    start = std::clamp<qsizetype>(start, 0, length);
    end = std::clamp<qsizetype>(end, start, length);
    if (utf8.isEmpty() && start == end)
        return;
    // Breaks at either end stay where they are.
    const qsizetype byteStart = m_text.bytePosition(start, TextPositions::AtBreak::After);
    const qsizetype byteEnd = std::max(byteStart, m_text.bytePosition(end, TextPositions::AtBreak::Before));
    qsizetype caret = 0;
    {
        const EditorBracket group = undoGroup(m_text1);
        caret = replaceBytes(byteStart, byteEnd, utf8, caretOffset);
    }
    send(B::SCI_GOTOPOS, long(caret));
}

qsizetype EditorDocument::replaceUtf8(qsizetype start, qsizetype end, const QByteArray &utf8, qsizetype caret)
{
    // Breaks at either end stay where they are, as in replaceRange.
    const qsizetype byteStart = m_text.bytePosition(indexOfUtf8Offset(start), TextPositions::AtBreak::After);
    const qsizetype byteEnd =
        std::max(byteStart, m_text.bytePosition(indexOfUtf8Offset(end), TextPositions::AtBreak::Before));
    return replaceBytes(byteStart, byteEnd, utf8, caret);
}

void EditorDocument::placeCaret(qsizetype bytePosition) { send(QsciScintillaBase::SCI_GOTOPOS, long(bytePosition)); }

void EditorDocument::SetSelectionStart(qsizetype position)
{
    send(QsciScintillaBase::SCI_GOTOPOS, m_text.bytePosition(position, TextPositions::AtBreak::After));
}

void EditorDocument::SetSelectionLength(qsizetype length)
{
    using B = QsciScintillaBase;
    const qsizetype start = selectionStart();
    const long anchor = send(B::SCI_GETSELECTIONSTART);
    // The selection ends before a break that stands at its end.
    const qsizetype end = std::max<qsizetype>(
        anchor, m_text.bytePosition(start + std::max<qsizetype>(length, 0), TextPositions::AtBreak::Before));
    send(B::SCI_SETSEL, anchor, long(end));
}

qsizetype EditorDocument::selectionStart() const
{
    return indexOfBytePosition(send(QsciScintillaBase::SCI_GETSELECTIONSTART));
}

qsizetype EditorDocument::selectionLength() const
{
    const long end = send(QsciScintillaBase::SCI_GETSELECTIONEND);
    return indexOfBytePosition(end) - selectionStart();
}

void EditorDocument::FocusEditor() { m_text1->setFocus(Qt::OtherFocusReason); }

bool EditorDocument::isLargeText() const { return m_tuning->isLarge(); }
