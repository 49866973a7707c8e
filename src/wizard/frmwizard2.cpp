/*
 * Builds the wizard's second window, four one-line answers about the user, and copies them into a
 * WizardAnswers. It stands between the other two steps: Back and Next hide it and show its
 * neighbour through the holders in PageWizard, so its text survives while the user moves about.
 * Form_Load is not needed here, since the constructor gives the text boxes all they start with.
 */
#include "wizard/frmwizard2.h"

#include "core/wizard/wizardanswers.h"
#include "core/wizard/wizardtexts.h"
#include "wizard/pagewizard.h"
#include "wizard/picturebutton.h"

#include <QLabel>
#include <QLineEdit>

namespace {
// Left edge of the text boxes in twips and right limit of the prompts. A prompt at 600 may grow
// from 4095 to 5040 - 90 - 600 = 4350 twips before it wraps.
constexpr int kFieldLeft = 5040;
}

FrmWizard2::FrmWizard2(PageWizard &wizard)
    : WizardStep(WizardTexts::captionStep2())
    , m_wizard(wizard)
{
    setObjectName(QStringLiteral("FrmWizard2"));
    const QFont promptFont = wizardFont(QStringLiteral("Arial"), 8.25, true);

    m_txtAge = addTextBox(QString(), QRect(kFieldLeft, 720, 4455, 285));
    m_txtAge->setObjectName(QStringLiteral("TxtAge"));
    m_txtCity = addTextBox(QString(), QRect(kFieldLeft, 1800, 4455, 285));
    m_txtCity->setObjectName(QStringLiteral("TxtCity"));
    m_txtPro = addTextBox(QString(), QRect(kFieldLeft, 3000, 4455, 285));
    m_txtPro->setObjectName(QStringLiteral("TxtPro"));
    m_txtCountry = addTextBox(QString(), QRect(kFieldLeft, 4200, 4455, 285));
    m_txtCountry->setObjectName(QStringLiteral("TxtCountry"));

    addPrompt(WizardTexts::promptAge(), promptFont, QRect(600, 720, 4095, 255), m_txtAge, kFieldLeft)
        ->setObjectName(QStringLiteral("Label1"));
    addPrompt(WizardTexts::promptCity(), promptFont, QRect(600, 1800, 4095, 255), m_txtCity, kFieldLeft)
        ->setObjectName(QStringLiteral("Label4"));
    addPrompt(WizardTexts::promptPro(), promptFont, QRect(600, 3000, 4095, 255), m_txtPro, kFieldLeft)
        ->setObjectName(QStringLiteral("Label2"));
    addPrompt(WizardTexts::promptCountry(), promptFont, QRect(600, 4320, 4095, 255), m_txtCountry, kFieldLeft)
        ->setObjectName(QStringLiteral("Label3"));

    m_cmdBack = addButton(QStringLiteral(":/icons/back.svg"), WizardTexts::back(), 6360);
    m_cmdBack->setObjectName(QStringLiteral("CmdBack"));
    m_cmdCancel = addButton(QStringLiteral(":/icons/cancel.svg"), WizardTexts::cancel(), 8040);
    m_cmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    m_cmdNext = addButton(QStringLiteral(":/icons/next.svg"), WizardTexts::next(), 9600);
    m_cmdNext->setObjectName(QStringLiteral("CmdNext"));
    // Enter in one of the text boxes reaches WizardStep::keyPressEvent, which then clicks this
    // button.
    setDefaultButton(m_cmdNext);
    connect(m_cmdBack, &QPushButton::clicked, this, &FrmWizard2::CmdBack_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &FrmWizard2::CmdCancel_Click);
    connect(m_cmdNext, &QPushButton::clicked, this, &FrmWizard2::CmdNext_Click);

    // After the answers, Tab follows the buttons from left to right.
    QWidget *order[] = {m_txtAge, m_txtCity, m_txtPro, m_txtCountry, m_cmdBack, m_cmdCancel, m_cmdNext};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_txtAge->setFocus();
}

// Hiding keeps the answers for the next visit. show() loads step 1 with initial values if it has
// been unloaded in the meantime.
void FrmWizard2::CmdBack_Click()
{
    m_wizard.step2().hide();
    m_wizard.step1().show();
}

// The next step is on screen before this one goes. A step 3 loaded earlier is shown again with
// what was typed there.
void FrmWizard2::CmdNext_Click()
{
    m_wizard.step3().load();
    m_wizard.step3().show();
    m_wizard.step2().hide();
}

void FrmWizard2::CmdCancel_Click()
{
    m_wizard.step1().unload();
    // This unloads the window whose handler is running. That works because unload() only hides it
    // and leaves the deletion to deleteLater().
    m_wizard.step2().unload();
}

// Fills the four step 2 members and leaves the rest alone, as PageWizard::answers() passes one
// object through all three steps.
void FrmWizard2::readAnswers(WizardAnswers &answers) const
{
    answers.TxtAge = m_txtAge->text();
    answers.TxtCity = m_txtCity->text();
    answers.TxtPro = m_txtPro->text();
    answers.TxtCountry = m_txtCountry->text();
}
