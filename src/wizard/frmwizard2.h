/*
 * Declares the second wizard window, reached from step 1 and leading to step 3, with its answers
 * held in the widgets until they are read.
 */
#pragma once

#include "wizard/wizardstep.h"

class PageWizard;
class PictureButton;
class QLineEdit;
struct WizardAnswers;

// Step 2: age and home town.
class FrmWizard2 : public WizardStep
{
    Q_OBJECT

public:
    explicit FrmWizard2(PageWizard &wizard);

    // The three button handlers act on the steps through PageWizard and never on another window
    // directly.
    void CmdBack_Click();
    void CmdNext_Click();
    void CmdCancel_Click();

    // Can be called while the window is hidden, as it is when step 3 finishes.
    void readAnswers(WizardAnswers &answers) const;

    QLineEdit *TxtAge() const { return m_txtAge; }
    QLineEdit *TxtCity() const { return m_txtCity; }
    QLineEdit *TxtPro() const { return m_txtPro; }
    QLineEdit *TxtCountry() const { return m_txtCountry; }
    PictureButton *CmdBack() const { return m_cmdBack; }
    PictureButton *CmdCancel() const { return m_cmdCancel; }
    PictureButton *CmdNext() const { return m_cmdNext; }

private:
    // Not owned, and used by every button handler, so it must outlive the window.
    PageWizard &m_wizard;
    QLineEdit *m_txtAge;
    QLineEdit *m_txtCity;
    QLineEdit *m_txtPro;
    QLineEdit *m_txtCountry;
    PictureButton *m_cmdBack;
    PictureButton *m_cmdCancel;
    PictureButton *m_cmdNext;
};
