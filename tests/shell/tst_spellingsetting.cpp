// The main window checks the page's spelling unless the user's settings file
// turns it off.
#include "document/editordocument.h"
#include "document/spellchecker.h"
#include "document/usersettings.h"
#include "shell/frmcode.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// Builds a main window for each data row's settings file and looks for a spelling checker on its
// editor. Where the row expects none, the test stops there; otherwise it loads a misspelt page,
// waits for a check to finish and looks for the mark in the text.
class TestSpellingSetting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void cleanup() { QFile::remove(settingsFile()); }

    void onUnlessTurnedOff_data()
    {
        QTest::addColumn<QByteArray>("file"); // the settings file's text; empty: no file
        QTest::addColumn<bool>("checked");
        QTest::newRow("no settings file") << QByteArray() << true;
        // The file and its Editor section exist but lack the Spelling key, so the default still
        // holds.
        QTest::newRow("other settings only") << QByteArray("[Editor]\nZoom=2\n") << true;
        QTest::newRow("turned off") << QByteArray("[Editor]\nSpelling=false\n") << false;
    }
    void onUnlessTurnedOff()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, checked);
        // cleanup() runs only after a row, so a leftover file could otherwise spoil the first one.
        QFile::remove(settingsFile());
        if (!file.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).path()));
            QFile settings(settingsFile());
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write(file);
        }
        ScriptedPrompts prompts;
        FrmCode window(prompts, UserSettings::forUser());
        window.Form_Load();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QsciScintilla *editor = window.document().Text1();
        SpellChecker *spelling = SpellChecker::of(editor);
        QCOMPARE(spelling != nullptr, checked);
        if (!spelling)
            return;
        window.document().SetDocumentText(QStringLiteral("<P>A mispelt wrod</P>"));
        // The spy has to exist before the event loop runs again in wait(), which fails if no check
        // is reported within five seconds.
        QSignalSpy shown(spelling, &SpellChecker::checked);
        QVERIFY(shown.wait(5000));
        // Counting from 0, "mispelt" covers characters 5 to 11, so 10 falls inside it. Scintilla
        // addresses text by byte, hence the conversion.
        const long at = long(window.document().bytePosition(10));
        QVERIFY(editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, SpellChecker::kIndicator, at));
    }

private:
    static QString settingsFile()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/quillmere/quillmere.conf");
    }
};

QTEST_MAIN(TestSpellingSetting)
#include "tst_spellingsetting.moc"
