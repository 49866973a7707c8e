// The command line: which arguments name the page to open, and which ask for
// the help or the version.
#include "app/commandline.h"
#include "core/files/nativepath.h"

#include <QStandardPaths>
#include <QTest>

#include <iterator>

// Lets a Request travel through the QVariant that Qt Test keeps its data columns in.
Q_DECLARE_METATYPE(CommandLine::Request)

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode points the standard locations at separate test directories, away from the user's
    // own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void pageFiles_data()
    {
        // The column names and types must match the QFETCH lines of the test function, which runs
        // once for each row.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("none") << QStringList{} << QStringList{};
        QTest::newRow("one file") << QStringList{"page.html"} << QStringList{"page.html"};
        QTest::newRow("several, in order") << QStringList{"b.html", "/x/a.htm"} << QStringList{"b.html", "/x/a.htm"};
        QTest::newRow("unknown options are no files")
            << QStringList{"--frobnicate", "-x", "p.html"} << QStringList{"p.html"};
        // The first -- ends the options and is dropped; the second comes after it and counts as a
        // name.
        QTest::newRow("after -- a name may start with -")
            << QStringList{"--", "-odd.html", "--"} << QStringList{"-odd.html", "--"};
        QTest::newRow("a lone - is a name") << QStringList{"-"} << QStringList{"-"};
        QTest::newRow("spaces and non-ASCII")
            << QStringList{"my page \u00E9.html"} << QStringList{"my page \u00E9.html"};
        // An empty argument names no file and is left out.
        QTest::newRow("empty argument") << QStringList{""} << QStringList{};
    }
    void pageFiles()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, files);
        QCOMPARE(CommandLine::pageFiles(arguments), files);
    }

    // Each argument by its own bytes: a name that is not UTF-8 names its file.
    void argumentsKeepTheirBytes()
    {
        // The same accented letter appears as the single byte E9, which is not valid UTF-8 here,
        // and as the UTF-8 pair C3 A9. Both must come back as they were.
        const char *argv[] = {"quillmere", "bad\xFFname.html", "/tmp/\xE9t\xE9/caf\xC3\xA9.html", "--", "-\x80"};
        const QStringList files = CommandLine::pageFiles(CommandLine::arguments(int(std::size(argv)), argv));
        QCOMPARE(files.size(), 3);
        // The program name at 0 and the -- at 3 are no files, so files 0, 1 and 2 stand for
        // arguments 1, 2 and 4. The size check above ends the test before at() could run past the
        // list.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(NativePath::toBytes(files.at(i)), QByteArray(argv[i == 2 ? 4 : i + 1]));
        // With a count of 1 there is just the program name, which is not passed on.
        QCOMPARE(CommandLine::arguments(1, argv), QStringList());
    }

    void requests_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Request>("request");
        QTest::newRow("a file") << QStringList{"page.html"} << CommandLine::Request::Run;
        // The option counts even after a file name.
        QTest::newRow("--help") << QStringList{"page.html", "--help"} << CommandLine::Request::Help;
        QTest::newRow("-h") << QStringList{"-h"} << CommandLine::Request::Help;
        QTest::newRow("--version") << QStringList{"--version"} << CommandLine::Request::Version;
        // After -- the same word is a file name, so the program runs normally.
        QTest::newRow("a file named --help") << QStringList{"--", "--help"} << CommandLine::Request::Run;
    }
    void requests()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Request, request);
        QCOMPARE(CommandLine::request(arguments), request);
    }

    void helpNamesTheFile()
    {
        QVERIFY(CommandLine::helpText().startsWith(QStringLiteral("Usage: quillmere [Qt options] [FILE]\n")));
        // Compares the whole text, line break included, so a new version number has to be entered
        // here too.
        QCOMPARE(CommandLine::versionText(), QStringLiteral("Quillmere 2.1.0\n"));
    }
};

// Supplies main() with an application object. The moc file is included because the Q_OBJECT class
// is declared in this source file, not in a header.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
