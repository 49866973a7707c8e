#include "document/markuplexer.h"

#include "core/writing/editorcolours.h"
#include "core/writing/markupcolouring.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>

#include <algorithm>

namespace {

using B = QsciScintillaBase;

QColor toColor(EditorColours::Rgb rgb) { return {rgb.r, rgb.g, rgb.b}; }

bool isStyle(int style) { return style >= 0 && style < MarkupColouring::StyleCount; }

} // namespace

MarkupLexer::MarkupLexer(QObject *parent)
    : QsciLexerCustom(parent)
{ }

const char *MarkupLexer::language() const { return "HTML"; }

QString MarkupLexer::description(int style) const
{
    return isStyle(style) ? QString::fromLatin1(MarkupColouring::styleName(MarkupColouring::Style(style))) : QString();
}

QColor MarkupLexer::defaultColor(int style) const
{
    const auto &styles = EditorColours::light().styles;
    return toColor(styles[size_t(isStyle(style) ? style : 0)].fore);
}

QColor MarkupLexer::defaultPaper(int style) const
{
    const auto &styles = EditorColours::light().styles;
    return toColor(styles[size_t(isStyle(style) ? style : 0)].back);
}

MarkupLexer *MarkupLexer::of(QsciScintillaBase *editor)
{
    auto *text1 = qobject_cast<QsciScintilla *>(editor);
    return text1 ? qobject_cast<MarkupLexer *>(text1->lexer()) : nullptr;
}

void MarkupLexer::setEditor(QsciScintilla *editor)
{
    if (QsciScintilla *old = this->editor())
        disconnect(old, &QsciScintillaBase::SCN_MODIFIED, this, nullptr);
    QsciLexerCustom::setEditor(editor);
    m_lineStates.clear();
    m_statesDocument = nullptr;
    if (editor)
        connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
                [this](int position, int type) { textChanging(position, type); });
}

LineStates &MarkupLexer::lineStates()
{
    void *document = editor() ? editor()->SendScintillaPtrResult(B::SCI_GETDOCPOINTER) : nullptr;
    if (document != m_statesDocument) {
        m_lineStates.clear();
        m_statesDocument = document;
    }
    return m_lineStates;
}

// An edit leaves the lines above the one it starts in as they were; the
// states from there on followed from the old text. A large page is told only
// before each change, which is soon enough.
void MarkupLexer::textChanging(int position, int type)
{
    if (!(type & (B::SC_MOD_INSERTTEXT | B::SC_MOD_DELETETEXT | B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE)))
        return;
    const long line = editor()->SendScintilla(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
    lineStates().forgetFrom(line);
}

MarkupColouring::LineState MarkupLexer::lineState(long line) { return lineStates().at(line); }

void MarkupLexer::startAfreshAt(long line)
{
    if (line > 0)
        lineStates().keep(line - 1, MarkupColouring::kStartOfPage);
}

void MarkupLexer::setCssColouring(bool on)
{
    if (m_options.css == on)
        return;
    m_options.css = on;
    // Coloured again as the lines come into view.
    if (QsciScintilla *text1 = editor()) {
        text1->SendScintilla(B::SCI_STARTSTYLING, 0UL, 0L);
        text1->viewport()->update();
    }
}

// Colours whole lines, from the line that holds `start` to the one that holds
// the last byte asked for, in one pass over the component's buffer and one
// message for the styles; each line's end state is kept for the next.
void MarkupLexer::styleText(int start, int end)
{
    QsciScintilla *text1 = editor();
    if (!text1 || end <= start)
        return;
    auto send = [text1](unsigned int message, unsigned long wParam = 0, long lParam = 0) {
        return text1->SendScintilla(message, wParam, lParam);
    };
    const long length = send(B::SCI_GETLENGTH);
    long line = send(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
    const long from = send(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long lastLine = send(B::SCI_LINEFROMPOSITION, static_cast<unsigned long>(std::min<long>(end, length) - 1));
    const long to = std::min(length, long(send(B::SCI_POSITIONFROMLINE, static_cast<unsigned long>(lastLine + 1))));
    if (to <= from)
        return;
    // The component answers with its buffer's address as the message's result.
    const auto *bytes = reinterpret_cast<const char *>( // NOLINT(performance-no-int-to-ptr)
        send(B::SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    if (!bytes)
        return;
    const qsizetype size = to - from;
    if (m_styles.size() < size)
        m_styles.resize(size);
    LineStates &states = lineStates();
    const MarkupColouring::LineState state = line > 0 ? states.at(line - 1) : MarkupColouring::kStartOfPage;
    MarkupColouring::styleLines(
        QByteArrayView(bytes, size), state, m_styles.data(),
        [&](MarkupColouring::LineState lineState) { states.keep(line++, lineState); }, m_options);
    send(B::SCI_STARTSTYLING, static_cast<unsigned long>(from), 0);
    text1->SendScintilla(B::SCI_SETSTYLINGEX, static_cast<unsigned long>(size), m_styles.constData());
    // A whole large page coloured at once (printing does that) leaves no
    // buffer of its size behind.
    constexpr qsizetype kKeptBytes = 1 << 20;
    if (m_styles.size() > kKeptBytes)
        m_styles = QByteArray();
}
