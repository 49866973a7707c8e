/*
 * Declares the last wizard window, the one step that writes to the document, which it reaches
 * through PageWizard along with the other steps and the prompts.
 */
#pragma once

#include "wizard/wizardstep.h"

class PageWizard;
class PictureButton;
class QLineEdit;
class QPlainTextEdit;
struct WizardAnswers;

// Step 3: hobbies, favourite links and e-mail address; Finished writes the page.
class FrmWizard3 : public WizardStep
{
    Q_OBJECT

public:
    explicit FrmWizard3(PageWizard &wizard);

    void CmdBack_Click();
    void CmdCancel_Click();
    // Replaces the editor's text, unloads all three steps and then reports to the user, in that
    // order.
    void cmdfinished_click();

    // Writes only this step's six members; the hobbies get CR LF line breaks, the one-line answers
    // are copied as they are.
    void readAnswers(WizardAnswers &answers) const;

    QPlainTextEdit *TxtHobbies() const { return m_txtHobbies; }
    // The link accessors count from 1 and the array from 0, so TxtLink1 is element 0.
    QLineEdit *TxtLink1() const { return m_txtLinks[0]; }
    QLineEdit *TxtLink2() const { return m_txtLinks[1]; }
    QLineEdit *TxtLink3() const { return m_txtLinks[2]; }
    QLineEdit *TxtLink4() const { return m_txtLinks[3]; }
    QLineEdit *TxtEmail() const { return m_txtEmail; }
    PictureButton *CmdBack() const { return m_cmdBack; }
    PictureButton *CmdCancel() const { return m_cmdCancel; }
    PictureButton *CmdFinished() const { return m_cmdFinished; }

private:
    // Not owned; it outlives the window, which the Finished handler depends on after unloading.
    PageWizard &m_wizard;
    QPlainTextEdit *m_txtHobbies;
    // Filled by the constructor in screen order, top to bottom, which is also the order of
    // TxtLink1 to TxtLink4 in the answers.
    QLineEdit *m_txtLinks[4];
    QLineEdit *m_txtEmail;
    PictureButton *m_cmdBack;
    PictureButton *m_cmdCancel;
    PictureButton *m_cmdFinished;
};
