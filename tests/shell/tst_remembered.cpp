// What the main window keeps between runs in the user's settings file: its
// place and maximised state, and the editor's zoom; and the editor's help the
// file turns off.
#include "document/editordocument.h"
#include "document/markuplexer.h"
#include "document/sourceediting.h"
#include "document/usersettings.h"
#include "shell/frmcode.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

// Runs the main window against a real settings file in Qt's test location and checks what a later
// window makes of it. The round-trip tests build one FrmCode in an inner block, close it, then
// build a second one that has to come up as the first was left. The others start from no file,
// from a refused close, or from a file written by hand. The file on disk is the state the tests
// have in common, so it is removed around each of them.
class TestRemembered : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode redirects writableLocation to a separate test folder. It has to be on before
    // settingsFile() is first used, or the removals below would delete the user's own settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Clearing beforehand as well covers an earlier run that ended before its cleanup.
    void init() { QFile::remove(settingsFile()); }
    void cleanup() { QFile::remove(settingsFile()); }

    void firstRunOpensMaximised()
    {
        ScriptedPrompts prompts;
        FrmCode window(prompts, UserSettings::forUser());
        window.Form_Load();
        window.showAsRemembered();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isMaximized());
        // SendScintilla returns long, and QCOMPARE wants the same type on both sides, hence 0L.
        QCOMPARE(window.document().Text1()->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0L);
    }

    void placeAndZoomComeBack()
    {
        const QRect place(40, 50, 700, 500);
        {
            // The block destroys the first window before the second is built, so the two never
            // overlap.
            ScriptedPrompts prompts;
            FrmCode window(prompts, UserSettings::forUser());
            window.Form_Load();
            window.setGeometry(place);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.document().Text1()->zoomTo(3);
            QVERIFY(window.close());
        }
        QVERIFY2(QFile::exists(settingsFile()), qPrintable(settingsFile()));

        ScriptedPrompts prompts;
        FrmCode window(prompts, UserSettings::forUser());
        window.Form_Load();
        window.showAsRemembered();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!window.isMaximized());
        // Only the size is compared, since a window manager may put the window somewhere other
        // than 40, 50.
        QCOMPARE(window.geometry().size(), place.size());
        QCOMPARE(window.document().Text1()->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 3L);
    }

    void maximisedComesBackMaximised()
    {
        {
            ScriptedPrompts prompts;
            FrmCode window(prompts, UserSettings::forUser());
            window.Form_Load();
            // The normal size has to be set before maximising; it is the 600 by 400 expected back
            // at the end.
            window.resize(600, 400);
            window.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The window system may maximise a moment after the call, so this polls instead of
            // checking once.
            QTRY_VERIFY(window.isMaximized());
            QVERIFY(window.close());
        }
        ScriptedPrompts prompts;
        FrmCode window(prompts, UserSettings::forUser());
        window.Form_Load();
        window.showAsRemembered();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isMaximized());
        // Restoring it gives back the place it had before it was maximised.
        window.showNormal();
        QTRY_COMPARE(window.geometry().size(), QSize(600, 400));
    }

    // A window closed while the user refused (Cancel on the save question)
    // has not ended, and keeps nothing yet.
    void cancelledCloseKeepsNothing()
    {
        ScriptedPrompts prompts;
        FrmCode window(prompts, UserSettings::forUser());
        window.Form_Load();
        window.show();
        // The edit leaves the page unsaved, which is what makes close() ask.
        window.document().ReplaceSelection(QStringLiteral("edit"));
        prompts.answers = {UserPrompts::Answer::Cancel};
        QVERIFY(!window.close());
        // A file may exist for other reasons; what counts is that it holds no geometry.
        QVERIFY(!QFile::exists(settingsFile()) || UserSettings::forUser().mainWindowGeometry().isEmpty());
    }

    // Completion and the colouring of style sheets are on until the file
    // says false; nothing is written for them.
    void editorHelpTurnedOff_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("completion");
        QTest::addColumn<bool>("css");
        QTest::newRow("no file") << QByteArray() << true << true;
        QTest::newRow("both off") << QByteArray("[Editor]\nCompletion=false\nCssColouring=false\n") << false << false;
        // One key is false and the other absent, so css must stay true: the two switches are
        // independent.
        QTest::newRow("completion off") << QByteArray("[Editor]\nCompletion=false\n") << false << true;
        QTest::newRow("on as written") << QByteArray("[Editor]\nCompletion=true\nCssColouring=true\n") << true << true;
    }
    void editorHelpTurnedOff()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, completion);
        QFETCH(bool, css);
        if (!file.isEmpty()) {
            // QFile::open creates a file but not its folder, which may not exist yet.
            QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).path()));
            // Leaving the block closes the file and flushes its bytes before the window reads the
            // settings.
            QFile out(settingsFile());
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file);
        }
        ScriptedPrompts prompts;
        // Form_Load is not called here, so both switches must already be in force after
        // construction.
        FrmCode window(prompts, UserSettings::forUser());
        QsciScintilla *text1 = window.document().Text1();
        // SourceEditing is expected even with completion off; only its completes() answer changes.
        QVERIFY(text1->findChild<SourceEditing *>());
        QCOMPARE(text1->findChild<SourceEditing *>()->completes(), completion);
        QVERIFY(qobject_cast<MarkupLexer *>(text1->lexer()));
        QCOMPARE(qobject_cast<MarkupLexer *>(text1->lexer())->coloursCss(), css);
    }

private:
    static QString settingsFile()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/quillmere/quillmere.conf");
    }
};

QTEST_MAIN(TestRemembered)
#include "tst_remembered.moc"
