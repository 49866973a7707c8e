#include "shell/frmfind.h"

#include "core/layout/twips.h"
#include "document/screendpi.h"
#include "document/userprompts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <new>

namespace {

// Client area and control places, in twips.
constexpr QSize kClient(6780, 1980);
// Each rectangle is left, top, width, height. A twip is 1/1440 inch, so at 96 dpi 15 twips make a
// pixel and kFindButton lands at 270, 7 with a size of 82 by 32.
constexpr QRect kLabel2(60, 540, 1290, 255);
constexpr QRect kText1(1500, 105, 2115, 285);
constexpr QRect kLabel1(75, 135, 1320, 240);
constexpr QRect kText2(1485, 510, 2130, 285);
constexpr QRect kFindButton(4050, 105, 1230, 480);
constexpr QRect kFindNextButton(5415, 120, 1305, 480);
constexpr QRect kReplaceButton(4065, 600, 1215, 480);
constexpr QRect kReplaceAllButton(5430, 630, 1275, 480);
constexpr QRect kCommand5(5460, 1335, 1245, 480);
constexpr QRect kCheck1(90, 1260, 2040, 240);

QFont captionFont(double scale)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(Twips::layoutPointSize(9.75, scale));
    font.setBold(true);
    return font;
}

QFont textBoxFont(double scale)
{
    // Asked for by name; the font system puts its nearest sans face in its place.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(Twips::layoutPointSize(9.75, scale));
    return font;
}

} // namespace

FrmFind::FrmFind(Search::State &state, Search::Editor &editor, UserPrompts &prompts)
    : QDialog(nullptr,
              // A tool window stays out of the task bar; the hints ask the window
              // manager for the usual frame buttons as well.
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_state(state)
    , m_editor(editor)
    , m_prompts(prompts)
{
    using namespace Search;
    setObjectName(QStringLiteral("FrmFind"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Texts::title());

    // Grown with the application font as far as the screen holds it.
    const double scale = Twips::layoutScale(this, kClient);
    const double dpi = Twips::dpiOf(this) * scale;
    setFont(Twips::layoutFont(scale));
    auto place = [dpi](QWidget *widget, const char *name, QRect twips, const QFont &font) {
        widget->setObjectName(QString::fromLatin1(name));
        widget->setGeometry(Twips::toPixels(twips, dpi));
        widget->setFont(font);
    };
    const QFont captions = captionFont(scale);
    const QFont textBoxes = textBoxFont(scale);

    // Created in tab order, so the focus chain follows it.
    m_label2 = new QLabel(Texts::replaceWith(), this);
    place(m_label2, "Label2", kLabel2, captions);
    m_text1 = new QLineEdit(this);
    place(m_text1, "Text1", kText1, textBoxes);
    m_text1->setAccessibleName(Texts::findWhat());
    m_label1 = new QLabel(Texts::findWhat(), this);
    place(m_label1, "Label1", kLabel1, captions);
    m_text2 = new QLineEdit(this);
    place(m_text2, "Text2", kText2, textBoxes);
    m_text2->setAccessibleName(Texts::replaceWith());
    m_findButton = new QPushButton(Texts::find(), this);
    place(m_findButton, "FindButton", kFindButton, captions);
    m_findNextButton = new QPushButton(Texts::findAgain(), this);
    place(m_findNextButton, "FindNextButton", kFindNextButton, captions);
    m_replaceButton = new QPushButton(Texts::replace(), this);
    place(m_replaceButton, "ReplaceButton", kReplaceButton, captions);
    m_replaceAllButton = new QPushButton(Texts::replaceAll(), this);
    place(m_replaceAllButton, "ReplaceAllButton", kReplaceAllButton, captions);
    m_command5 = new QPushButton(Texts::cancel(), this);
    place(m_command5, "Command5", kCommand5, captions);
    m_check1 = new QCheckBox(Texts::caseSensitive(), this);
    place(m_check1, "Check1", kCheck1, captions);

    for (QLabel *label : {m_label1, m_label2})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label1->setBuddy(m_text1);
    m_label2->setBuddy(m_text2);
    for (QPushButton *button : {m_findButton, m_findNextButton, m_replaceButton, m_replaceAllButton, m_command5})
        button->setAccessibleName(button->text());
    m_check1->setAccessibleName(m_check1->text());

    setTabOrder(m_text1, m_text2);
    setTabOrder(m_text2, m_findButton);
    setTabOrder(m_findButton, m_findNextButton);
    setTabOrder(m_findNextButton, m_replaceButton);
    setTabOrder(m_replaceButton, m_replaceAllButton);
    setTabOrder(m_replaceAllButton, m_command5);
    setTabOrder(m_command5, m_check1);

    m_findButton->setDefault(true);
    m_replaceButton->setEnabled(false);
    m_replaceAllButton->setEnabled(false);

    connect(m_findButton, &QPushButton::clicked, this, &FrmFind::FindButton_Click);
    connect(m_findNextButton, &QPushButton::clicked, this, &FrmFind::FindNextButton_Click);
    connect(m_replaceButton, &QPushButton::clicked, this, &FrmFind::ReplaceButton_Click);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &FrmFind::ReplaceAllButton_Click);
    connect(m_command5, &QPushButton::clicked, this, &FrmFind::Command5_Click);

    resize(Twips::toPixels(kClient, dpi));
    m_text1->setFocus(Qt::OtherFocusReason);
}

FrmFind::~FrmFind() = default;

FindReplace::DialogFactory FrmFind::creator(UserPrompts &prompts)
{
    // The lambda keeps a reference to prompts, so prompts must outlive the factory as well as the
    // dialogs it makes. The dialog is returned without a parent and not yet shown.
    return [&prompts](Search::State &state, Search::Editor &editor) -> QWidget * {
        auto *dialog = new FrmFind(state, editor, prompts);
        dialog->centreOnScreen();
        return dialog;
    };
}

void FrmFind::centreOnScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // On a screen smaller than the dialog its top left stays in view.
    const QPoint centred = area.center() - QPoint(width() / 2, height() / 2);
    // On an available area of 1920 by 1040 at 0, 0 a dialog of 452 by 132 goes to 733, 453. On an
    // area 400 wide, x would be 199 - 226 = -27, and the maximum raises it to 0.
    move(std::max(centred.x(), area.left()), std::max(centred.y(), area.top()));
}

Search::Press FrmFind::press() const
{
    // The texts go out exactly as typed, without trimming; what an empty one means is left to the
    // Search functions.
    return {m_text1->text(), m_text2->text(), m_check1->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive};
}

void FrmFind::guarded(void (*button)(Search::State &, Search::Editor &, Search::Dialog &, const Search::Press &))
{
    // Each press is a command of its own: running out of memory ends it, not the program.
    try {
        // press() is evaluated inside the try, so running out of memory while reading the fields
        // is caught too. Exceptions other than bad_alloc pass through.
        button(m_state, m_editor, *this, press());
    } catch (const std::bad_alloc &) {
        m_editor.outOfMemory();
    }
}

void FrmFind::FindButton_Click() { guarded(&Search::FindButton_Click); }

void FrmFind::FindNextButton_Click() { guarded(&Search::FindNextButton_Click); }

void FrmFind::ReplaceButton_Click() { guarded(&Search::ReplaceButton_Click); }

void FrmFind::ReplaceAllButton_Click() { guarded(&Search::ReplaceAllButton_Click); }

// Hiding keeps the object, so the typed texts and the check box are still there when it is shown
// again.
void FrmFind::Command5_Click() { hide(); }

// QDialog::reject is not called, so Esc emits neither rejected() nor finished(); it runs through
// the button's clicked signal to Command5_Click.
void FrmFind::reject() { m_command5->click(); }

// QDialog's own handler would call reject(), which here means Cancel. Accepting the event directly
// avoids that, and WA_DeleteOnClose then destroys the dialog.
void FrmFind::closeEvent(QCloseEvent *event) { event->accept(); }

void FrmFind::setVisible(bool visible)
{
    // Only when it goes away under the user's hands: a dialog hidden while
    // another window is active takes nothing from it.
    const bool handBack = !visible && isVisible() && isActiveWindow() && !m_mainWindowActivated;
    QDialog::setVisible(visible);
    if (handBack)
        m_editor.activateMainWindow();
}

void FrmFind::showMessage(const QString &text)
{
    // The box comes up over this dialog, the window it was asked from, so the
    // main window stays behind both.
    m_prompts.showMessage(text);
    // The dialog stays shown and keeps the focus, also should the box have
    // belonged to another window.
    if (isVisible()) {
        raise();
        activateWindow();
    }
}

void FrmFind::setReplaceButtonsEnabled(bool enabled)
{
    m_replaceButton->setEnabled(enabled);
    m_replaceAllButton->setEnabled(enabled);
}

void FrmFind::hideDialog()
{
    // The search has just activated the main window itself.
    m_mainWindowActivated = true;
    hide();
    m_mainWindowActivated = false;
}
