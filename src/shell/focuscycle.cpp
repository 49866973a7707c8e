#include "shell/focuscycle.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

FocusCycle::FocusCycle(QWidget *window, const QList<QWidget *> &stops)
    : QObject(window)
{
    for (QWidget *stop : stops)
        m_stops.append(stop);
    auto addKey = [window, this](const QKeySequence &key, void (FocusCycle::*slot)()) {
        auto *action = new QAction(window);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        window->addAction(action);
    };
    addKey(QKeySequence(Qt::Key_F6), &FocusCycle::next);
    addKey(QKeySequence(Qt::SHIFT | Qt::Key_F6), &FocusCycle::previous);
}

void FocusCycle::move(int step)
{
    const int count = int(m_stops.size());
    if (count == 0)
        return;
    // The pane that holds the focus now; from anywhere else the cycle starts
    // as if from the first pane.
    const QWidget *focus = QApplication::focusWidget();
    int current = 0;
    for (int i = 0; i < count; ++i) {
        const QWidget *stop = m_stops.at(i);
        if (stop && focus && (stop == focus || stop->isAncestorOf(focus))) {
            current = i;
            break;
        }
    }
    // Panes that cannot take the focus now are passed over.
    for (int n = 1; n <= count; ++n) {
        QWidget *candidate = m_stops.at(((current + step * n) % count + count) % count);
        if (candidate && candidate->isVisible() && candidate->isEnabled() && candidate->focusPolicy() != Qt::NoFocus) {
            // Moved by a key: styles then draw the focus frame, as after Tab.
            candidate->window()->setAttribute(Qt::WA_KeyboardFocusChange);
            candidate->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}
