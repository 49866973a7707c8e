/*
 * Holds what the wizard windows share: size, fonts, placing of controls, the default button and
 * the close box. Positions come in as twips and turn into pixels through m_dpi, which already
 * contains the layout scale, while wizardFont applies the same scale to point sizes, so text and
 * places grow together. Prompts are placed first and then fitted to their text.
 */
#include "wizard/wizardstep.h"

#include "core/layout/twips.h"
#include "document/screendpi.h"
#include "wizard/picturebutton.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
// With the height below, the buttons end at 5160 + 855 = 6015 twips, just inside the client height
// of 6060.
constexpr int kButtonTopTwips = 5160;
constexpr QSize kButtonTwips{1695, 855};
// The gap kept between a prompt that grew and the control it labels.
constexpr int kLabelGapTwips = 90;
} // namespace

double WizardStep::layoutScale() { return Twips::layoutScale(nullptr, kClientTwips); }

QFont wizardFont(const QString &family, qreal pointSize, bool bold)
{
    QFont font(family);
    font.setPointSizeF(Twips::layoutPointSize(pointSize, WizardStep::layoutScale()));
    font.setBold(bold);
    return font;
}

// m_dpi is set once, so a window keeps its scale for life. At a value of 96, 11400 by 6060 twips
// give 760 by 404 pixels. CustomizeWindowHint drops the default title bar buttons, which leaves
// the title and the close box.
WizardStep::WizardStep(const QString &caption, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_dpi(Twips::dpiOf(nullptr) * layoutScale())
{
    setWindowTitle(caption);
    setFont(Twips::layoutFont(layoutScale()));
    setFixedSize(Twips::toPixels(kClientTwips, m_dpi));
}

int WizardStep::toPixels(double twips) const { return Twips::toPixels(twips, m_dpi); }

void WizardStep::place(QWidget *widget, const QRect &twips) { widget->setGeometry(Twips::toPixels(twips, m_dpi)); }

PictureButton *WizardStep::addButton(const QString &iconPath, const QString &text, int leftTwips)
{
    auto *button = new PictureButton(QIcon(iconPath), text, this);
    button->setFont(wizardFont(QStringLiteral("Arial Black"), 8.25, true));
    place(button, QRect(QPoint(leftTwips, kButtonTopTwips), kButtonTwips));
    return button;
}

// At most one button is the default: the former one loses the mark first. Null leaves the window
// without one.
void WizardStep::setDefaultButton(PictureButton *button)
{
    if (m_defaultButton)
        m_defaultButton->setDefault(false);
    m_defaultButton = button;
    if (button)
        button->setDefault(true);
}

// The buddy must not be null. Font and place have to be set before fitLabel, which measures with
// the one and starts from the other.
QLabel *WizardStep::addPrompt(const QString &text, const QFont &font, const QRect &twips, QWidget *buddy,
                              int rightLimitTwips, bool wordWrap)
{
    auto *label = new QLabel(text, this);
    label->setWordWrap(wordWrap);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    place(label, twips);
    fitLabel(label, rightLimitTwips);
    return label;
}

QLineEdit *WizardStep::addTextBox(const QString &initialText, const QRect &twips)
{
    auto *box = new QLineEdit(initialText, this);
    place(box, twips);
    return box;
}

// Example at 96 dpi: a prompt at 240, 3735 wide, with limit 5520 starts at pixel 16, is 249 wide
// and has room for 362 - 16 = 346. A text of 300 pixels widens it to 300; one of 400 widens it to
// 346 and wraps.
void WizardStep::fitLabel(QLabel *label, int rightLimitTwips)
{
    const QFontMetrics metrics(label->font());
    QRect place = label->geometry();
    const int room = toPixels(rightLimitTwips - kLabelGapTwips) - place.left();
    if (!label->wordWrap()) {
        const int needed = metrics.horizontalAdvance(label->text()) + 2 * label->margin() + 1;
        // The label never gets narrower, even where the room is less than its present width.
        if (needed > place.width())
            place.setWidth(qMin(needed, qMax(room, place.width())));
        if (needed > place.width())
            label->setWordWrap(true);
    }
    if (label->wordWrap()) {
        // Only the height grows here; controls further down are not moved.
        const int height = label->heightForWidth(place.width());
        if (height > place.height())
            place.setHeight(height);
    }
    label->setGeometry(place);
}

void WizardStep::keyPressEvent(QKeyEvent *event)
{
    // Enter that no control took for itself presses the default button.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Enter key of the number pad carries KeypadModifier, so that one is ignored. With Ctrl,
    // Shift or Alt held, Enter presses nothing.
    if (enter && m_defaultButton && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        m_defaultButton->click();
        return;
    }
    // Escape is not given to any button.
    QWidget::keyPressEvent(event);
}

void WizardStep::closeEvent(QCloseEvent *event)
{
    event->accept();
    // PageWizard sets this to unload the step's holder, which defers the deletion, so the window
    // still exists when this handler returns.
    if (m_onCloseBox)
        m_onCloseBox();
}
