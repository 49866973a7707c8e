#pragma once

#include "core/flags.h"

class EditorDocument;
class UserPrompts;

// New, Open, Save, Save As, Close, Print and Exit on the one page.
// Not built yet: the commands do nothing until the file-commands work lands.
class FileCommands
{
public:
    FileCommands(EditorDocument &document, UserPrompts &prompts);

    void NewDocument();
    void OpenDocument();
    void SaveDocument();
    void SaveDocumentAs();
    void CloseDocument();
    void PrintDocument();
    // File > Exit: true when the program is to end.
    bool Exit();
    // The window frame's close request: true when the window may close.
    bool CanCloseWindow();

    // The page's saved flag (kTrue / kFalse).
    qint16 Saved = kFalse;

private:
    EditorDocument &m_document;
    UserPrompts &m_prompts;
};
