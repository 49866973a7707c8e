// The program does not prepare OpenGL at start-up (it would load the driver
// into every session); the preview module still brings up the browser engine.
#include "app/lazypreview.h"
#include "support/engineenvironment.h"
#include "support/scriptedprompts.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class TestPreviewEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void engineStartsOnFirstPreview()
    {
        QVERIFY(!QOpenGLContext::globalShareContext());
        QTemporaryDir dir;
        const QString page = dir.filePath(QStringLiteral("page.html"));
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<HTML><BODY><H1>Shown</H1></BODY></HTML>\r\n");
        file.close();

        ScriptedPrompts prompts;
        LazyPreview preview(prompts, qEnvironmentVariable("QUILLMERE_BINARY_DIR") +
                                         QStringLiteral("/lib/quillmere/libquillmere-preview.so"));
        preview.show(page);
        QVERIFY(preview.isLoaded());
        QVERIFY(prompts.shown.isEmpty());
        QVERIFY(QOpenGLContext::globalShareContext());
        auto shownWindow = [&page] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            return std::any_of(windows.begin(), windows.end(),
                               [&page](QWidget *w) { return w->isVisible() && w->windowTitle().contains(page); });
        };
        QTRY_VERIFY(shownWindow());
        // Without the shared context the engine ends the program as its view
        // first draws; give it the time to.
        QTest::qWait(1500);
        QVERIFY(shownWindow());
        preview.closeAll();
    }
};

int main(int argc, char *argv[])
{
    prepareEngineEnvironment();
    QApplication app(argc, argv);
    TestPreviewEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_previewengine.moc"
