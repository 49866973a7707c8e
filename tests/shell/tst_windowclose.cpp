// Closing the main window through its frame, and File > Exit, with the page's
// unsaved edits at stake.
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "shell/frmcode.h"
#include "support/scriptedprompts.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestWindowClose : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void frameCloseAsksOnlyForUnsavedEdits();
    void exitEndsOnlyAfterTheQuestion();
};

void TestWindowClose::frameCloseAsksOnlyForUnsavedEdits()
{
    ScriptedPrompts prompts;
    FrmCode window(prompts);
    window.Form_Load();
    window.show();
    window.document().SetSelectionStart(0);
    window.document().ReplaceSelection(QStringLiteral("typed "));

    prompts.answers = {UserPrompts::Answer::Cancel};
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(prompts.texts(), QStringList{FileCommands::saveQuestion()});
    QVERIFY(window.document().GetDocumentText().startsWith(QStringLiteral("typed ")));

    prompts.clear();
    prompts.answers = {UserPrompts::Answer::No};
    QVERIFY(window.close());
    QCOMPARE(prompts.texts(), QStringList{FileCommands::saveQuestion()});
}

void TestWindowClose::exitEndsOnlyAfterTheQuestion()
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    FrmCode window(prompts);
    window.Form_Load();
    window.show();

    // The start-up page was never saved: Exit asks; Yes with a cancelled
    // dialog keeps the program running.
    prompts.answers = {UserPrompts::Answer::Yes};
    prompts.files = {std::nullopt};
    window.MnuFileExit_Click();
    QVERIFY(window.isVisible());

    // Saved and unedited: Exit ends at once, and the frame asks nothing more.
    prompts.clear();
    prompts.files = {dir.filePath(QStringLiteral("page.html"))};
    window.SaveDocument();
    QCOMPARE(window.Saved(), kTrue);
    window.MnuFileExit_Click();
    QVERIFY(!window.isVisible());
    QVERIFY(prompts.shown.isEmpty());
}

QTEST_MAIN(TestWindowClose)
#include "tst_windowclose.moc"
