/*
 * Builds the wizard's first window, with two editable colour lists and three text boxes, and
 * copies what they hold into a WizardAnswers. The constructor creates the controls with their
 * initial texts; StepHolder then runs Form_Load, which fills the colour lists. The button handlers
 * move between the windows through the step holders in PageWizard, so a step that is merely hidden
 * keeps its controls and their text.
 */
#include "wizard/frmwizard.h"

#include "core/wizard/wizardanswers.h"
#include "core/wizard/wizardtexts.h"
#include "wizard/pagewizard.h"
#include "wizard/picturebutton.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// Left edge of the answer column in twips. The prompts also get it as their right limit, so one
// that starts at 240 may grow to 5520 - 90 - 240 = 5190 twips before it wraps.
constexpr int kFieldLeft = 5520;

// An editable colour list whose text is exactly what the user typed or
// picked: no completion (it would turn a typed "white" into "White") and
// nothing added to the list on Enter.
QComboBox *newColourBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    // The list has no entries yet, so this text stands in the edit field alone.
    box->setEditText(WizardTexts::noColour());
    return box;
}

} // namespace

FrmWizard::FrmWizard(PageWizard &wizard)
    : WizardStep(WizardTexts::captionStep1())
    , m_wizard(wizard)
{
    setObjectName(QStringLiteral("FrmWizard"));
    // Controls without a font of their own inherit this one; here those are the two colour lists.
    setFont(wizardFont(QStringLiteral("Arial Rounded MT Bold"), 8.25, true));
    const QFont promptFont = wizardFont(QStringLiteral("Arial"), 8.25, true);
    const QFont textFont = wizardFont(QStringLiteral("MS Sans Serif"), 8.25, false);

    auto *label1 = new QLabel(WizardTexts::headline(), this);
    label1->setObjectName(QStringLiteral("Label1"));
    QFont headline = wizardFont(QStringLiteral("Arial Black"), 14.25, false);
    // wizardFont ends with setBold, which sets the weight to normal or bold, so the heavier weight
    // has to be set after it.
    headline.setWeight(QFont::Black);
    label1->setFont(headline);
    place(label1, QRect(240, 120, 10815, 495));
    // The limit is the label's own right edge. fitLabel keeps a gap before the limit, so the
    // headline cannot widen; a text too long for it wraps instead.
    fitLabel(label1, 240 + 10815);

    m_cboBkColour = newColourBox(this);
    m_cboBkColour->setObjectName(QStringLiteral("CboBkColour"));
    place(m_cboBkColour, QRect(kFieldLeft, 960, 3135, 300));
    m_cboLinkColour = newColourBox(this);
    m_cboLinkColour->setObjectName(QStringLiteral("CboLinkColour"));
    place(m_cboLinkColour, QRect(kFieldLeft, 1800, 3135, 300));

    m_txtBkImg = addTextBox(WizardTexts::noAddress(), QRect(kFieldLeft, 2640, 5655, 285));
    m_txtBkImg->setObjectName(QStringLiteral("TxtBkImg"));
    m_txtName = addTextBox(QString(), QRect(kFieldLeft, 3480, 5655, 285));
    m_txtName->setObjectName(QStringLiteral("TxtName"));
    m_txtPic = addTextBox(WizardTexts::noAddress(), QRect(kFieldLeft, 4440, 5655, 285));
    m_txtPic->setObjectName(QStringLiteral("TxtPic"));
    for (QLineEdit *box : {m_txtBkImg, m_txtName, m_txtPic})
        box->setFont(textFont);

    // The prompts come after the controls because addPrompt needs an existing control to label.
    addPrompt(WizardTexts::promptBkColour(), promptFont, QRect(240, 960, 3735, 255), m_cboBkColour, kFieldLeft)
        ->setObjectName(QStringLiteral("Label2"));
    addPrompt(WizardTexts::promptLinkColour(), promptFont, QRect(240, 1800, 4335, 255), m_cboLinkColour, kFieldLeft)
        ->setObjectName(QStringLiteral("Label8"));
    // This prompt is meant to run over two lines.
    addPrompt(WizardTexts::promptBkImg(), wizardFont(QStringLiteral("MS Sans Serif"), 8.25, true),
              QRect(240, 2520, 5055, 495), m_txtBkImg, kFieldLeft, true)
        ->setObjectName(QStringLiteral("Label7"));
    addPrompt(WizardTexts::promptName(), promptFont, QRect(240, 3480, 5055, 255), m_txtName, kFieldLeft)
        ->setObjectName(QStringLiteral("Label6"));
    addPrompt(WizardTexts::promptPic(), promptFont, QRect(240, 4440, 5055, 255), m_txtPic, kFieldLeft)
        ->setObjectName(QStringLiteral("Label5"));

    m_cmdCancel = addButton(QStringLiteral(":/icons/cancel.svg"), WizardTexts::cancel(), 7920);
    m_cmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    m_command2 = addButton(QStringLiteral(":/icons/next.svg"), WizardTexts::next(), 9600);
    m_command2->setObjectName(QStringLiteral("Command2"));
    setDefaultButton(m_command2);
    connect(m_cmdCancel, &QPushButton::clicked, this, &FrmWizard::CmdCancel_Click);
    connect(m_command2, &QPushButton::clicked, this, &FrmWizard::Command2_Click);

    QWidget *order[] = {m_cboBkColour, m_cboLinkColour, m_txtBkImg, m_txtName, m_txtPic, m_cmdCancel, m_command2};
    // Each call puts the second control right after the first, so the chain has to be built from
    // front to back.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_cboBkColour->setFocus();
}

void FrmWizard::Form_Load()
{
    // Adding to a list must not change the text the user sees in it.
    for (QComboBox *list : {m_cboBkColour, m_cboLinkColour}) {
        const QString text = list->currentText();
        list->addItems(WizardTexts::colourNames());
        // The first entries added to an empty list make entry 0 current and overwrite the edit
        // text. Setting the index to -1 undoes the selection but clears the text, so the saved
        // text goes back last.
        list->setCurrentIndex(-1);
        list->setEditText(text);
    }
}

// load() keeps a step 2 that is already there, with its answers. Step 1 is hidden, not unloaded,
// because Back returns to it and PageWizard::answers() reads it at the end.
void FrmWizard::Command2_Click()
{
    m_wizard.step2().load();
    m_wizard.step2().show();
    m_wizard.step1().hide();
}

void FrmWizard::CmdCancel_Click() { m_wizard.step1().unload(); }

void FrmWizard::readAnswers(WizardAnswers &answers) const
{
    // For an editable list this is the text in the edit field, so a typed colour that is not in
    // the list comes through as well. An untouched field yields its initial text.
    answers.CboBkColour = m_cboBkColour->currentText();
    answers.CboLinkColour = m_cboLinkColour->currentText();
    answers.TxtBkImg = m_txtBkImg->text();
    answers.TxtName = m_txtName->text();
    answers.TxtPic = m_txtPic->text();
}
