/*
 * Notes the active window and the focus when built, keeps the dialog centred by filtering the
 * events of dialog and owner, and gives activation back when destroyed. The widgets are held in
 * QPointers, so one deleted meanwhile reads as null and is skipped.
 */
#include "shell/dialogscope.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>

#include <algorithm>

DialogScope::DialogScope(QWidget *dialog, QWidget *owner)
    : m_dialog(dialog)
    , m_owner(owner ? owner->window() : nullptr)
    , m_active(QApplication::activeWindow())
    , m_focus(QApplication::focusWidget())
{
    // With nothing of ours active (a box at start-up), the owner is the window
    // the user goes back to.
    if (!m_active || !m_active->isVisible())
        m_active = m_owner;
    // A focus widget in some other window cannot be restored together with m_active, so that
    // window's own focus widget takes its place.
    if (m_focus && m_focus->window() != m_active)
        m_focus = m_active ? m_active->focusWidget() : nullptr;
    if (m_owner)
        m_owner->installEventFilter(this);
    if (m_dialog)
        m_dialog->installEventFilter(this);
}

DialogScope::~DialogScope()
{
    if (!m_active || !m_active->isVisible())
        return;
    m_active->raise();
    m_active->activateWindow();
    if (m_focus && m_focus->isVisible())
        m_focus->setFocus(Qt::ActiveWindowFocusReason);
}

void DialogScope::centre()
{
    if (!m_dialog || !m_owner || !m_owner->isVisible() || m_owner->isMinimized())
        return;
    const QRect owner = m_owner->frameGeometry();
    const QRect frame = m_dialog->frameGeometry();
    QRect place(QPoint(), frame.size());
    place.moveCenter(owner.center());
    if (const QScreen *screen = m_owner->screen()) {
        const QRect area = screen->availableGeometry();
        // In an area from 0 to 1919, a dialog 400 wide at 1700 moves to 1919 + 1 - 400 = 1520. The
        // outer max wins when the dialog is wider than the area, so its left edge stays in view.
        place.moveLeft(std::max(area.left(), std::min(place.left(), area.right() + 1 - place.width())));
        place.moveTop(std::max(area.top(), std::min(place.top(), area.bottom() + 1 - place.height())));
    }
    // A top-level widget's position is its frame's.
    if (m_dialog->pos() != place.topLeft())
        m_dialog->move(place.topLeft());
}

bool DialogScope::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_owner &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::WindowStateChange))
        centre();
    if (watched == m_dialog && type == QEvent::Show)
        centre();
    // The events are only watched; both widgets still handle them.
    return QObject::eventFilter(watched, event);
}
