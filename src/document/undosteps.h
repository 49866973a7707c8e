#pragma once

#include <functional>
#include <vector>

class QsciScintillaBase;

// The undo steps the user sees over the component's own: a run of typing is
// one step on a long line as on a short one. The component joins only
// insertions that follow each other, and the display break that makes room
// in a full display line goes in at an earlier place; so from a run's first
// break on, each key is a component step of its own that carries a mark
// (an undo action of the container's) saying that it goes on from the step
// before. Undo takes steps back until one without the mark; what one Undo
// took, one Redo brings again. The marks live in the component's history, so
// they hold after any number of undos and redos.
class UndoSteps
{
public:
    explicit UndoSteps(QsciScintillaBase *editor)
        : m_editor(editor)
    { }

    // From the component's change notices, every one (only the notices of
    // changes to come arrive on a large page).
    void changed(int modificationType, int token);
    // The component's history emptied.
    void forget();
    // A typed key; fills is whether it fills its display line, so that a
    // break is made with it (then the key and the break are one step).
    void typing(bool fills, const std::function<void()> &type);
    // What ends a run besides another change or a move of the caret (a save:
    // the component starts a new step at its save point).
    void endRun() { m_runGoesOn = false; }
    void undo();
    void redo();

    // The token of the mark, and the notices it needs on a large page.
    static constexpr int kGoesOnToken = 0x51756c6c; // any value: the only container action
    static int noticesNeeded();

private:
    QsciScintillaBase *m_editor;
    // What each Undo since the last change took, in component steps, the
    // latest last: what the Redo of each brings back.
    std::vector<int> m_undone;
    bool m_typing = false;
    bool m_replaying = false;
    bool m_sawMark = false;
    bool m_runGoesOn = false;
    // From the run's first break on, its keys are steps of their own.
    bool m_runMarked = false;
    long m_runCaret = -1;
};
