// The preview module is found next to the program and loaded only when asked.
#include "app/lazypreview.h"
#include "document/previewhost.h"
#include "support/scriptedprompts.h"

#include <QLibrary>
#include <QStandardPaths>
#include <QTest>

class TestLazyPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A bad path does no harm at construction or in closeAll(); the failure comes up in show(), as
    // one prompt.
    void missingModuleIsReportedNotFatal()
    {
        ScriptedPrompts prompts;
        LazyPreview preview(prompts, QStringLiteral("/nonexistent/libquillmere-preview.so"));
        preview.closeAll(); // nothing loaded: nothing to close
        preview.show(QStringLiteral("/tmp/page.html"));
        QVERIFY(!preview.isLoaded());
        // A wrong count ends the test here, before shown[0] is read.
        QCOMPARE(prompts.shown.size(), 1);
        QVERIFY(prompts.shown[0].text.startsWith(QStringLiteral("The web page preview could not be started:")));
        QCOMPARE(prompts.shown[0].title, QStringLiteral("Preview Error"));
    }

    void builtModuleExportsTheFactory()
    {
        // The variable must name the build directory; unset, it leaves a path starting at /lib.
        const QString path =
            qEnvironmentVariable("QUILLMERE_BINARY_DIR") + QStringLiteral("/lib/quillmere/libquillmere-preview.so");
        QLibrary library(path);
        // resolve() loads the library first, so this fails both for a module that cannot load and
        // for a missing symbol. The factory is not called.
        QVERIFY2(library.resolve(kCreatePreviewHostSymbol), qPrintable(library.errorString()));
    }
};

QTEST_MAIN(TestLazyPreview)
#include "tst_lazypreview.moc"
