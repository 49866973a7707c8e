#pragma once

#include "core/wizard/wizardanswers.h"
#include "wizard/frmwizard.h"
#include "wizard/frmwizard2.h"
#include "wizard/frmwizard3.h"
#include "wizard/stepholder.h"

#include <QPointer>

class EditorDocument;
class QWidget;
class UserPrompts;

// The three-step wizard that writes a personal home page into the editor.
// Holds each step window through its lifecycle; the steps' own handlers do
// the navigation through it.
class PageWizard
{
public:
    // The steps open centred over centreOver while it is on screen.
    PageWizard(EditorDocument &document, UserPrompts &prompts, QWidget *centreOver = nullptr);
    ~PageWizard();
    PageWizard(const PageWizard &) = delete;
    PageWizard &operator=(const PageWizard &) = delete;

    // Loads step 1 if needed and shows it; the other steps stay as they are.
    void ShowWizard();
    // The main window is ending: every step window goes with it.
    void closeAll();

    StepHolder<FrmWizard> &step1() { return m_step1; }
    StepHolder<FrmWizard2> &step2() { return m_step2; }
    StepHolder<FrmWizard3> &step3() { return m_step3; }

    // The fifteen answers as the controls hold them; a step that is not
    // loaded is loaded (hidden) first, so its answers read as initial values.
    WizardAnswers answers();

    EditorDocument &document() const { return m_document; }
    UserPrompts &prompts() const { return m_prompts; }

private:
    template<typename Window> Window *createStep(StepHolder<Window> &holder);

    EditorDocument &m_document;
    UserPrompts &m_prompts;
    QPointer<QWidget> m_centreOver;
    StepHolder<FrmWizard> m_step1;
    StepHolder<FrmWizard2> m_step2;
    StepHolder<FrmWizard3> m_step3;
};
