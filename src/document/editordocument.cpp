#include "document/editordocument.h"

#include "document/editoraccessibility.h"
#include "document/scintillaloader.h"
#include "document/sourceediting.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QSignalBlocker>

#include <algorithm>
#include <cstring>
#include <utility>

EditorDocument::EditorDocument(QWidget *parent)
    : QObject(parent)
    , m_text1(new QsciScintilla(parent))
{
    EditorAccessibility::install();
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

    auto *lexer = new QsciLexerHTML(m_text1);
    const QFont font = QApplication::font();
    lexer->setDefaultFont(font);
    lexer->setFont(font, -1);
    m_text1->setLexer(lexer);
    attachLexerToDocument();
    new SourceEditing(m_text1);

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

    send(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
    // Like a plain text box, the selection shows only while the editor has the focus.
    send(QsciScintillaBase::SCI_HIDESELECTION, 1);
    m_text1->installEventFilter(this);
    m_text1->viewport()->installEventFilter(this);

    // After any change (typing, a paste, an undo) the text may have crossed the
    // large-text line either way.
    connect(m_text1, &QsciScintillaBase::SCN_UPDATEUI, this,
            [this] { updateNotificationMask(send(QsciScintillaBase::SCI_GETLENGTH)); });
    connect(m_text1, &QsciScintillaBase::SCN_MODIFIED, this, [this](int, int type) {
        using B = QsciScintillaBase;
        if (!(type & (B::SC_MOD_INSERTTEXT | B::SC_MOD_DELETETEXT | B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE)))
            return;
        ++m_textChangeCount;
        updateNotificationMask(send(B::SCI_GETLENGTH));
        Q_EMIT textChanged();
    });
    connect(m_text1, &QsciScintilla::modificationChanged, this, &EditorDocument::noteModification);
}

// The editor component's accessibility bridge turns the byte position of every
// inserted or deleted piece into a character offset by counting from the start
// of the text, whether or not a screen reader listens: on a page of many
// megabytes each keystroke would cost tens of milliseconds. So large texts get
// only the notifications sent before a change, which the bridge ignores and
// which still tell us that the text changed; a screen reader still reads the
// text, the caret and the selection, it just is not told of each edit as it
// happens. Small pages keep the full notifications.
void EditorDocument::updateNotificationMask(qsizetype textBytes)
{
    const bool large = textBytes > kLargeTextBytes;
    if (large == m_largeText)
        return;
    m_largeText = large;
    using B = QsciScintillaBase;
    send(B::SCI_SETMODEVENTMASK, large ? B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE : B::SC_MODEVENTMASKALL);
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
    // it is written, as plain text.
    auto startAfresh = [this](long at) {
        send(B::SCI_STARTSTYLING, std::max(0L, at - 2), 0);
        send(B::SCI_SETSTYLING, std::min(2L, at), 0);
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

qsizetype EditorDocument::bytePosition(qsizetype index) const
{
    using B = QsciScintillaBase;
    index = std::clamp<qsizetype>(index, 0, TextLength());
    const long line = send(B::SCI_LINEFROMINDEXPOSITION, index, B::SC_LINECHARACTERINDEX_UTF16);
    const long lineStartIndex = send(B::SCI_INDEXPOSITIONFROMLINE, line, B::SC_LINECHARACTERINDEX_UTF16);
    const long lineStartByte = send(B::SCI_POSITIONFROMLINE, line);
    if (index == lineStartIndex)
        return lineStartByte;
    const long at = send(B::SCI_POSITIONRELATIVECODEUNITS, lineStartByte, long(index - lineStartIndex));
    if (at > lineStartByte)
        return at;
    // Between the two halves of a surrogate pair, where the component finds
    // no position: the one after the pair.
    return send(B::SCI_POSITIONAFTER,
                send(B::SCI_POSITIONRELATIVECODEUNITS, lineStartByte, long(index - 1 - lineStartIndex)));
}

qsizetype EditorDocument::indexOfBytePosition(qsizetype bytePosition) const
{
    using B = QsciScintillaBase;
    const long line = send(B::SCI_LINEFROMPOSITION, bytePosition);
    const long lineStartByte = send(B::SCI_POSITIONFROMLINE, line);
    const long lineStartIndex = send(B::SCI_INDEXPOSITIONFROMLINE, line, B::SC_LINECHARACTERINDEX_UTF16);
    return lineStartIndex + send(B::SCI_COUNTCODEUNITS, lineStartByte, long(bytePosition));
}

qsizetype EditorDocument::TextLength() const { return indexOfBytePosition(send(QsciScintillaBase::SCI_GETLENGTH)); }

qsizetype EditorDocument::byteLength() const { return send(QsciScintillaBase::SCI_GETLENGTH); }

QByteArrayView EditorDocument::utf8Text() const
{
    const long length = send(QsciScintillaBase::SCI_GETLENGTH);
    const auto *data =
        static_cast<const char *>(m_text1->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return {data, length};
}

QByteArray EditorDocument::utf8Copy() const
{
    using B = QsciScintillaBase;
    // The two pieces on either side of the editing gap, each read where it lies.
    const long length = send(B::SCI_GETLENGTH);
    const long gap = std::clamp(send(B::SCI_GETGAPPOSITION), 0L, length);
    QByteArray copy;
    copy.reserve(length);
    auto append = [&](long start, long size) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr)
        copy.append(reinterpret_cast<const char *>(send(B::SCI_GETRANGEPOINTER, start, size)), size);
    };
    if (gap > 0)
        append(0, gap);
    if (length > gap)
        append(gap, length - gap);
    return copy;
}

QString EditorDocument::GetDocumentText() const
{
    const long length = send(QsciScintillaBase::SCI_GETLENGTH);
    const auto *data =
        static_cast<const char *>(m_text1->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    return QString::fromUtf8(data, length);
}

namespace {

// Sends a message pair around an edit, the second however the edit ends (it
// throws when memory runs out), so the editor is never left mid-group.
class Bracket
{
public:
    Bracket(QsciScintilla *editor, unsigned int open, long openValue, unsigned int close, long closeValue)
        : m_editor(editor)
        , m_close(close)
        , m_closeValue(closeValue)
    {
        m_editor->SendScintilla(open, openValue);
    }
    ~Bracket() { m_editor->SendScintilla(m_close, m_closeValue); }
    Bracket(const Bracket &) = delete;
    Bracket &operator=(const Bracket &) = delete;

private:
    QsciScintilla *m_editor;
    unsigned int m_close;
    long m_closeValue;
};

Bracket undoGroup(QsciScintilla *editor)
{
    return {editor, QsciScintillaBase::SCI_BEGINUNDOACTION, 0, QsciScintillaBase::SCI_ENDUNDOACTION, 0};
}

// Edits above this size take their memory before they change anything.
constexpr qsizetype kReserveBytes = 1 << 20;

} // namespace

void EditorDocument::replaceBytes(qsizetype byteStart, qsizetype byteEnd, const QByteArray &utf8)
{
    using B = QsciScintillaBase;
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
        const qsizetype length = send(B::SCI_GETLENGTH);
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
    // The component keeps its UTF-16 line index wrong after an edit that
    // parts a CR from its LF or joins them (possible only through positions
    // given here); such an edit has the index built afresh.
    auto charAt = [this](qsizetype at) { return char(send(B::SCI_GETCHARAT, static_cast<unsigned long>(at))); };
    const bool pairing = charAt(byteStart - 1) == '\r' || charAt(byteEnd) == '\n' ||
                         (byteEnd > byteStart && (charAt(byteStart) == '\n' || charAt(byteEnd - 1) == '\r'));
    send(B::SCI_SETTARGETRANGE, byteStart, long(byteEnd));
    // With an explicit length, so a NUL inside the text is kept.
    m_text1->SendScintilla(B::SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()), utf8.constData());
    if (pairing) {
        send(B::SCI_RELEASELINECHARACTERINDEX, B::SC_LINECHARACTERINDEX_UTF16);
        send(B::SCI_ALLOCATELINECHARACTERINDEX, B::SC_LINECHARACTERINDEX_UTF16);
    }
    updateNotificationMask(resultBytes);
}

void EditorDocument::SetDocumentText(const QString &text)
{
    using B = QsciScintillaBase;
    {
        const Bracket group = undoGroup(m_text1);
        replaceBytes(0, send(B::SCI_GETLENGTH), text.toUtf8());
    }
    send(B::SCI_GOTOPOS, 0);
}

void EditorDocument::StartDocumentText(const QString &text) { StartDocumentUtf8(text.toUtf8()); }

void EditorDocument::StartDocumentUtf8(const QByteArray &utf8)
{
    using B = QsciScintillaBase;
    {
        const Bracket noUndo(m_text1, B::SCI_SETUNDOCOLLECTION, 0, B::SCI_SETUNDOCOLLECTION, 1);
        replaceBytes(0, send(B::SCI_GETLENGTH), utf8);
    }
    send(B::SCI_EMPTYUNDOBUFFER);
    m_markedUnsaved = false;
    send(B::SCI_SETSAVEPOINT);
    send(B::SCI_GOTOPOS, 0);
    noteModification();
}

EditorDocument::PendingText::~PendingText()
{
    if (m_loader)
        m_loader->Release();
}

bool EditorDocument::PendingText::add(QByteArrayView utf8)
{
    for (const char *at = utf8.data(), *end = at + utf8.size(); at < end;) {
        const auto *lf = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
        m_lineBytes += (lf ? lf : end) - at;
        if (m_lineBytes > m_longestLine) {
            m_longestLine = m_lineBytes;
            m_longestLineStart = m_added + ((lf ? lf : end) - utf8.data()) - m_lineBytes;
        }
        if (!lf)
            break;
        m_lineBytes = 0;
        at = lf + 1;
    }
    m_added += utf8.size();
    return m_loader->AddData(utf8.data(), utf8.size()) == 0;
}

std::unique_ptr<EditorDocument::PendingText> EditorDocument::beginText(qsizetype expectedBytes)
{
    using B = QsciScintillaBase;
    // Reserving room means zeroing it, here on this thread; past a few tens of
    // megabytes the loader's own growth on the worker is the cheaper wait.
    constexpr qsizetype kReserveAtMost = 32 * 1024 * 1024;
    const auto reserve = static_cast<unsigned long>(std::clamp<qsizetype>(expectedBytes, 0, kReserveAtMost));
    // The component hands the loader back as the message's integer result.
    auto *loader = reinterpret_cast<ILoader *>( // NOLINT(performance-no-int-to-ptr)
        m_text1->SendScintilla(B::SCI_CREATELOADER, reserve, 0L));
    if (!loader)
        return nullptr;
    std::unique_ptr<PendingText> text(new PendingText(loader));

    // The settings a document keeps for itself go over to the new one, and its
    // UTF-16 line index is asked for now, while it is empty, so the worker
    // builds it along with the text instead of this thread afterwards in one
    // long piece. A document takes these only while it is shown: show the new
    // one for a moment and put the page back as it was, unseen and unannounced.
    const QSignalBlocker blocker(m_text1);
    void *shown = m_text1->SendScintillaPtrResult(B::SCI_GETDOCPOINTER);
    const long anchor = send(B::SCI_GETANCHOR);
    const long caret = send(B::SCI_GETCURRENTPOS);
    const long firstLine = send(B::SCI_GETFIRSTVISIBLELINE);
    const long xOffset = send(B::SCI_GETXOFFSET);
    const long tabWidth = send(B::SCI_GETTABWIDTH);
    const long indent = send(B::SCI_GETINDENT);
    const long useTabs = send(B::SCI_GETUSETABS);
    const long tabIndents = send(B::SCI_GETTABINDENTS);
    const long backspaceUnindents = send(B::SCI_GETBACKSPACEUNINDENTS);
    const long readOnly = send(B::SCI_GETREADONLY);
    m_text1->SendScintilla(B::SCI_ADDREFDOCUMENT, 0UL, shown);
    m_text1->SendScintilla(B::SCI_SETDOCPOINTER, 0UL, loader->ConvertToDocument());
    send(B::SCI_SETCODEPAGE, B::SC_CP_UTF8);
    send(B::SCI_SETEOLMODE, B::SC_EOL_CRLF);
    send(B::SCI_SETTABWIDTH, tabWidth);
    send(B::SCI_SETINDENT, indent);
    send(B::SCI_SETUSETABS, useTabs);
    send(B::SCI_SETTABINDENTS, tabIndents);
    send(B::SCI_SETBACKSPACEUNINDENTS, backspaceUnindents);
    send(B::SCI_SETREADONLY, readOnly);
    send(B::SCI_ALLOCATELINECHARACTERINDEX, B::SC_LINECHARACTERINDEX_UTF16);
    m_text1->SendScintilla(B::SCI_SETDOCPOINTER, 0UL, shown);
    m_text1->SendScintilla(B::SCI_RELEASEDOCUMENT, 0UL, shown);
    send(B::SCI_SETSEL, anchor, caret);
    send(B::SCI_SETFIRSTVISIBLELINE, firstLine);
    send(B::SCI_SETXOFFSET, xOffset);
    return text;
}

void EditorDocument::startText(std::unique_ptr<PendingText> text)
{
    using B = QsciScintillaBase;
    ILoader *loader = std::exchange(text->m_loader, nullptr);
    const qsizetype longestLineStart = text->m_longestLineStart;
    const qsizetype longestLine = text->m_longestLine;
    text.reset();
    // The editor takes a reference of its own; the loader's goes.
    m_text1->SendScintilla(B::SCI_SETDOCPOINTER, 0UL, loader->ConvertToDocument());
    loader->Release();
    send(B::SCI_SETUNDOCOLLECTION, 1);
    send(B::SCI_EMPTYUNDOBUFFER);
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
    Q_EMIT m_text1->textChanged();
    Q_EMIT m_text1->linesChanged();
}

// The colouring rules belong to the document the editor shows; a new one gets
// what setting the lexer gives, without colouring the whole text at once
// (the view colours what it shows).
void EditorDocument::attachLexerToDocument()
{
    using B = QsciScintillaBase;
    QsciLexer *lexer = m_text1->lexer();
    if (!lexer)
        return;
    if (send(B::SCI_GETLEXER) != B::SCLEX_HTML) {
        m_text1->SendScintilla(B::SCI_SETLEXERLANGUAGE, 0UL, lexer->lexer());
        for (int set = 0; set <= 8; ++set) {
            const char *words = lexer->keywords(set + 1);
            m_text1->SendScintilla(B::SCI_SETKEYWORDS, static_cast<unsigned long>(set), words ? words : "");
        }
        lexer->refreshProperties();
    }
    // The editor shows no fold margin, so the lexer need not work out fold
    // levels: that is a good part of what colouring costs.
    m_text1->SendScintilla(B::SCI_SETPROPERTY, "fold", "0");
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
    const long start = send(B::SCI_GETSELECTIONSTART);
    const long end = send(B::SCI_GETSELECTIONEND);
    if (end <= start)
        return {};
    // The component answers with its buffer's address as a message result.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    const auto *data = reinterpret_cast<const char *>(send(B::SCI_GETRANGEPOINTER, start, end - start));
    return QString::fromUtf8(data, end - start);
}

void EditorDocument::ReplaceSelection(const QString &text)
{
    using B = QsciScintillaBase;
    const long start = send(B::SCI_GETSELECTIONSTART);
    const long end = send(B::SCI_GETSELECTIONEND);
    if (text.isEmpty() && start == end)
        return;
    {
        const Bracket group = undoGroup(m_text1);
        replaceBytes(start, end, text.toUtf8());
    }
    send(B::SCI_GOTOPOS, send(B::SCI_GETTARGETEND));
}

void EditorDocument::replaceRange(qsizetype start, qsizetype end, QStringView text)
{
    using B = QsciScintillaBase;
    const qsizetype length = TextLength();
    start = std::clamp<qsizetype>(start, 0, length);
    end = std::clamp<qsizetype>(end, start, length);
    if (text.isEmpty() && start == end)
        return;
    {
        const Bracket group = undoGroup(m_text1);
        replaceBytes(bytePosition(start), bytePosition(end), text.toUtf8());
    }
    send(B::SCI_GOTOPOS, send(B::SCI_GETTARGETEND));
}

void EditorDocument::SetSelectionStart(qsizetype position)
{
    send(QsciScintillaBase::SCI_GOTOPOS, bytePosition(position));
}

void EditorDocument::SetSelectionLength(qsizetype length)
{
    using B = QsciScintillaBase;
    const qsizetype start = SelectionStart();
    const long anchor = send(B::SCI_GETSELECTIONSTART);
    const qsizetype end = bytePosition(start + std::max<qsizetype>(length, 0));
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
