/*
 * Builds the wizard's last window, with a multi-line box for hobbies, four links and an e-mail
 * address, and finishes the wizard. Finishing gathers the answers of all three steps through
 * PageWizard, turns them into a page with PageGenerator and puts that into the editor document.
 * The windows are unloaded only after that, since their controls are the sole store of the
 * answers.
 */
#include "wizard/frmwizard3.h"

#include "core/wizard/pagegenerator.h"
#include "core/wizard/wizardanswers.h"
#include "core/wizard/wizardtexts.h"
#include "document/editordocument.h"
#include "document/userprompts.h"
#include "wizard/pagewizard.h"
#include "wizard/picturebutton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// Left edge of the answer column in twips and right limit of the prompts, which start at 720 and
// may grow to 5640 - 90 - 720 = 4830.
constexpr int kFieldLeft = 5640;
}

FrmWizard3::FrmWizard3(PageWizard &wizard)
    : WizardStep(WizardTexts::captionStep3())
    , m_wizard(wizard)
{
    setObjectName(QStringLiteral("FrmWizard3"));
    const QFont promptFont = wizardFont(QStringLiteral("Arial"), 8.25, true);

    m_txtHobbies = new QPlainTextEdit(this);
    m_txtHobbies->setObjectName(QStringLiteral("TxtHobbies"));
    m_txtHobbies->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The box wraps its lines at its own width by default, so no sideways scrolling is needed.
    m_txtHobbies->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Enter makes a new line here, Tab moves on to the next answer.
    m_txtHobbies->setTabChangesFocus(true);
    place(m_txtHobbies, QRect(kFieldLeft, 240, 5295, 1725));

    const int linkTops[] = {2640, 3120, 3600, 4080};
    for (int i = 0; i < 4; ++i) {
        m_txtLinks[i] = addTextBox(WizardTexts::noAddress(), QRect(kFieldLeft, linkTops[i], 5295, 285));
        m_txtLinks[i]->setObjectName(QStringLiteral("TxtLink%1").arg(i + 1));
    }
    m_txtEmail = addTextBox(QString(), QRect(kFieldLeft, 4680, 4095, 285));
    m_txtEmail->setObjectName(QStringLiteral("TxtEmail"));

    addPrompt(WizardTexts::promptHobbies(), promptFont, QRect(720, 240, 4455, 255), m_txtHobbies, kFieldLeft)
        ->setObjectName(QStringLiteral("Label1"));
    addPrompt(WizardTexts::promptLinks(), promptFont, QRect(720, 2640, 4455, 255), m_txtLinks[0], kFieldLeft)
        ->setObjectName(QStringLiteral("Label4"));
    // The one prompt labels the first link box and names it for assistive tools. The other three
    // have no label of their own, so they get a name with their number, 2 to 4.
    for (int i = 1; i < 4; ++i)
        m_txtLinks[i]->setAccessibleName(QString(WizardTexts::accessibleLink()).arg(i + 1));
    addPrompt(WizardTexts::promptEmail(), promptFont, QRect(720, 4680, 4455, 255), m_txtEmail, kFieldLeft)
        ->setObjectName(QStringLiteral("Label3"));

    m_cmdBack = addButton(QStringLiteral(":/icons/back.svg"), WizardTexts::back(), 6240);
    m_cmdBack->setObjectName(QStringLiteral("CmdBack"));
    m_cmdCancel = addButton(QStringLiteral(":/icons/cancel.svg"), WizardTexts::cancel(), 7920);
    m_cmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    m_cmdFinished = addButton(QStringLiteral(":/icons/finished.svg"), WizardTexts::finished(), 9600);
    m_cmdFinished->setObjectName(QStringLiteral("CmdFinished"));
    // No default button is set in this step, so Enter in a link or the e-mail box does not finish
    // the wizard.
    connect(m_cmdBack, &QPushButton::clicked, this, &FrmWizard3::CmdBack_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &FrmWizard3::CmdCancel_Click);
    connect(m_cmdFinished, &QPushButton::clicked, this, &FrmWizard3::cmdfinished_click);

    QWidget *order[] = {m_txtHobbies, m_txtLinks[0], m_txtLinks[1], m_txtLinks[2], m_txtLinks[3],
                        m_txtEmail,   m_cmdBack,     m_cmdCancel,   m_cmdFinished};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_txtHobbies->setFocus();
}

void FrmWizard3::CmdBack_Click()
{
    m_wizard.step3().hide();
    m_wizard.step2().show();
}

// unload() does nothing for a step that is not loaded, so the three calls need no checks.
void FrmWizard3::CmdCancel_Click()
{
    m_wizard.step1().unload();
    m_wizard.step2().unload();
    m_wizard.step3().unload();
}

void FrmWizard3::cmdfinished_click()
{
    // The page replaces the editor text as one edit, so Undo brings the old text back.
    m_wizard.document().SetDocumentText(PageGenerator::buildPage(m_wizard.answers()));
    // After step 3 is unloaded this window is due for deletion. The local reference lets the last
    // calls reach the wizard without reading a member of this window.
    PageWizard &wizard = m_wizard;
    wizard.step1().unload();
    wizard.step2().unload();
    wizard.step3().unload();
    wizard.prompts().showMessage(WizardTexts::savedMessage());
}

// Texts pass on unchanged except for the line breaks: "a", LF, "b" becomes four characters. A link
// box left alone yields its initial text, not an empty string.
void FrmWizard3::readAnswers(WizardAnswers &answers) const
{
    // The page's line breaks are CR LF, the box's are LF.
    answers.TxtHobbies = m_txtHobbies->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    answers.TxtLink1 = m_txtLinks[0]->text();
    answers.TxtLink2 = m_txtLinks[1]->text();
    answers.TxtLink3 = m_txtLinks[2]->text();
    answers.TxtLink4 = m_txtLinks[3]->text();
    answers.TxtEmail = m_txtEmail->text();
}
