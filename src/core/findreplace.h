#pragma once

#include <functional>

class EditorDocument;
class UserPrompts;

// The "Search & Replace" dialog's owner: keeps SearchPos across the dialog's
// lifetime and creates the dialog on demand.
// Not built yet: ShowFind does nothing until the find work lands.
class FindReplace
{
public:
    FindReplace(EditorDocument &document, UserPrompts &prompts, std::function<void()> activateMainWindow);
    ~FindReplace();

    void ShowFind();
    // The main window is ending: the dialog goes with it.
    void closeDialog();

private:
    EditorDocument &m_document;
    UserPrompts &m_prompts;
    std::function<void()> m_activateMainWindow;
};
