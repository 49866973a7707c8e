#include "document/typeahead.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

// Qt's own way in for key events, the one its test library uses: a key given
// to a window goes the whole way a key from the keyboard goes (shortcut
// override, shortcuts, the focus widget), and one given to a widget goes
// through the shortcut check before the widget gets it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString &text, bool autorepeat, ushort count);
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *receiver, ulong timestamp, int key,
                                               Qt::KeyboardModifiers modifiers, const QString &text, bool autorepeat,
                                               ushort count);

namespace {

bool isKeyInput(QEvent::Type type)
{
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::InputMethod;
}

bool isPointerInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: return true;
    default: return false;
    }
}

} // namespace

TypeAhead::TypeAhead(QObject *parent)
    : QObject(parent)
{
    s_keepers.push_back(this);
}

TypeAhead::~TypeAhead()
{
    if (m_holding)
        --s_holding;
    s_keepers.erase(std::find(s_keepers.begin(), s_keepers.end(), this));
    uninstall();
}

void TypeAhead::hold(QWidget *live)
{
    m_live = live;
    if (!m_holding)
        ++s_holding;
    m_holding = true;
    if (!m_installed) {
        QCoreApplication::instance()->installEventFilter(this);
        m_installed = true;
    }
}

void TypeAhead::release()
{
    if (m_holding)
        --s_holding;
    m_holding = false;
    m_live = nullptr;
    // The others go on with what they kept once no one holds.
    if (s_holding == 0) {
        for (TypeAhead *other : s_keepers) {
            if (other != this && !other->m_kept.empty())
                other->schedulePlay();
        }
    }
    if (m_kept.empty() && !m_playScheduled) {
        uninstall();
        return;
    }
    schedulePlay();
}

void TypeAhead::schedulePlay()
{
    if (!m_playScheduled) {
        m_playScheduled = true;
        QTimer::singleShot(0, this, &TypeAhead::playNext);
    }
}

void TypeAhead::uninstall()
{
    if (m_installed)
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
    m_kept.clear();
}

void TypeAhead::keep(QObject *receiver, QEvent *event)
{
    m_kept.push_back({receiver, std::unique_ptr<QEvent>(event->clone()), ++s_keptCount});
}

bool TypeAhead::eventFilter(QObject *watched, QEvent *event)
{
    // What is played back passes, unless it made the page busy again (a kept
    // shortcut that starts another long command): what comes then is kept.
    if ((s_playing > 0 && !m_holding) || !m_installed)
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::ShortcutOverride) {
        // The key itself is kept; no shortcut may act on it ahead of its turn.
        event->accept();
        return true;
    }
    if (isKeyInput(type)) {
        const auto *key = type == QEvent::InputMethod ? nullptr : static_cast<QKeyEvent *>(event);
        // Work that cannot be given up (nothing listens) keeps Esc as a key.
        if (m_holding && key && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier &&
            isSignalConnected(QMetaMethod::fromSignal(&TypeAhead::cancelRequested))) {
            if (type == QEvent::KeyPress)
                Q_EMIT cancelRequested();
            return true;
        }
        keep(watched, event);
        return true;
    }
    if (isPointerInput(type)) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // A window hands mouse events on to the widget under the pointer;
        // they are judged there.
        if (!widget && qobject_cast<QWindow *>(watched))
            return false;
        if (m_holding && widget && m_live && (widget == m_live || m_live->isAncestorOf(widget)))
            return false;
        event->ignore();
        return true;
    }
    if (type == QEvent::Close && event->spontaneous() && qobject_cast<QWindow *>(watched)) {
        keep(watched, event);
        event->ignore();
        // Closing the window the work is shown in gives the work up; another
        // window just closes afterwards.
        if (m_holding && m_live && m_live->window()->windowHandle() == watched)
            Q_EMIT cancelRequested();
        return true;
    }
    return false;
}

void TypeAhead::playNext()
{
    m_playScheduled = false;
    if (m_holding || anyHolding())
        return; // busy again, here or in another command; its release goes on from here
    // What any keeper kept first goes first.
    TypeAhead *earliest = nullptr;
    for (TypeAhead *keeper : s_keepers) {
        if (!keeper->m_kept.empty() && (!earliest || keeper->m_kept.front().order < earliest->m_kept.front().order))
            earliest = keeper;
    }
    if (m_kept.empty()) {
        uninstall();
        if (earliest)
            earliest->schedulePlay();
        return;
    }
    if (earliest != this) {
        earliest->schedulePlay();
        return;
    }
    Kept next = std::move(m_kept.front());
    m_kept.pop_front();
    m_playScheduled = true;
    QTimer::singleShot(0, this, &TypeAhead::playNext);
    if (!next.receiver)
        return;

    // Past every keeper, not only this one; what is played back may end the
    // window and this keeper with it.
    ++s_playing;
    QEvent *event = next.event.get();
    auto *window = qobject_cast<QWindow *>(next.receiver.data());
    if (event->type() == QEvent::Close) {
        window->close();
    } else if (event->type() == QEvent::InputMethod) {
        QObject *focus = QGuiApplication::focusObject();
        QCoreApplication::sendEvent(window && focus ? focus : next.receiver.data(), event);
    } else {
        auto *key = static_cast<QKeyEvent *>(event);
        if (window) {
            // Keys typed ahead go where the focus is now, as they would have
            // if the program had kept up: into a dialog a shortcut opened.
            QWindow *target = QGuiApplication::focusWindow() ? QGuiApplication::focusWindow() : window;
            qt_handleKeyEvent(target, key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                              key->count());
        } else if (key->type() != QEvent::KeyPress ||
                   !qt_sendShortcutOverrideEvent(next.receiver, key->timestamp(), key->key(), key->modifiers(),
                                                 key->text(), key->isAutoRepeat(), key->count())) {
            if (next.receiver)
                QCoreApplication::sendEvent(next.receiver, key);
        }
    }
    --s_playing;
}
