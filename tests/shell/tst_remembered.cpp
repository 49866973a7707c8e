// What the main window keeps between runs in the user's settings file: its
// place and maximised state, and the editor's zoom.
#include "document/editordocument.h"
#include "document/usersettings.h"
#include "shell/frmcode.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QStandardPaths>
#include <QTest>

// Builds main windows on the user's own settings and checks what a later window takes over from an
// earlier one. Where the stored place is under test the window is shown with showAsRemembered;
// where a test sets the place itself it uses show or showMaximized. In the two tests that use a
// pair, the first window lives in an inner block, so it is closed and destroyed before the second
// reads the settings. The settings file is removed before and after each test function, so nothing
// stored by one test reaches the next.
class TestRemembered : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode sends QStandardPaths to separate test folders, so removing the settings file does
    // not touch the real settings of whoever runs the tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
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
        QCOMPARE(window.document().Text1()->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0L);
    }

    void placeAndZoomComeBack()
    {
        const QRect place(40, 50, 700, 500);
        {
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
        // Only the size is compared, since a window system may choose the position itself.
        QCOMPARE(window.geometry().size(), place.size());
        // A first run gives zoom 0, so 3 can only come from the closed window.
        QCOMPARE(window.document().Text1()->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 3L);
    }

    void maximisedComesBackMaximised()
    {
        {
            ScriptedPrompts prompts;
            FrmCode window(prompts, UserSettings::forUser());
            window.Form_Load();
            window.resize(600, 400);
            window.showMaximized();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // Maximising may be carried out later by the window system, so the state is waited for
            // before closing.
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
        window.document().ReplaceSelection(QStringLiteral("edit"));
        prompts.answers = {UserPrompts::Answer::Cancel};
        QVERIFY(!window.close());
        // The file may exist for other reasons; what counts is that it holds no window geometry.
        QVERIFY(!QFile::exists(settingsFile()) || UserSettings::forUser().mainWindowGeometry().isEmpty());
    }

private:
    // Worked out on each call, because the path depends on the test mode that initTestCase
    // switches on.
    static QString settingsFile()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/quillmere/quillmere.conf");
    }
};

QTEST_MAIN(TestRemembered)
#include "tst_remembered.moc"
