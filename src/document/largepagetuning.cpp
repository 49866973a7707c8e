#include "document/largepagetuning.h"

#include "document/editoraccessibility.h"
#include "document/markuplexer.h"
#include "document/undosteps.h"

#include <Qsci/qsciscintillabase.h>

#include <QAbstractScrollArea>
#include <QEvent>

#include <algorithm>

using B = QsciScintillaBase;

LargePageTuning::LargePageTuning(QsciScintillaBase *editor)
    : QObject(editor)
    , m_editor(editor)
{
    m_editor->viewport()->installEventFilter(this);
}

long LargePageTuning::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_editor->SendScintilla(message, wParam, lParam);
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
void LargePageTuning::textSizeIs(qsizetype textBytes)
{
    const bool large = textBytes > kLargeTextBytes;
    const bool onlyBefore = large || EditorAccessibility::assistiveTechnologyActive();
    if (large == m_large && onlyBefore == m_onlyBeforeChanges)
        return;
    m_large = large;
    m_onlyBeforeChanges = onlyBefore;
    send(B::SCI_SETMODEVENTMASK, onlyBefore
                                     ? B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE | UndoSteps::noticesNeeded()
                                     : B::SC_MODEVENTMASKALL);
    // A jump or a paint colours what fits in a few milliseconds and leaves the
    // rest up to the view for idle time, instead of colouring from wherever
    // the colouring stopped, which on a large page can be the top.
    send(B::SCI_SETIDLESTYLING, large ? B::SC_IDLESTYLING_TOVISIBLE : B::SC_IDLESTYLING_NONE);
}

// The colouring follows the HTML grammar from the start of the text, so showing
// the far end of a large page would first colour every line before it. On a
// large page the colouring instead starts a few hundred lines above what is
// shown, as if a plain line ended there: exact for ordinary mark-up, at worst
// wrong inside a comment or script that opened far above. The stretches passed
// over are remembered, and coloured the same way when they come into view.
// Jumping is cheap as well: the view colours only what it can in a few
// milliseconds before it moves and the rest when idle (set in
// textSizeIs), and this runs before it paints.
void LargePageTuning::colourOnlyNearTheView()
{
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
        if (MarkupLexer *lexer = MarkupLexer::of(m_editor))
            lexer->startAfreshAt(send(B::SCI_LINEFROMPOSITION, at));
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

bool LargePageTuning::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && m_large && watched == m_editor->viewport())
        colourOnlyNearTheView();
    return QObject::eventFilter(watched, event);
}

void LargePageTuning::attachLexer()
{
    if (send(B::SCI_GETLEXER) != B::SCLEX_CONTAINER)
        send(B::SCI_SETLEXER, B::SCLEX_CONTAINER);
}
