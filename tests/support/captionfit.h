/*
 * Walks the child widgets of a window and compares the room each caption needs in its current font
 * with the room its geometry gives. Labels, buttons, tab bars and one-line boxes are measured in
 * different ways, and each shortfall adds one line to the result. A test can then require an empty
 * list and print the lines when it is not.
 */
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

// The captions, tabs and text boxes of a window that do not show their whole
// text in the room they are given, each as "name: needed > given"; empty when
// every one fits.
inline QStringList clippedCaptions(const QWidget *window)
{
    QStringList clipped;
    // Equal sizes pass. A button CmdNext that needs 120 pixels and has 100 gives "CmdNext width:
    // 120 > 100"; a widget without an object name goes by its class name.
    auto report = [&](const QWidget *widget, const QString &what, int needed, int given) {
        if (needed > given) {
            clipped << QStringLiteral("%1 %2: %3 > %4")
                           .arg(widget->objectName().isEmpty() ? widget->metaObject()->className()
                                                               : widget->objectName(),
                                what)
                           .arg(needed)
                           .arg(given);
        }
    };
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        // Asks whether the widget would show if the window did, so hidden pages are skipped even
        // while the window itself is not on screen.
        if (!widget->isVisibleTo(window))
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            if (label->text().isEmpty())
                continue;
            if (label->wordWrap()) {
                // A wrapped label takes the width it is given, so only its height can run short.
                report(label, QStringLiteral("height"), label->heightForWidth(label->width()), label->height());
            } else {
                report(label, QStringLiteral("width"), label->sizeHint().width(), label->width());
                report(label, QStringLiteral("height"), label->fontMetrics().height(), label->height());
            }
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            const auto *tool = qobject_cast<const QToolButton *>(button);
            if (button->text().isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
                continue;
            // The text and the style's margin on both sides, plus a check box's box.
            const QString text = QString(button->text()).remove(QLatin1Char('&'));
            // A caption of 60 pixels with a margin of 4 needs 68.
            int needed = button->fontMetrics().horizontalAdvance(text) +
                         2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            if (button->inherits("QCheckBox"))
                needed = button->sizeHint().width();
            report(button, QStringLiteral("width"), needed, button->width());
            report(button, QStringLiteral("height"), button->fontMetrics().height(), button->height());
        } else if (const auto *tabs = qobject_cast<const QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                const QRect tab = tabs->tabRect(i);
                report(tabs, QStringLiteral("tab %1").arg(i + 1),
                       tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)), tab.width());
                // QRect::right() is the last pixel inside, so a bar 200 wide ends at 199.
                report(tabs, QStringLiteral("tab %1 right edge").arg(i + 1), tab.right(), tabs->width() - 1);
                // If the tab before covers 0 to 49, this one must start at 50 or later.
                if (i > 0)
                    report(tabs, QStringLiteral("tab %1 overlap").arg(i + 1), tabs->tabRect(i - 1).right() + 1,
                           tab.left());
            }
            report(tabs, QStringLiteral("height"), tabs->sizeHint().height(), tabs->height());
        } else if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget)) {
            // A line of text and the frame around it.
            if (qobject_cast<const QLineEdit *>(widget->parentWidget()))
                continue;
            // Only the height counts, as long text in a line edit scrolls sideways.
            report(widget, QStringLiteral("height"), widget->fontMetrics().height() + 4, widget->height());
        }
    }
    return clipped;
}
