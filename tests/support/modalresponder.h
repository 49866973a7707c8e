#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>

// Answers the program's modal windows as they come up, one handler per
// window in order, from a timer that looks for the active modal window.
class ModalResponder : public QObject
{
public:
    ModalResponder()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalResponder::poll);
        m_timer.start();
    }
    void then(std::function<void(QWidget *)> handler) { m_handlers.push_back(std::move(handler)); }
    bool done() const { return m_handlers.empty(); }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last || m_handlers.empty())
            return;
        m_last = modal;
        auto handler = std::move(m_handlers.front());
        m_handlers.pop_front();
        handler(modal);
    }

    QTimer m_timer;
    QPointer<QWidget> m_last;
    std::deque<std::function<void(QWidget *)>> m_handlers;
};
