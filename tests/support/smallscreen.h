#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// Runs a test class on a 1366 x 768 offscreen screen, then once more in a
// child process at 1.5 x scale (QT_SCALE_FACTOR), the two small screens a
// large desktop font has to fit. The scale shows in the test's output name.
template<class Test> int runOnSmallScreens(int argc, char *argv[])
{
    const bool scaled = qEnvironmentVariableIsSet("QUILLMERE_SCALED_RUN");
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(R"({"windowFrameMargins": true, "screens": [{"name": "small", "x": 0, "y": 0,
                       "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    if (scaled)
        qputenv("QT_SCALE_FACTOR", "1.5");
    else
        qunsetenv("QT_SCALE_FACTOR");
    QApplication app(argc, argv);
    Test test;
    int status = QTest::qExec(&test, argc, argv);
    if (!scaled) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUILLMERE_SCALED_RUN"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit)
            return status | 1;
        status |= child.exitCode();
    }
    return status;
}

// The widgets of a window that stand partly outside it (or outside their
// parent), each as "name: place outside area"; empty when none does.
inline QStringList controlsOutside(const QWidget *window)
{
    QStringList outside;
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        // The program's own controls, not the parts Qt builds them of.
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || !widget->isVisibleTo(window) ||
            widget->isWindow() || !widget->parentWidget())
            continue;
        const QRect area = widget->parentWidget()->rect();
        if (!area.contains(widget->geometry())) {
            const QRect g = widget->geometry();
            outside << QStringLiteral("%1: %2,%3 %4x%5 outside %6x%7")
                           .arg(name)
                           .arg(g.x())
                           .arg(g.y())
                           .arg(g.width())
                           .arg(g.height())
                           .arg(area.width())
                           .arg(area.height());
        }
    }
    return outside;
}
