/*
 * Declares the first wizard window, which PageWizard creates on demand and queries through
 * readAnswers once the user finishes.
 */
#pragma once

#include "wizard/wizardstep.h"

class PageWizard;
class PictureButton;
class QComboBox;
class QLineEdit;
struct WizardAnswers;

// Step 1: colours, background image, name and picture.
class FrmWizard : public WizardStep
{
    Q_OBJECT

public:
    explicit FrmWizard(PageWizard &wizard);

    void Form_Load() override;
    void Command2_Click();
    void CmdCancel_Click();

    // Writes only this step's five members, so one WizardAnswers can be passed through all three
    // steps in turn.
    void readAnswers(WizardAnswers &answers) const;

    // This and the accessors below hand out the live widgets, usable only as long as the window
    // exists.
    QComboBox *CboBkColour() const { return m_cboBkColour; }
    QComboBox *CboLinkColour() const { return m_cboLinkColour; }
    QLineEdit *TxtBkImg() const { return m_txtBkImg; }
    QLineEdit *TxtName() const { return m_txtName; }
    QLineEdit *TxtPic() const { return m_txtPic; }
    PictureButton *CmdCancel() const { return m_cmdCancel; }
    PictureButton *Command2() const { return m_command2; }

private:
    // Not owned; PageWizard closes its steps in its destructor, so the reference holds for the
    // window's life.
    PageWizard &m_wizard;
    QComboBox *m_cboBkColour;
    QComboBox *m_cboLinkColour;
    QLineEdit *m_txtBkImg;
    QLineEdit *m_txtName;
    QLineEdit *m_txtPic;
    PictureButton *m_cmdCancel;
    PictureButton *m_command2;
};
