#pragma once

#include <Qsci/qsciscintillabase.h>

// Sends a message pair around an edit, the second however the edit ends (it
// throws when memory runs out), so the editor is never left mid-group.
class EditorBracket
{
public:
    // The undo groups open now: each closes as it opened, or the component's
    // history takes everything after it as one step.
    static int &openUndoGroups()
    {
        static int depth = 0;
        return depth;
    }

    EditorBracket(QsciScintillaBase *editor, unsigned int open, long openValue, unsigned int close, long closeValue)
        : m_editor(editor)
        , m_close(close)
        , m_closeValue(closeValue)
    {
        m_editor->SendScintilla(open, openValue);
        if (open == QsciScintillaBase::SCI_BEGINUNDOACTION)
            ++openUndoGroups();
    }
    ~EditorBracket()
    {
        m_editor->SendScintilla(m_close, m_closeValue);
        if (m_close == QsciScintillaBase::SCI_ENDUNDOACTION) {
            Q_ASSERT(openUndoGroups() > 0);
            --openUndoGroups();
        }
    }
    EditorBracket(const EditorBracket &) = delete;
    EditorBracket &operator=(const EditorBracket &) = delete;

private:
    QsciScintillaBase *m_editor;
    unsigned int m_close;
    long m_closeValue;
};

// One undo step of everything done while it lives.
inline EditorBracket undoGroup(QsciScintillaBase *editor)
{
    return {editor, QsciScintillaBase::SCI_BEGINUNDOACTION, 0, QsciScintillaBase::SCI_ENDUNDOACTION, 0};
}
