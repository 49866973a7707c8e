// View As Webpage: the page is saved first, and the preview opens only for a
// page that was written now.
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "shell/frmcode.h"
#include "support/mainwindowfixture.h"
#include "support/scriptedprompts.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestViewAsWebpage : public QObject, private MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_shown.clear();
        makeMainWindow();
        m_window->setShowPreview([this](const QString &documentPath) { m_shown << documentPath; });
        m_saved.clear();
        m_window->setPageSaved([this](const QString &path) { m_saved << path; });
        loadMainWindow();
    }
    void cleanup() { dropMainWindow(); }

    void neverSavedAndCancelledOpensNothing()
    {
        m_prompts->files = {std::nullopt};
        m_window->Toolbar1_ButtonClick(7);
        QCOMPARE(m_prompts->dialogs.size(), 1);
        QVERIFY(m_prompts->dialogs[0].save);
        QVERIFY(m_prompts->shown.isEmpty());
        QVERIFY(m_shown.isEmpty());
        QCOMPARE(m_window->Saved(), kFalse);
    }

    void savedPageOpensWithItsPath()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.html"));
        m_prompts->files = {path};
        m_window->menuAction(QStringLiteral("MnuViewView"))->trigger();
        QCOMPARE(m_shown, QStringList{path});
        QVERIFY(QFile::exists(path));

        // The second time the page is written straight away and shown again.
        m_window->document().SetDocumentText(QStringLiteral("<P>changed</P>"));
        m_window->ViewAsWebpage();
        QCOMPARE(m_shown, (QStringList{path, path}));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("<P>changed</P>\r\n"));
    }

    // Saved is still True after a failed save; the old file must not be shown
    // as if it were the page just edited.
    void failedSaveOpensNothing()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("site"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/page.html");
        m_prompts->files = {path};
        m_window->ViewAsWebpage();
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(QDir(folder).removeRecursively()); // the folder vanishes
        m_window->ViewAsWebpage();
        QCOMPARE(m_shown.size(), 1);
        QCOMPARE(m_prompts->texts(), QStringList{FileCommands::saveError()});
        QCOMPARE(m_window->Saved(), kTrue);
    }

    // Another program rewrote the file: No to overwriting it shows no preview
    // (it would show their page as if it were this one).
    void declinedOverwriteOpensNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.html"));
        m_prompts->files = {path};
        m_window->ViewAsWebpage();
        QCOMPARE(m_shown.size(), 1);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("their page\r\n");
        }
        m_window->document().SetDocumentText(QStringLiteral("<P>mine</P>"));
        m_prompts->answers = {UserPrompts::Answer::No};
        m_window->ViewAsWebpage();
        QCOMPARE(m_prompts->texts(), QStringList{FileCommands::overwriteQuestion(path)});
        QCOMPARE(m_shown.size(), 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("their page\r\n"));
    }

    // An open preview is told of every save that wrote the page, and only of those;
    // View As Webpage shows the page itself instead.
    void everyWrittenSaveIsReported()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first.html"));
        const QString second = dir.filePath(QStringLiteral("second.html"));
        m_prompts->files = {std::nullopt, first};
        m_window->SaveDocument(); // cancelled
        QVERIFY(m_saved.isEmpty());
        m_window->SaveDocument();
        QCOMPARE(m_saved, QStringList{first});
        m_window->menuAction(QStringLiteral("MnuFileSave"))->trigger();
        QCOMPARE(m_saved, (QStringList{first, first}));
        m_prompts->files = {second};
        m_window->SaveDocumentAs();
        QCOMPARE(m_saved, (QStringList{first, first, second}));

        m_window->ViewAsWebpage();
        QCOMPARE(m_saved.size(), 3);
        QCOMPARE(m_shown, QStringList{second});

        QVERIFY(dir.remove()); // the folder vanishes: the save fails
        m_window->SaveDocument();
        QCOMPARE(m_saved.size(), 3);
        QCOMPARE(m_prompts->texts(), QStringList{FileCommands::saveError()});
    }

private:
    QStringList m_shown;
    QStringList m_saved;
};

QTEST_MAIN(TestViewAsWebpage)
#include "tst_viewaswebpage.moc"
