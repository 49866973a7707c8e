/*
 * Paints the whole button through the current style in three layers: an empty bevel, the icon with
 * the caption under it, then the focus frame. The layers share one style option filled from the
 * button's state, so pressed, disabled and focused looks follow the style. Key handling stands
 * apart from painting and ends in click(), the same route a mouse press takes to the connected
 * handlers.
 */
#include "wizard/picturebutton.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

PictureButton::PictureButton(const QIcon &icon, const QString &text, QWidget *parent)
    : QPushButton(icon, text, parent)
{
    setIconSize(QSize(24, 24));
    setAutoDefault(false);
    setAccessibleName(QString(text).remove(u'&'));
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    // The style would lay out icon and text side by side, so it gets a copy with both removed and
    // draws only the frame; the full option is still needed below.
    QStyleOptionButton bevel = option;
    bevel.text.clear();
    bevel.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, bevel);

    QRect content = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    if (option.state & (QStyle::State_Sunken | QStyle::State_On)) {
        content.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                          style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    }
    const QSize icon = iconSize();
    const int gap = 2;
    const int textHeight = fontMetrics().height();
    // With 50 pixels of height and a 15 pixel font, the block starts (50 - 24 - 2 - 15) / 2 = 4
    // pixels down. Content too low for both starts at the top edge instead of above it.
    const int top = content.top() + qMax(0, (content.height() - icon.height() - gap - textHeight) / 2);

    const QRect iconRect(content.left() + (content.width() - icon.width()) / 2, top, icon.width(), icon.height());
    option.icon.paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);

    int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
    flags |=
        style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this) ? Qt::TextShowMnemonic : Qt::TextHideMnemonic;
    const QRect textRect(content.left(), iconRect.bottom() + 1 + gap, content.width(), textHeight);
    style()->drawItemText(&painter, textRect, flags, palette(), isEnabled(), text(), QPalette::ButtonText);

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void PictureButton::keyPressEvent(QKeyEvent *event)
{
    // Keypad Enter carries KeypadModifier, so that one is masked out. Returning here keeps the key
    // from reaching the parent step, which would press its default button as well.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}
