#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QtGlobal>

#include <unistd.h>

// What a test that runs the browser engine sets before its application starts.
inline void prepareEngineEnvironment()
{
    // As the program does: the engine refuses to run as root with its sandbox on.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Without a display there is no OpenGL; the engine's view then draws in software.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") &&
        !qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}
