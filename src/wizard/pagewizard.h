#pragma once

class EditorDocument;
class UserPrompts;

// The three-step wizard that writes a personal home page into the editor.
// Not built yet: ShowWizard does nothing until the wizard work lands.
class PageWizard
{
public:
    PageWizard(EditorDocument &document, UserPrompts &prompts);
    ~PageWizard();

    void ShowWizard();
    // The main window is ending: every step window goes with it.
    void closeAll();

private:
    EditorDocument &m_document;
    UserPrompts &m_prompts;
};
