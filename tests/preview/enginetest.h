// What every test of the real browser engine needs: its start-up as the program
// does it, quiet notices, and waits that let the engine work.
#pragma once

#include "support/engineenvironment.h"

#include <QApplication>
#include <QEventLoop>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace EngineTest {

inline QtMessageHandler g_nextHandler = nullptr;

// What the engine says when run as root on a machine without graphics, and what
// the headless platform says of the window calls it cannot carry out; anything
// else is still reported.
inline void dropEngineNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QStringList notices{QStringLiteral("Sandboxing disabled by user."),
                                     QStringLiteral("No suitable graphics backend found"),
                                     QStringLiteral("This plugin does not support propagateSizeHints()"),
                                     QStringLiteral("This plugin does not support raise()")};
    if (notices.contains(message.trimmed()))
        return;
    g_nextHandler(type, context, message);
}

// Waits in a real event loop: the engine does its work in small steps posted to
// the loop, which QTest's sleep-and-poll waits would slow down many times over.
template<typename Condition> bool waitUntil(Condition condition, int timeoutMs = 20000)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    return condition();
}

inline void pause(int ms)
{
    waitUntil([] { return false; }, ms);
}

template<typename Test> int main(int argc, char *argv[])
{
    prepareEngineEnvironment();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    g_nextHandler = qInstallMessageHandler(dropEngineNotices);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace EngineTest
