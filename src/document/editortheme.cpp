/*
 * Looks up a colour set by the window background of an editor's palette and pushes it into the
 * lexer's styles, the margins, the caret, the braces and the tag indicator. The constructor does
 * this once, then watches the editor's palette events, which run the same pass again. No set is
 * kept: apply and pageCheckColours each look it up afresh, so both follow the palette of the
 * moment.
 */
#include "document/editortheme.h"

#include "document/sourceediting.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QEvent>
#include <QPalette>

namespace {

using B = QsciScintillaBase;

QColor toColor(EditorColours::Rgb rgb) { return {rgb.r, rgb.g, rgb.b}; }

EditorColours::Rgb toRgb(const QColor &colour)
{
    return {std::uint8_t(colour.red()), std::uint8_t(colour.green()), std::uint8_t(colour.blue())};
}

} // namespace

EditorTheme::EditorTheme(QsciScintilla *editor)
    : QObject(editor)
    , m_editor(editor)
{
    // of() finds the theme by this very string, so the two must stay alike.
    setObjectName(QStringLiteral("editorTheme"));
    apply();
    m_editor->installEventFilter(this);
}

EditorTheme *EditorTheme::of(const QsciScintilla *editor)
{
    // Direct children only, so the theme of an editor nested deeper is not taken for this one's.
    return editor ? editor->findChild<EditorTheme *>(QStringLiteral("editorTheme"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

const EditorColours::Set &EditorTheme::setFor(const QWidget *widget)
{
    return EditorColours::forBackground(toRgb(widget->palette().color(QPalette::Window)));
}

EditorTheme::PageCheckColours EditorTheme::pageCheckColours(const QsciScintilla *editor)
{
    const EditorColours::Set &set = setFor(editor);
    return {toColor(set.problemUnderline), toColor(set.problemMarker.fore), toColor(set.problemMarker.back)};
}

void EditorTheme::apply()
{
    const EditorColours::Set &set = setFor(m_editor);
    if (QsciLexer *lexer = m_editor->lexer()) {
        // The index is the lexer's style number: entry 3 of the set colours style 3. Without a
        // lexer only the editor-wide colours below are set.
        for (int style = 0; style < int(set.styles.size()); ++style) {
            lexer->setColor(toColor(set.styles[size_t(style)].fore), style);
            lexer->setPaper(toColor(set.styles[size_t(style)].back), style);
        }
    }
    // What lies past the text's end and between lines.
    const EditorColours::Pair &text = set.styles[MarkupColouring::Text];
    m_editor->SendScintilla(B::SCI_STYLESETFORE, B::STYLE_DEFAULT, toColor(text.fore));
    m_editor->SendScintilla(B::SCI_STYLESETBACK, B::STYLE_DEFAULT, toColor(text.back));
    m_editor->setMarginsForegroundColor(toColor(set.lineNumbers.fore));
    m_editor->setMarginsBackgroundColor(toColor(set.lineNumbers.back));
    m_editor->setCaretForegroundColor(toColor(set.caret));
    m_editor->setMatchedBraceForegroundColor(toColor(set.matchedBracket.fore));
    m_editor->setMatchedBraceBackgroundColor(toColor(set.matchedBracket.back));
    m_editor->SendScintilla(B::SCI_INDICSETFORE, SourceEditing::kTagIndicator, toColor(set.tagBox));
    m_editor->SendScintilla(B::SCI_INDICSETALPHA, SourceEditing::kTagIndicator, set.tagBoxAlpha);
    // The selection as the desktop shows it.
    const QPalette palette = m_editor->palette();
    // The Active group is named because the palette's current group may be the inactive or
    // disabled one.
    m_editor->setSelectionBackgroundColor(palette.color(QPalette::Active, QPalette::Highlight));
    m_editor->setSelectionForegroundColor(palette.color(QPalette::Active, QPalette::HighlightedText));
    // Comes last, so colours that listeners set in answer are not overwritten by this pass. The
    // constructor's own call reaches no listener, as none can be connected yet.
    Q_EMIT applied();
}

bool EditorTheme::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor &&
        (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange))
        apply();
    // The event is not consumed, so the editor still handles its palette change itself.
    return QObject::eventFilter(watched, event);
}
