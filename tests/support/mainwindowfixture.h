#pragma once

#include "document/usersettings.h"
#include "shell/frmcode.h"
#include "support/scriptedprompts.h"

#include <QTest>

#include <memory>

// The main window with scripted answers to its prompts, made afresh for each
// test function. A shell test class derives from it after QObject, calls
// makeMainWindow() in its init (and sets any hooks on the window before
// loadMainWindow()) and dropMainWindow() in its cleanup.
class MainWindowFixture
{
protected:
    void makeMainWindow(UserSettings settings = {})
    {
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_window = std::make_unique<FrmCode>(*m_prompts, std::move(settings));
    }
    // Form_Load, as at start-up: the file panel's start state and the start-up page.
    void loadMainWindow() { m_window->Form_Load(); }
    // Shown and active, as the user meets it; false when it never became active.
    bool showMainWindowActive()
    {
        m_window->show();
        m_window->activateWindow();
        return QTest::qWaitForWindowActive(m_window.get());
    }
    // The window goes before the prompts it asks through.
    void dropMainWindow()
    {
        m_window.reset();
        m_prompts.reset();
    }

    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<FrmCode> m_window;
};
