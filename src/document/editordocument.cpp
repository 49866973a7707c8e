#include "document/editordocument.h"

#include "core/pagelinebreaks.h"
#include "document/editoraccessibility.h"
#include "document/editortheme.h"
#include "document/linenumbermargin.h"
#include "document/markuplexer.h"
#include "document/pageeditor.h"
#include "document/scintillaloader.h"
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
#include <cstring>
#include <future>
#include <utility>

EditorDocument::EditorDocument(QWidget *parent)
    : QObject(parent)
    , m_text1(new PageEditor(*this, parent))
    , m_keeper(m_text1)
    , m_positions(
          [this](qsizetype start, qsizetype length) { return QByteArrayView(rangePointer(start, length), length); },
          [this] { return qsizetype(send(QsciScintillaBase::SCI_GETLENGTH)); })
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
    attachLexerToDocument();
    new SourceEditing(m_text1);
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
    m_text1->viewport()->installEventFilter(this);

    // After any change (typing, a paste, an undo) the text may have crossed the
    // large-text line either way.
    connect(m_text1, &QsciScintillaBase::SCN_UPDATEUI, this,
            [this] { updateNotificationMask(send(QsciScintillaBase::SCI_GETLENGTH)); });
    connect(m_text1, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length) { textModified(position, type, length); });
    connect(m_text1, &QsciScintilla::modificationChanged, this, &EditorDocument::noteModification);
}

QsciScintilla *EditorDocument::Text1() const { return m_text1; }

void EditorDocument::textModified(int position, int type, int length)
{
    using B = QsciScintillaBase;
    if (!(type & (B::SC_MOD_INSERTTEXT | B::SC_MOD_DELETETEXT | B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE)))
        return;
    if (type & B::SC_MOD_BEFOREINSERT)
        m_positions.aboutToInsert(position, length);
    else if (type & B::SC_MOD_BEFOREDELETE)
        m_positions.aboutToRemove(position, length);
    // The component's last insertion is complete by now: it is looked at,
    // and reported as an edit of the text.
    reportEdits();
    ++m_textChangeCount;
    m_plainText = QByteArray();
    m_plainTextCount.reset();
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
    updateNotificationMask(send(B::SCI_GETLENGTH) + ((type & B::SC_MOD_BEFOREINSERT) ? length : 0));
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
    const QByteArray text = m_keeper.breaks().stripped(editorBytes(position, position + length), position);
    if (!text.isEmpty())
        Q_EMIT textEdited(position - m_keeper.breaks().countBefore(position), 0, text);
}

// The editor component's accessibility bridge turns the byte position of every
// inserted or deleted piece into a character offset by counting from the start
// of the text, whether or not a screen reader listens: on a page of many
// megabytes each keystroke would cost tens of milliseconds. So large texts get
// only the notifications sent before a change, which the bridge ignores and
// which still tell us that the text changed; a screen reader still reads the
// text, the caret and the selection, it just is not told of each edit as it
// happens. Small pages keep the full notifications, unless an assistive
// technology listens: then the editor's own accessible tells it of each change
// in the page's offsets, and the bridge, whose offsets count the display
// breaks, must not tell it as well.
void EditorDocument::updateNotificationMask(qsizetype textBytes)
{
    const bool large = textBytes > kLargeTextBytes;
    const bool onlyBefore = large || EditorAccessibility::assistiveTechnologyActive();
    if (large == m_largeText && onlyBefore == m_onlyBeforeChanges)
        return;
    m_largeText = large;
    m_onlyBeforeChanges = onlyBefore;
    using B = QsciScintillaBase;
    send(B::SCI_SETMODEVENTMASK, onlyBefore ? B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE : B::SC_MODEVENTMASKALL);
    // A jump or a paint colours what fits in a few milliseconds and leaves the
    // rest up to the view for idle time, instead of colouring from wherever
    // the colouring stopped, which on a large page can be the top.
    send(B::SCI_SETIDLESTYLING, large ? B::SC_IDLESTYLING_TOVISIBLE : B::SC_IDLESTYLING_NONE);
}

EditorDocument::~EditorDocument() = default;

long EditorDocument::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_text1->SendScintilla(message, wParam, lParam);
}

// The colouring follows the HTML grammar from the start of the text, so showing
// the far end of a large page would first colour every line before it. On a
// large page the colouring instead starts a few hundred lines above what is
// shown, as if a plain line ended there: exact for ordinary mark-up, at worst
// wrong inside a comment or script that opened far above. The stretches passed
// over are remembered, and coloured the same way when they come into view.
// Jumping is cheap as well: the view colours only what it can in a few
// milliseconds before it moves and the rest when idle (set in
// updateNotificationMask), and this runs before it paints.
void EditorDocument::colourOnlyNearTheView()
{
    using B = QsciScintillaBase;
    constexpr long kLinesAbove = 300;
    constexpr long kSkipBytes = 256 * 1024;
    const long endStyled = send(B::SCI_GETENDSTYLED);
    // Whatever lies past the colouring's end (an edit moves it back) is
    // coloured in order when reached, so it is no longer passed over.
    auto forgetFrom = [this](long at) {
        while (!m_passedOver.empty() && m_passedOver.back().first >= at)
            m_passedOver.pop_back();
        if (!m_passedOver.empty())
            m_passedOver.back().second = std::min(m_passedOver.back().second, at);
    };
    forgetFrom(endStyled);

    const long firstVisible = send(B::SCI_GETFIRSTVISIBLELINE);
    const long firstLine = send(B::SCI_DOCLINEFROMVISIBLE, firstVisible);
    const long from = send(B::SCI_POSITIONFROMLINE, std::max(0L, firstLine - kLinesAbove));
    // Starts the grammar afresh at a line start: only the line break before
    // it is written, as plain text, and the line before it ends outside any
    // tag (the lexer goes on from that line's state).
    auto startAfresh = [this](long at) {
        send(B::SCI_STARTSTYLING, std::max(0L, at - 2), 0);
        send(B::SCI_SETSTYLING, std::min(2L, at), 0);
        if (const long line = send(B::SCI_LINEFROMPOSITION, at); line > 0)
            send(B::SCI_SETLINESTATE, line - 1, 0);
    };

    // Lines in view that were passed over: the colouring goes on from there.
    const long lastLine = send(B::SCI_DOCLINEFROMVISIBLE, firstVisible + send(B::SCI_LINESONSCREEN) + 1);
    const long viewEnd = send(B::SCI_GETLINEENDPOSITION, lastLine);
    for (const auto &[start, end] : m_passedOver) {
        if (end <= from || start >= viewEnd)
            continue;
        if (start >= from)
            send(B::SCI_STARTSTYLING, start, 0); // colours up to here are right
        else
            startAfresh(from);
        forgetFrom(std::max(start, from));
        return;
    }
    if (from - endStyled >= kSkipBytes) {
        m_passedOver.emplace_back(endStyled, from);
        startAfresh(from);
    }
}

bool EditorDocument::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_largeText && watched == m_text1->viewport())
        colourOnlyNearTheView();
    if (watched == m_text1) {
        if (event->type() == QEvent::FocusIn)
            send(QsciScintillaBase::SCI_HIDESELECTION, 0);
        else if (event->type() == QEvent::FocusOut)
            send(QsciScintillaBase::SCI_HIDESELECTION, 1);
    }
    return QObject::eventFilter(watched, event);
}

qsizetype EditorDocument::editorBytePosition(qsizetype editorIndex) const
{
    return m_positions.positionOf(editorIndex);
}

qsizetype EditorDocument::editorIndex(qsizetype bytePosition) const { return m_positions.indexOf(bytePosition); }

qsizetype EditorDocument::bytePosition(qsizetype index) const { return bytePosition(index, AtBreak::After); }

qsizetype EditorDocument::bytePosition(qsizetype index, AtBreak side) const
{
    m_keeper.settle();
    index = std::clamp<qsizetype>(index, 0, TextLength());
    // The breaks that stand before the index in the text (with `After`, also
    // those right at it): the text's index of the break's place is its own
    // UTF-16 position in the editor less the breaks before it.
    const std::vector<qsizetype> &breaks = m_keeper.breaks().positions();
    qsizetype low = 0;
    qsizetype high = qsizetype(breaks.size());
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        const qsizetype textIndex = editorIndex(breaks[size_t(middle)]) - middle;
        if (textIndex < index || (side == AtBreak::After && textIndex == index))
            low = middle + 1;
        else
            high = middle;
    }
    return editorBytePosition(index + low);
}

qsizetype EditorDocument::indexOfBytePosition(qsizetype bytePosition) const
{
    m_keeper.settle();
    return editorIndex(bytePosition) - m_keeper.breaks().countBefore(bytePosition);
}

qsizetype EditorDocument::utf8Offset(qsizetype index) const
{
    const qsizetype position = bytePosition(index);
    return position - m_keeper.breaks().countBefore(position);
}

qsizetype EditorDocument::indexOfUtf8Offset(qsizetype offset) const
{
    m_keeper.settle();
    return indexOfBytePosition(m_keeper.breaks().editorPosition(offset));
}

qsizetype EditorDocument::TextLength() const { return indexOfBytePosition(send(QsciScintillaBase::SCI_GETLENGTH)); }

qsizetype EditorDocument::byteLength() const
{
    return send(QsciScintillaBase::SCI_GETLENGTH) - m_keeper.breaks().count();
}

const char *EditorDocument::rangePointer(qsizetype start, qsizetype length) const
{
    // The component answers with its buffer's address as a message result;
    // the bytes stay put until the next change.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<const char *>(send(QsciScintillaBase::SCI_GETRANGEPOINTER, start, length));
}

QByteArray EditorDocument::editorBytes(qsizetype start, qsizetype end) const
{
    if (end <= start)
        return {};
    return {rangePointer(start, end - start), end - start};
}

QByteArrayView EditorDocument::utf8Text() const
{
    m_keeper.settle();
    const long length = send(QsciScintillaBase::SCI_GETLENGTH);
    const auto *data =
        static_cast<const char *>(m_text1->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    if (m_keeper.breaks().isEmpty())
        return {data, length};
    if (m_plainTextCount != m_textChangeCount) {
        m_plainText = m_keeper.breaks().stripped(QByteArrayView(data, length), 0);
        m_plainTextCount = m_textChangeCount;
    }
    return m_plainText;
}

QByteArray EditorDocument::utf8Copy() const { return utf8Copy(0, send(QsciScintillaBase::SCI_GETLENGTH)); }

QByteArray EditorDocument::utf8Copy(qsizetype start, qsizetype end) const
{
    using B = QsciScintillaBase;
    // The two pieces on either side of the editing gap, each read where it lies.
    const long length = send(B::SCI_GETLENGTH);
    start = std::clamp<qsizetype>(start, 0, length);
    end = std::clamp<qsizetype>(end, start, length);
    const qsizetype gap = std::clamp<qsizetype>(send(B::SCI_GETGAPPOSITION), start, end);
    QByteArray copy;
    copy.reserve(end - start);
    m_keeper.settle();
    auto append = [&](qsizetype from, qsizetype size) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        const QByteArrayView piece(reinterpret_cast<const char *>(send(B::SCI_GETRANGEPOINTER, long(from), long(size))),
                                   size);
        // Without the display breaks, as utf8Text.
        if (m_keeper.breaks().isEmpty())
            copy.append(piece);
        else
            copy.append(m_keeper.breaks().stripped(piece, from));
    };
    if (gap > start)
        append(start, gap - start);
    if (end > gap)
        append(gap, end - gap);
    return copy;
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
    const bool crBefore = byteStart > 0 && editorBytes(byteStart - 1, byteStart) == "\r";
    const bool lfAfter =
        byteEnd < length && editorBytes(byteEnd, byteEnd + 1) == "\n" && !m_keeper.breaks().isBreakAt(byteEnd);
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
    if (utf8.size() >= kReserveBytes) {
        const qsizetype grown = length + utf8.size() + length / 3 + kReserveBytes;
        const bool undo = send(B::SCI_GETUNDOCOLLECTION) != 0;
        const QByteArray text(grown, Qt::Uninitialized);
        const QByteArray styles(grown, Qt::Uninitialized);
        const QByteArray undoCopies(undo ? (byteEnd - byteStart) + utf8.size() : 0, Qt::Uninitialized);
        Q_UNUSED(text);
        Q_UNUSED(styles);
        Q_UNUSED(undoCopies);
    }
    updateNotificationMask(std::max<qsizetype>(resultBytes, send(B::SCI_GETLENGTH)));
    send(B::SCI_SETTARGETRANGE, byteStart, long(byteEnd));
    m_keeper.withPreparedBreaks(std::move(breaks), [&] {
        // With an explicit length, so a NUL inside the text is kept.
        m_text1->SendScintilla(B::SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()), utf8.constData());
    });
    updateNotificationMask(resultBytes);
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

void EditorDocument::StartDocumentText(const QString &text) { StartDocumentUtf8(text.toUtf8()); }

void EditorDocument::StartDocumentUtf8(const QByteArray &utf8)
{
    using B = QsciScintillaBase;
    {
        const EditorBracket noUndo(m_text1, B::SCI_SETUNDOCOLLECTION, 0, B::SCI_SETUNDOCOLLECTION, 1);
        replaceBytes(0, send(B::SCI_GETLENGTH), utf8);
    }
    send(B::SCI_EMPTYUNDOBUFFER);
    m_keeper.forgetHistory();
    m_markedUnsaved = false;
    send(B::SCI_SETSAVEPOINT);
    send(B::SCI_GOTOPOS, 0);
    m_unreported = {-1, 0};
    Q_EMIT textStarted();
    noteModification();
}

EditorDocument::PendingText::~PendingText()
{
    if (m_loader)
        m_loader->Release();
}

bool EditorDocument::PendingText::add(QByteArrayView utf8)
{
    // A character cut at the end of a piece waits for the rest of it, so the
    // breaks are planned on whole characters.
    QByteArray joined;
    if (!m_cut.isEmpty()) {
        joined = m_cut;
        joined.append(utf8);
        m_cut.clear();
        utf8 = joined;
    }
    qsizetype lead = utf8.size();
    while (lead > 0 && lead > utf8.size() - 4 && (static_cast<unsigned char>(utf8[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead > 0) {
        const auto first = static_cast<unsigned char>(utf8[lead - 1]);
        const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (lead - 1 + length > utf8.size()) {
            m_cut = utf8.sliced(lead - 1).toByteArray();
            utf8 = utf8.first(lead - 1);
        }
    }
    return addWhole(utf8);
}

bool EditorDocument::PendingText::addWhole(QByteArrayView utf8)
{
    // Long lines are broken as the text comes in, piece by piece, each piece
    // as if its line went on after it: only the end of a line that runs past a
    // piece may grow to the limit before its next break.
    const std::vector<qsizetype> offsets = DisplayBreaks::plan(utf8, m_run, 0, m_limits);
    for (size_t i = 0; i < offsets.size(); ++i)
        m_breaks.push_back(m_added + offsets[i] + qsizetype(i));
    qsizetype lineStart = offsets.empty() ? -1 : offsets.back();
    for (qsizetype at = utf8.size(); at > std::max<qsizetype>(lineStart, 0); --at) {
        if (utf8[at - 1] == '\r' || utf8[at - 1] == '\n') {
            lineStart = at;
            break;
        }
    }
    m_run = lineStart < 0 ? m_run + utf8.size() : utf8.size() - lineStart;
    const QByteArray broken = offsets.empty() ? QByteArray() : DisplayBreaks::withBreaks(utf8, offsets);
    const QByteArrayView added = offsets.empty() ? utf8 : QByteArrayView(broken);

    // The longest display line, for the horizontal range.
    for (const char *at = added.data(), *end = at + added.size(); at < end;) {
        const auto *lf = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
        m_lineBytes += (lf ? lf : end) - at;
        if (m_lineBytes > m_longestLine) {
            m_longestLine = m_lineBytes;
            m_longestLineStart = m_added + ((lf ? lf : end) - added.data()) - m_lineBytes;
        }
        if (!lf)
            break;
        m_lineBytes = 0;
        at = lf + 1;
    }
    m_added += added.size();
    m_count.add(added);
    return m_loader->AddData(added.data(), added.size()) == 0;
}

std::unique_ptr<EditorDocument::PendingText> EditorDocument::beginText(qsizetype expectedBytes)
{
    using B = QsciScintillaBase;
    // Room for the whole text at once: a loader that grows holds its old and
    // new buffers together, for the text and for its styles. Reserving zeroes
    // the room, which is why the loader is made on the worker (it touches no
    // state of the editor's).
    const auto reserve = static_cast<unsigned long>(std::max<qsizetype>(expectedBytes, 0));
    // The component hands the loader back as the message's integer result.
    auto *loader = reinterpret_cast<ILoader *>( // NOLINT(performance-no-int-to-ptr)
        m_text1->SendScintilla(B::SCI_CREATELOADER, reserve, 0L));
    if (!loader)
        return nullptr;
    return std::unique_ptr<PendingText>(new PendingText(loader, m_keeper.limits()));
}

void EditorDocument::startText(std::unique_ptr<PendingText> text)
{
    using B = QsciScintillaBase;
    if (!text->m_cut.isEmpty())
        text->addWhole(std::exchange(text->m_cut, QByteArray()));
    ILoader *loader = std::exchange(text->m_loader, nullptr);
    const qsizetype longestLineStart = text->m_longestLineStart;
    const qsizetype longestLine = text->m_longestLine;
    std::vector<qsizetype> breaks = std::move(text->m_breaks);
    Utf16Positions::Count count = std::move(text->m_count);
    text.reset();
    // The settings a document keeps for itself go over to the new one, which
    // takes them only while it is shown.
    const long tabWidth = send(B::SCI_GETTABWIDTH);
    const long indent = send(B::SCI_GETINDENT);
    const long useTabs = send(B::SCI_GETUSETABS);
    const long tabIndents = send(B::SCI_GETTABINDENTS);
    const long backspaceUnindents = send(B::SCI_GETBACKSPACEUNINDENTS);
    const long readOnly = send(B::SCI_GETREADONLY);
    // The editor takes a reference of its own; the loader's goes. The old
    // page's document goes on a thread of its own: giving a gigabyte back
    // takes a fifth of a second.
    void *old = m_text1->SendScintillaPtrResult(B::SCI_GETDOCPOINTER);
    m_text1->SendScintilla(B::SCI_ADDREFDOCUMENT, 0UL, old);
    m_text1->SendScintilla(B::SCI_SETDOCPOINTER, 0UL, loader->ConvertToDocument());
    loader->Release();
    m_positions.reset(std::move(count));
    if (m_oldDocumentGone.valid())
        m_oldDocumentGone.wait();
    // Releasing a document touches no state of the editor's.
    m_oldDocumentGone = std::async(
        std::launch::async, [editor = m_text1, old] { editor->SendScintilla(B::SCI_RELEASEDOCUMENT, 0UL, old); });
    send(B::SCI_SETCODEPAGE, B::SC_CP_UTF8);
    send(B::SCI_SETEOLMODE, B::SC_EOL_CRLF);
    send(B::SCI_SETTABWIDTH, tabWidth);
    send(B::SCI_SETINDENT, indent);
    send(B::SCI_SETUSETABS, useTabs);
    send(B::SCI_SETTABINDENTS, tabIndents);
    send(B::SCI_SETBACKSPACEUNINDENTS, backspaceUnindents);
    send(B::SCI_SETREADONLY, readOnly);
    send(B::SCI_SETUNDOCOLLECTION, 1);
    send(B::SCI_EMPTYUNDOBUFFER);
    m_keeper.reset(std::move(breaks));
    m_unreported = {-1, 0};
    m_plainText = QByteArray();
    m_plainTextCount.reset();
    attachLexerToDocument();
    updateNotificationMask(send(B::SCI_GETLENGTH));
    // The horizontal range starts at about the longest line's width: the
    // editor only widens it to lines it has shown, and does so 50 ms after a
    // paint with a redraw of its own, which the first paint and a jump far
    // down would wait for. A line longer than a screenful is estimated.
    constexpr qsizetype kMeasureAtMost = 4096;
    qsizetype width = longestLine * m_text1->SendScintilla(B::SCI_TEXTWIDTH, B::STYLE_DEFAULT, "n");
    if (longestLine <= kMeasureAtMost) {
        // The component answers with its buffer's address as the message's result.
        const long address = send(B::SCI_GETRANGEPOINTER, long(longestLineStart), long(longestLine));
        const auto *start = reinterpret_cast<const char *>(address); // NOLINT(performance-no-int-to-ptr)
        const QByteArray line(start, longestLine);
        width =
            std::max<qsizetype>(width, m_text1->SendScintilla(B::SCI_TEXTWIDTH, B::STYLE_DEFAULT, line.constData()));
    }
    send(B::SCI_SETSCROLLWIDTH, long(std::clamp<qsizetype>(width + width / 16 + 8, 1, 1 << 30)));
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

// The colouring is the program's own (MarkupLexer): the component asks it for
// the lines it shows. A document the loader made has its own lexer setting,
// which must say so too.
void EditorDocument::attachLexerToDocument()
{
    using B = QsciScintillaBase;
    if (send(B::SCI_GETLEXER) != B::SCLEX_CONTAINER)
        send(B::SCI_SETLEXER, B::SCLEX_CONTAINER);
}

bool EditorDocument::IsModified() const { return m_markedUnsaved || send(QsciScintillaBase::SCI_GETMODIFY) != 0; }

void EditorDocument::SetSavePoint()
{
    m_markedUnsaved = false;
    send(QsciScintillaBase::SCI_SETSAVEPOINT);
    noteModification();
}

void EditorDocument::MarkUnsaved()
{
    m_markedUnsaved = true;
    noteModification();
}

void EditorDocument::noteModification()
{
    const bool modified = IsModified();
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
    const QByteArray bytes = m_keeper.breaks().stripped(editorBytes(start, send(B::SCI_GETSELECTIONEND)), start);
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
    const qsizetype length = TextLength();
    start = std::clamp<qsizetype>(start, 0, length);
    end = std::clamp<qsizetype>(end, start, length);
    if (utf8.isEmpty() && start == end)
        return;
    // Breaks at either end stay where they are.
    const qsizetype byteStart = bytePosition(start, AtBreak::After);
    const qsizetype byteEnd = std::max(byteStart, bytePosition(end, AtBreak::Before));
    qsizetype caret = 0;
    {
        const EditorBracket group = undoGroup(m_text1);
        caret = replaceBytes(byteStart, byteEnd, utf8, caretOffset);
    }
    send(B::SCI_GOTOPOS, long(caret));
}

void EditorDocument::SetSelectionStart(qsizetype position)
{
    send(QsciScintillaBase::SCI_GOTOPOS, bytePosition(position, AtBreak::After));
}

void EditorDocument::SetSelectionLength(qsizetype length)
{
    using B = QsciScintillaBase;
    const qsizetype start = SelectionStart();
    const long anchor = send(B::SCI_GETSELECTIONSTART);
    // The selection ends before a break that stands at its end.
    const qsizetype end =
        std::max<qsizetype>(anchor, bytePosition(start + std::max<qsizetype>(length, 0), AtBreak::Before));
    send(B::SCI_SETSEL, anchor, long(end));
}

qsizetype EditorDocument::SelectionStart() const
{
    return indexOfBytePosition(send(QsciScintillaBase::SCI_GETSELECTIONSTART));
}

qsizetype EditorDocument::SelectionLength() const
{
    const long end = send(QsciScintillaBase::SCI_GETSELECTIONEND);
    return indexOfBytePosition(end) - SelectionStart();
}

void EditorDocument::FocusEditor() { m_text1->setFocus(Qt::OtherFocusReason); }
