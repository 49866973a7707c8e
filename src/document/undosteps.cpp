/*
 * Groups the editor component's undo steps into the steps the user sees. typing() puts a mark in
 * the component's history ahead of a key that goes on from a marked run; undo() steps back for as
 * long as changed() reports that mark, then stores the count for redo(). This needs changed() to
 * run while SCI_UNDO is being carried out, since the flag is read right after it.
 */
#include "document/undosteps.h"

#include "document/undogroup.h"

#include <Qsci/qsciscintillabase.h>

#include <QScopedValueRollback>

using B = QsciScintillaBase;

int UndoSteps::noticesNeeded() { return B::SC_MOD_CONTAINER; }

void UndoSteps::changed(int modificationType, int token)
{
    if ((modificationType & B::SC_MOD_CONTAINER) && token == kGoesOnToken &&
        (modificationType & (B::SC_PERFORMED_UNDO | B::SC_PERFORMED_REDO)))
        m_sawMark = true;
    if (!(modificationType &
          (B::SC_MOD_INSERTTEXT | B::SC_MOD_DELETETEXT | B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE)))
        return;
    // Undo and redo change text outside typing() too, so they also end the run.
    if (!m_typing)
        m_runGoesOn = false;
    // A new change ends what could be redone, in the component as here.
    if (!m_replaying && !(modificationType & (B::SC_PERFORMED_UNDO | B::SC_PERFORMED_REDO)))
        m_undone.clear();
}

void UndoSteps::forget()
{
    m_undone.clear();
    m_runGoesOn = false;
}

void UndoSteps::typing(bool fills, const std::function<void()> &type)
{
    const long caret = m_editor->SendScintilla(B::SCI_GETCURRENTPOS);
    const bool goesOn = m_runGoesOn && caret == m_runCaret && m_editor->SendScintilla(B::SCI_GETANCHOR) == caret &&
                        m_editor->SendScintilla(B::SCI_GETSELECTIONS) == 1;
    // The first key of a run gets no mark, even when it fills the line: undo() would otherwise go
    // on into the step before the run.
    const bool marked = goesOn && (fills || m_runMarked);
    Q_ASSERT(!m_typing);
    [[maybe_unused]] const int groups = EditorBracket::openUndoGroups();
    {
        const QScopedValueRollback typing(m_typing, true);
        if (marked) {
            const EditorBracket group = undoGroup(m_editor);
            m_editor->SendScintilla(B::SCI_ADDUNDOACTION, kGoesOnToken, 0L);
            type();
        } else {
            type();
        }
    }
    Q_ASSERT(EditorBracket::openUndoGroups() == groups);
    // Once set, this lasts for the run: keys with fills false, true, false leave it false, true,
    // true.
    m_runMarked = goesOn ? m_runMarked || fills : fills;
    m_runGoesOn = true;
    m_runCaret = m_editor->SendScintilla(B::SCI_GETCURRENTPOS);
}

void UndoSteps::undo()
{
    m_runGoesOn = false;
    const QScopedValueRollback replaying(m_replaying, true);
    int steps = 0;
    // Back through the marked steps, and the step they go on from.
    while (m_editor->SendScintilla(B::SCI_CANUNDO)) {
        m_sawMark = false;
        m_editor->SendScintilla(B::SCI_UNDO);
        ++steps;
        if (!m_sawMark)
            break;
    }
    // A plain step followed by two marked ones stores 3, and the next redo() takes up to three
    // steps.
    if (steps > 0)
        m_undone.push_back(steps);
}

void UndoSteps::redo()
{
    m_runGoesOn = false;
    const QScopedValueRollback replaying(m_replaying, true);
    int steps = 1;
    if (!m_undone.empty()) {
        steps = m_undone.back();
        m_undone.pop_back();
    }
    for (int step = 0; step < steps && m_editor->SendScintilla(B::SCI_CANREDO); ++step)
        m_editor->SendScintilla(B::SCI_REDO);
}
