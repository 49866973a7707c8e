/*
 * Runs FileCommands against real files in a temporary folder, with scripted prompts standing in
 * for message boxes and file dialogs. A test queues answers and file names in m_prompts, calls a
 * command, then compares the bytes on disk, the page text, the Saved flag and the boxes that came
 * up. QtTest calls init() and cleanup() around each data row, so rows share neither files nor
 * page. Scripting has to follow prepare(), which empties the prompts. Later tests let another
 * program change the page's file between two commands and check which question follows.
 */
#include "core/page/pagetemplates.h"
#include "core/search/findcommands.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "document/findreplace.h"
#include "support/anotherprogram.h"
#include "support/filebytes.h"
#include "support/scriptedprompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <Qsci/qsciscintilla.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>

using Answer = UserPrompts::Answer;

namespace {

// Overwrites the file in place with as many bytes and puts its modification
// time back, so that a later write by the program would show in the file of
// a page that was not edited (one that was edited would be asked about: the
// bytes are not what it saved).
void markUnnoticed(const QString &path)
{
    // The times are read before the file is opened, because the write below changes them. A failed
    // check in this helper returns from the helper only; the test is marked as failed but its
    // caller goes on.
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    QFile file(path);
    // ReadWrite without Truncate keeps the file and its length, so the fill replaces the bytes
    // where they are. A saved "start page" with its CR LF is 12 bytes and becomes 12 times 's'.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(QByteArray(before.st_size, 's')), qint64(before.st_size));
    // Closing flushes QFile's buffer. If the times were put back first, the late write would move
    // the modification time again.
    file.close();
    // utimensat takes the access time first and the modification time second, both with
    // nanoseconds, so even a check finer than a second sees the old time.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// The commands differ in when they ask about saving, as the rows of saveQuestion_data() show: New
// and Exit stay silent on a saved, unedited page, Close asks even there, and WindowClose and Open
// ask about edits alone.
enum class Command { New, Close, Exit, WindowClose, Open };
// Where the page stands before the command.
enum class State { Fresh, FreshEdited, SavedClean, SavedEdited };
// What the Save As dialog does if it comes up.
enum class SaveDialog { None, Confirm, Cancel };

} // namespace

// Lets QVariant carry these enums, which is how a value gets from a data row to QFETCH. The macro
// has to stand at global scope, hence after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Command)
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(SaveDialog)

class TestFileCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test. In test mode QStandardPaths hands out separate test
    // locations, so settings and data kept there do not mix with those of the user running the
    // tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Called before each test function, and for a data-driven one before each of its rows;
    // cleanup() follows each of them, also after a failed check.
    void init();
    void cleanup();

    // QtTest pairs the slots by name: it calls the _data slot once to fill the table, then the
    // slot without the suffix once per row. Renaming one of the two breaks the pair.
    void saveAsWritesTextAndOneCrLf_data();
    void saveAsWritesTextAndOneCrLf();
    void saveAsDialogSettings();
    void firstSaveAsksSecondWritesSilently();
    void documentPathFollowsEverySave();
    void saveFailuresAreReportedAndKeepSaved();
    void saveKeepsPermissionsAndLinks();
    void editArrivingWhileSaving_data();
    void editArrivingWhileSaving();

    void saveQuestion_data();
    void saveQuestion();
    void closeAsksOnceThenStartsNewPage();

    void openReplacesTextKeepsSavedAndPath();
    void openDialogSettings();
    void openThenSave();
    void openFailures_data();
    void openFailures();
    void openEmptyFileGivesEmptyText();
    void openContents_data();
    void openContents();
    void openRandomBytes();
    void openLargePage();
    void savedAndReopenedPageDoesNotGrow();
    void pageKeepsItsEncoding();
    void untouchedPageKeepsItsBytes_data();
    void untouchedPageKeepsItsBytes();
    void newPageIsUtf8Again();

    void handedFileOpensAsOpenDoes();
    void handedFileAsksAboutUnsavedEdits_data();
    void handedFileAsksAboutUnsavedEdits();

    void startDirectory();
    void dialogsRememberTheirFolders();

    void anotherProgramWroteTheFile_data();
    void anotherProgramWroteTheFile();
    void declinedOverwriteStopsTheCommand_data();
    void declinedOverwriteStopsTheCommand();
    void saveAsOntoThePageFileIsChecked();
    void overwriteQuestionAsksOncePerChange();
    void fileChangedOnDisk_data();
    void fileChangedOnDisk();
    void fileChangedWhileAsking();
    void fileChangedDuringALongReplaceAll();
    void questionThatRunsOutOfMemory();

    void printNothing();
    void printToPdf();
    void printBlanksIsNotNothing();
    void printWithoutPrinter();
    void printerThatFails();

private:
    // The page as the command found it and the fixture's files.
    void prepare(State state);
    // Joins the name to the temporary folder and creates nothing. It works between init() and
    // cleanup() alone, as m_dir is null otherwise; the _data slots run before init(), so they hold
    // bare names or contents and leave the path to the test.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    int questionsAsked() const;

    // The order of use is folder, host, document, commands; cleanup() takes them down the other
    // way round.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_host;
    // Created with m_host as its parent and deleted along with it, so it is a plain pointer that
    // cleanup() just sets to null.
    EditorDocument *m_document = nullptr;
    // A plain member that lives as long as the test object, unlike the pointers around it; what
    // one test scripted would reach the next if init() did not clear it.
    ScriptedPrompts m_prompts;
    std::unique_ptr<FileCommands> m_files;
    // What the next print gets: a printer, or nothing for "no printer".
    std::function<std::unique_ptr<QPrinter>()> m_printer;
};

// Builds an unsaved, unedited page over an empty folder. The tests count on this start: Saved is
// kFalse, DocumentPath is empty and the text is "start page".
void TestFileCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_host = std::make_unique<QWidget>();
    m_document = new EditorDocument(m_host.get());
    m_prompts.clear();
    // By default there is no printer. printWithoutPrinter() relies on this, and the printing tests
    // that need one assign their own factory.
    m_printer = [] { return std::unique_ptr<QPrinter>(); };
    // The lambda reads m_printer at the moment of printing, not now, so a test can assign another
    // factory after the commands have been built.
    m_files = std::make_unique<FileCommands>(*m_document, m_prompts, [this] { return m_printer(); });
    // Dialogs start in the home folder while no other is remembered. Pointing it at the temporary
    // folder gives the dialog tests a known answer and keeps the real home folder out of them.
    m_files->setHomeDirectory(m_dir->path());
    // Text set this way counts as unedited: in saveQuestion_data() a fresh page is opened over, or
    // its window closed, without a question.
    m_document->startDocumentText(QStringLiteral("start page"));
}

// The commands go first, as they were built on the document; the host then takes the document with
// it. The folder goes last, and QTemporaryDir deletes it together with the files in it.
void TestFileCommands::cleanup()
{
    m_files.reset();
    m_host.reset();
    m_document = nullptr;
    m_dir.reset();
}

int TestFileCommands::questionsAsked() const
{
    int count = 0;
    for (const ScriptedPrompts::Shown &shown : m_prompts.shown) {
        // A box counts when text, buttons and title all match, so a question with the right words
        // but the wrong buttons is missed here and makes the expected number fail.
        if (shown.text == FileCommands::saveQuestion() && shown.buttons == UserPrompts::Buttons::YesNoCancel &&
            shown.title.isEmpty())
            ++count;
    }
    return count;
}

// Brings the page from init()'s start to the wanted state. Fresh needs no step at all, and
// SavedEdited takes both branches: the save first, then the edit, so the file holds the text
// without the edit.
void TestFileCommands::prepare(State state)
{
    if (state == State::SavedClean || state == State::SavedEdited) {
        // Queues the name that the Save As dialog gives back; saveQuestion() later looks for
        // saved.html under the same name.
        m_prompts.files = {path(QStringLiteral("saved.html"))};
        m_files->SaveDocumentAs();
        QCOMPARE(m_files->Saved, kTrue);
        // So that a write by the command shows in the file.
        if (state == State::SavedClean)
            markUnnoticed(path(QStringLiteral("saved.html")));
    }
    if (state == State::FreshEdited || state == State::SavedEdited) {
        // Moves the insertion point to the end, so replacing the empty selection appends: "start
        // page" becomes "start page edited" and the page counts as modified.
        m_document->SetSelectionStart(m_document->textLength());
        m_document->ReplaceSelection(QStringLiteral(" edited"));
    }
    // Drops the dialog used for saving above, so the tests count only what their own command
    // brings up. Answers queued before prepare() would be lost here too.
    m_prompts.clear();
}

void TestFileCommands::saveAsWritesTextAndOneCrLf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // The expected bytes are in hexadecimal: 61 62 63 for the text, then 0d 0a for the line break
    // that saving adds.
    QTest::newRow("abc") << QStringLiteral("abc") << QByteArray("6162630d0a");
    // An empty page still gets its line break, so the file is two bytes long and not empty.
    QTest::newRow("empty") << QString() << QByteArray("0d0a");
    // The break is added without looking at how the text ends. A text with its own CR LF gives two
    // in the file, and Open, which takes one off, gives the same text back.
    QTest::newRow("ends in CR LF") << QStringLiteral("a\r\n") << QByteArray("610d0a0d0a");
    QTest::newRow("non-ASCII as UTF-8") << QStringLiteral("\u00E9") << QByteArray("c3a90d0a");
}

void TestFileCommands::saveAsWritesTextAndOneCrLf()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    m_document->SetDocumentText(text);
    const QString target = path(QStringLiteral("page.html"));
    m_prompts.files = {target};
    m_files->SaveDocumentAs();
    // Compared as hexadecimal so that a missing or doubled line break can be read in the failure
    // message.
    QCOMPARE(readBytes(target).toHex(), bytes);
    QCOMPARE(m_files->Saved, kTrue);
    QVERIFY(m_prompts.shown.isEmpty());
    QVERIFY(!m_document->isModified());
    // Save As from the menu leaves the preview's path alone.
    QCOMPARE(m_files->DocumentPath, QString());
    // The dialog's name is kept apart from DocumentPath: Save As sets the first, while the second
    // waits for a Save.
    QCOMPARE(m_files->dialogFileName(), target);
}

void TestFileCommands::saveAsDialogSettings()
{
    // An empty optional in the queue is a dialog the user cancels; a string is the file chosen.
    m_prompts.files = {std::nullopt};
    m_files->SaveDocumentAs();
    QCOMPARE(m_prompts.dialogs.size(), 1);
    // Checks what the command asks of the dialog. The initial directory is the home folder given
    // in init(), as no folder has been confirmed yet, and the file name is empty for the same
    // reason.
    const ScriptedPrompts::Dialog dialog = m_prompts.dialogs.first();
    QVERIFY(dialog.save);
    QCOMPARE(dialog.settings.defaultExtension, QStringLiteral("html"));
    QCOMPARE(dialog.settings.filters, QStringList{QStringLiteral("*.html (*)")});
    QCOMPARE(dialog.settings.initialDirectory, m_dir->path());
    QCOMPARE(dialog.settings.fileName, QString());
    // A cancel shows nothing and changes nothing.
    QVERIFY(m_prompts.shown.isEmpty());
    QCOMPARE(m_files->Saved, kFalse);
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("start page"));
}

void TestFileCommands::firstSaveAsksSecondWritesSilently()
{
    const QString target = path(QStringLiteral("page.html"));
    m_prompts.files = {target};
    m_files->SaveDocument();
    QCOMPARE(m_prompts.dialogs.size(), 1);
    QCOMPARE(m_files->Saved, kTrue);

    m_document->SetDocumentText(QStringLiteral("second"));
    m_files->SaveDocument();
    // The list was not cleared after the first save, so one entry still means that the second save
    // brought up no dialog.
    QCOMPARE(m_prompts.dialogs.size(), 1);
    QCOMPARE(readBytes(target), QByteArray("second\r\n"));
    QCOMPARE(m_files->Saved, kTrue);
    // A save without a dialog moves the save point as Save As does; if it did not, the next New or
    // Exit would ask about text that is already on disk.
    QVERIFY(!m_document->isModified());
    QVERIFY(m_prompts.shown.isEmpty());

    // The next Save As dialog starts with that name.
    m_prompts.files = {std::nullopt};
    m_files->SaveDocumentAs();
    QCOMPARE(m_prompts.dialogs.last().settings.fileName, target);
}

void TestFileCommands::documentPathFollowsEverySave()
{
    // A cancelled first save: no file was ever confirmed.
    m_prompts.files = {std::nullopt};
    m_files->SaveDocument();
    // Save copies the dialog's file name to DocumentPath even when it is cancelled. At this point
    // that name is still empty, so the result looks as if nothing had happened.
    QCOMPARE(m_files->DocumentPath, QString());

    const QString first = path(QStringLiteral("first.html"));
    m_prompts.files = {first};
    m_files->SaveDocumentAs();
    // Save As has confirmed first.html but leaves DocumentPath alone; the name waits in the dialog
    // until the next Save.
    QCOMPARE(m_files->DocumentPath, QString());

    // After New, Save asks again; cancelled, the path is still the earlier name.
    m_files->NewDocument();
    // New clears Saved but not the dialog's file name. That is why the cancelled Save below puts
    // first.html into DocumentPath although the new page was not written.
    QCOMPARE(m_files->Saved, kFalse);
    m_prompts.files = {std::nullopt};
    m_files->SaveDocument();
    QCOMPARE(m_files->DocumentPath, first);
    QCOMPARE(m_files->Saved, kFalse);
}

void TestFileCommands::saveFailuresAreReportedAndKeepSaved()
{
    // Save As onto a folder.
    const QString folder = path(QStringLiteral("folder.html"));
    // A folder under the wanted name makes the write fail for whoever runs the test; removed
    // permissions would not stop root.
    QVERIFY(QDir().mkpath(folder));
    m_prompts.files = {folder};
    m_files->SaveDocumentAs();
    QCOMPARE(m_prompts.texts(), QStringList{FileCommands::saveError()});
    QCOMPARE(m_prompts.shown.first().title, QString());
    QCOMPARE(m_prompts.shown.first().detail, folder + QStringLiteral(" is a folder"));
    // The failed first save leaves the page unsaved, so a following Save would show the dialog
    // again.
    QCOMPARE(m_files->Saved, kFalse);
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("start page"));
    // The name was confirmed in the dialog and stays there, although nothing could be written
    // under it.
    QCOMPARE(m_files->dialogFileName(), folder);

    // Save without a dialog onto a file that has become a folder.
    const QString target = path(QStringLiteral("page.html"));
    m_prompts.clear();
    m_prompts.files = {target};
    m_files->SaveDocumentAs();
    // The page has been saved once, so Save uses no dialog and meets the folder directly. A
    // vanished file is not a change that brings the overwrite question, so the save error is the
    // one box.
    QVERIFY(QFile::remove(target));
    QVERIFY(QDir().mkpath(target));
    m_document->SetDocumentText(QStringLiteral("edited"));
    m_files->SaveDocument();
    QCOMPARE(m_prompts.texts(), QStringList{FileCommands::saveError()});
    // Saved tells that the page has a file, not that the file is current. It stays kTrue after the
    // failure, and the modified flag keeps the edit from being taken for saved.
    QCOMPARE(m_files->Saved, kTrue);
    QVERIFY(m_document->isModified());
    QCOMPARE(m_files->DocumentPath, target);
}

void TestFileCommands::editArrivingWhileSaving_data()
{
    QTest::addColumn<bool>("typed");
    // The two kinds of edit arrive by different ways: the key as an input event, which the save
    // holds back, and the command as a queued call, which runs during the save.
    QTest::newRow("a key typed") << true;
    QTest::newRow("a command run meanwhile") << false;
}

// The file is written while the window goes on: an edit that comes meanwhile
// is neither lost nor taken for saved, and the next Save writes it.
void TestFileCommands::editArrivingWhileSaving()
{
    QFETCH(bool, typed);
    const QString target = path(QStringLiteral("page.html"));
    m_prompts.files = {target};
    m_files->SaveDocumentAs();
    m_document->SetDocumentText(QStringLiteral("before"));
    // Six is the length of "before", so the x that arrives later lands at the end and gives
    // "beforex".
    m_document->SetSelectionStart(6);
    // Waiting in the queue when Save starts, so it arrives while the save runs.
    if (typed) {
        // The event is created with new because postEvent takes ownership of it and deletes it
        // after delivery.
        QCoreApplication::postEvent(m_document->Text1(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    } else {
        // A queued call waits for the event loop even on the same thread; a direct one would
        // change the text before the save had started.
        QMetaObject::invokeMethod(
            m_document, [this] { m_document->ReplaceSelection(QStringLiteral("x")); }, Qt::QueuedConnection);
    }
    QVERIFY(m_files->SaveDocument());
    // The file has the text as it was when Save was called. The x must not slip in, or a save
    // could write a half-finished edit.
    QCOMPARE(readBytes(target), QByteArray("before\r\n"));
    // Retries while events run, because the held key may be delivered only after SaveDocument()
    // has returned.
    QTRY_COMPARE(m_document->GetDocumentText(), QStringLiteral("beforex"));
    QCOMPARE(m_files->Saved, kTrue);
    QVERIFY(m_document->isModified());
    // A key is kept and typed once the save is done, so the file holds the
    // text at the save point and a recovery copy may start from it; the
    // command's edit came before the save ended, so the save point stayed
    // where it was, and the file holds no text a recovery copy starts from.
    QCOMPARE(m_files->recoveryPage().fileHash.isEmpty(), !typed);

    // No dialog and no overwrite question here: the file still holds what the first save wrote, so
    // this one just adds the missing x.
    QVERIFY(m_files->SaveDocument());
    QCOMPARE(readBytes(target), QByteArray("beforex\r\n"));
    QVERIFY(!m_document->isModified());
    QVERIFY(m_prompts.shown.isEmpty());
}

void TestFileCommands::saveKeepsPermissionsAndLinks()
{
    const QString target = path(QStringLiteral("page.html"));
    QVERIFY(writeBytes(target, "old\r\n"));
    // The set includes execute for others, which a newly created file does not get from a plain
    // open. Had the save made a new file without copying the mode, the comparison below would show
    // it.
    const QFile::Permissions odd =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(target, odd));
    const QString link = path(QStringLiteral("link.html"));
    // On Unix this makes a symbolic link. Saving by the link's name has to change the file behind
    // it and leave the link a link, which a simple write and rename over that name would not do.
    QVERIFY(QFile::link(target, link));
    // Root saving someone else's page leaves it theirs.
    const bool root = ::geteuid() == 0;
    if (root)
        QCOMPARE(::chown(QFile::encodeName(target).constData(), 65534, 65534), 0);

    m_document->SetDocumentText(QStringLiteral("new"));
    m_prompts.files = {link};
    m_files->SaveDocumentAs();
    QVERIFY(m_prompts.shown.isEmpty());
    QCOMPARE(readBytes(target), QByteArray("new\r\n"));
    QVERIFY(QFileInfo(link).isSymLink());
    // QFileInfo also reports the rights of the current user, which depend on who runs the test.
    // Those three flags are masked out so that the owner, group and other bits are compared.
    QCOMPARE(QFileInfo(target).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), odd);
    if (root)
        QCOMPARE(QFileInfo(target).ownerId(), 65534u);
}

void TestFileCommands::saveQuestion_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<State>("state");
    // The answers in the order the boxes come up. An empty list means that no box may come, and a
    // list that is not used up fails the test as well.
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<SaveDialog>("saveDialog");
    QTest::addColumn<int>("questions");
    // Whether the command put the page's text into its file, and in the next column whether the
    // command went on afterwards or left the page as it was.
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("goesOn");

    using C = Command;
    using S = State;
    using D = SaveDialog;
    const QList<Answer> none;
    const QList<Answer> yes{Answer::Yes}, no{Answer::No}, cancel{Answer::Cancel};

    // New asks about a page without a file even when it is unedited, since the text would be lost;
    // a page that is saved and unedited is replaced without a question.
    QTest::newRow("New, unsaved, No") << C::New << S::Fresh << no << D::None << 1 << false << true;
    QTest::newRow("New, unsaved, Cancel") << C::New << S::FreshEdited << cancel << D::None << 1 << false << false;
    QTest::newRow("New, unsaved, Yes, saved") << C::New << S::FreshEdited << yes << D::Confirm << 1 << true << true;
    // Yes followed by a cancelled dialog has saved nothing, so the command has to stop as it does
    // for Cancel. Going on would throw away the text the user wanted to keep.
    QTest::newRow("New, unsaved, Yes, dialog cancelled stops")
        << C::New << S::FreshEdited << yes << D::Cancel << 1 << false << false;
    QTest::newRow("New, saved, unedited") << C::New << S::SavedClean << none << D::None << 0 << false << true;
    QTest::newRow("New, saved, edited, No") << C::New << S::SavedEdited << no << D::None << 1 << false << true;
    QTest::newRow("New, saved, edited, Yes") << C::New << S::SavedEdited << yes << D::None << 1 << true << true;

    // Close asks even about a saved, unedited page, where New and Exit do not. The file from
    // prepare() has altered bytes, so these rows also catch a needless write.
    QTest::newRow("Close, saved, No") << C::Close << S::SavedClean << no << D::None << 1 << false << true;
    QTest::newRow("Close, saved, Cancel") << C::Close << S::SavedClean << cancel << D::None << 1 << false << false;
    QTest::newRow("Close, saved, edited, No") << C::Close << S::SavedEdited << no << D::None << 1 << false << true;
    QTest::newRow("Close, saved, edited, Yes") << C::Close << S::SavedEdited << yes << D::None << 1 << true << true;
    QTest::newRow("Close, unsaved, Cancel") << C::Close << S::FreshEdited << cancel << D::None << 1 << false << false;
    QTest::newRow("Close, unsaved, Yes") << C::Close << S::FreshEdited << yes << D::Confirm << 1 << true << true;
    QTest::newRow("Close, unsaved, Yes, dialog cancelled stops")
        << C::Close << S::Fresh << yes << D::Cancel << 1 << false << false;

    // Exit follows New's rule, so a fresh page is asked about. The window's close button, in the
    // rows below, lets the same page go without a question.
    QTest::newRow("Exit, saved, unedited") << C::Exit << S::SavedClean << none << D::None << 0 << false << true;
    QTest::newRow("Exit, saved, edited, No") << C::Exit << S::SavedEdited << no << D::None << 1 << false << true;
    QTest::newRow("Exit, saved, edited, Yes") << C::Exit << S::SavedEdited << yes << D::None << 1 << true << true;
    QTest::newRow("Exit, unsaved, No") << C::Exit << S::Fresh << no << D::None << 1 << false << true;
    QTest::newRow("Exit, unsaved, Cancel") << C::Exit << S::FreshEdited << cancel << D::None << 1 << false << false;
    QTest::newRow("Exit, unsaved, Yes, dialog cancelled stops")
        << C::Exit << S::FreshEdited << yes << D::Cancel << 1 << false << false;

    // The modified flag alone decides here: a fresh, unedited page closes silently although it has
    // no file.
    QTest::newRow("frame close, unsaved, unedited")
        << C::WindowClose << S::Fresh << none << D::None << 0 << false << true;
    QTest::newRow("frame close, saved, unedited")
        << C::WindowClose << S::SavedClean << none << D::None << 0 << false << true;
    QTest::newRow("frame close, edited, Cancel")
        << C::WindowClose << S::FreshEdited << cancel << D::None << 1 << false << false;
    QTest::newRow("frame close, edited, Yes")
        << C::WindowClose << S::FreshEdited << yes << D::Confirm << 1 << true << true;
    QTest::newRow("frame close, edited, Yes, dialog cancelled stops")
        << C::WindowClose << S::FreshEdited << yes << D::Cancel << 1 << false << false;
    QTest::newRow("frame close, saved, edited, No")
        << C::WindowClose << S::SavedEdited << no << D::None << 1 << false << true;

    // Open looks at edits alone, too. An unedited page is replaced without a question, whether or
    // not it has a file.
    QTest::newRow("Open, unedited") << C::Open << S::Fresh << none << D::None << 0 << false << true;
    QTest::newRow("Open, saved, unedited") << C::Open << S::SavedClean << none << D::None << 0 << false << true;
    QTest::newRow("Open, edited, Cancel") << C::Open << S::FreshEdited << cancel << D::None << 1 << false << false;
    QTest::newRow("Open, edited, No") << C::Open << S::FreshEdited << no << D::None << 1 << false << true;
    QTest::newRow("Open, saved, edited, Yes") << C::Open << S::SavedEdited << yes << D::None << 1 << true << true;
    QTest::newRow("Open, edited, Yes, dialog cancelled stops")
        << C::Open << S::FreshEdited << yes << D::Cancel << 1 << false << false;
}

void TestFileCommands::saveQuestion()
{
    QFETCH(Command, command);
    QFETCH(State, state);
    QFETCH(QList<Answer>, answers);
    QFETCH(SaveDialog, saveDialog);
    QFETCH(int, questions);
    QFETCH(bool, written);
    QFETCH(bool, goesOn);

    // The state comes first, because prepare() clears the prompts that are scripted further down.
    prepare(state);
    // Taken before the command as the yardstick for two things: what a save must have written, and
    // what must still be in the editor when the command stops.
    const QString textBefore = m_document->GetDocumentText();
    const qint16 savedBefore = m_files->Saved;
    const QString opened = path(QStringLiteral("opened.html"));
    // Written for each row, though just the Open rows read it, so the other rows need no case of
    // their own.
    QVERIFY(writeBytes(opened, "opened page\r\n"));
    const QString saveTarget = path(QStringLiteral("new.html"));

    // The file names are queued in the order the dialogs would come: saving first, then the name
    // to open. If saving is cancelled, the Open dialog must not come up and its name stays in the
    // queue.
    m_prompts.answers = answers;
    if (saveDialog == SaveDialog::Confirm)
        m_prompts.files << saveTarget;
    else if (saveDialog == SaveDialog::Cancel)
        m_prompts.files << std::nullopt;
    if (command == Command::Open)
        m_prompts.files << opened;

    // New, Close and Open return nothing that is checked here; for them the later switch looks at
    // the page instead.
    bool result = true;
    switch (command) {
    case Command::New: m_files->NewDocument(); break;
    case Command::Close: m_files->CloseDocument(); break;
    case Command::Exit: result = m_files->Exit(); break;
    case Command::WindowClose: result = m_files->CanCloseWindow(); break;
    case Command::Open: m_files->OpenDocument(); break;
    }

    QCOMPARE(questionsAsked(), questions);
    QCOMPARE(m_prompts.shown.size(), questions); // nothing else, not even for a cancelled dialog
    // An answer left over means that a box the row expects did not come up.
    QVERIFY(m_prompts.answers.isEmpty());
    // The Open command adds a dialog of its own, so the save dialogs are counted apart from it.
    const int saveDialogs = int(std::count_if(m_prompts.dialogs.cbegin(), m_prompts.dialogs.cend(),
                                              [](const ScriptedPrompts::Dialog &d) { return d.save; }));
    QCOMPARE(saveDialogs, saveDialog == SaveDialog::None ? 0 : 1);

    // Without a dialog the save could have gone to saved.html alone, otherwise to new.html. After
    // No on an edited page the file still reads "start page" while textBefore is "start page
    // edited", so the comparison gives false.
    const QString savedFile = saveDialog == SaveDialog::None ? path(QStringLiteral("saved.html")) : saveTarget;
    QCOMPARE(readBytes(savedFile) == (textBefore + QStringLiteral("\r\n")).toUtf8(), written);

    switch (command) {
    case Command::New:
    case Command::Close:
        // Going on means that the new-page template has replaced the text; stopping means that the
        // text is untouched.
        QCOMPARE(m_document->GetDocumentText(), goesOn ? PageTemplates::NewPage() : textBefore);
        QCOMPARE(m_files->Saved, goesOn ? kFalse : (written ? kTrue : savedBefore));
        if (goesOn)
            QVERIFY(!m_document->isModified());
        break;
    case Command::Exit:
    case Command::WindowClose:
        // Neither command changes the page. Each returns whether the program or the window may
        // close and leaves the closing to its caller.
        QCOMPARE(result, goesOn);
        QCOMPARE(m_document->GetDocumentText(), textBefore);
        break;
    case Command::Open:
        // The line break at the end of the file is taken off on opening, so the text is "opened
        // page" without CR LF.
        QCOMPARE(m_document->GetDocumentText(), goesOn ? QStringLiteral("opened page") : textBefore);
        // Opening leaves Saved as it was. It is kTrue after a Yes because the save on the way set
        // it, not because a file was opened.
        QCOMPARE(m_files->Saved, written ? kTrue : savedBefore);
        break;
    }
}

// Close on a saved page whose save fails: the page stays.
void TestFileCommands::closeAsksOnceThenStartsNewPage()
{
    prepare(State::SavedEdited);
    const QString target = path(QStringLiteral("saved.html"));
    // A folder in place of the file makes the save fail after the question has been answered with
    // Yes.
    QVERIFY(QFile::remove(target));
    QVERIFY(QDir().mkpath(target));
    const QString textBefore = m_document->GetDocumentText();
    m_prompts.answers = {Answer::Yes};
    m_files->CloseDocument();
    // The order matters: the question first, then the error. A second question after the failure
    // would show up here as a third entry.
    QCOMPARE(m_prompts.texts(), (QStringList{FileCommands::saveQuestion(), FileCommands::saveError()}));
    QCOMPARE(m_document->GetDocumentText(), textBefore);
    QCOMPARE(m_files->Saved, kTrue);
}

void TestFileCommands::openReplacesTextKeepsSavedAndPath()
{
    const QString file = path(QStringLiteral("in.htm"));
    QVERIFY(writeBytes(file, "<p>hi</p>\r\n"));
    m_prompts.files = {file};
    m_files->OpenDocument();
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("<p>hi</p>"));
    QVERIFY(m_prompts.shown.isEmpty());
    // Opening does not count as saving. The next Save therefore shows Save As with the opened name
    // already filled in, as the dialog name checked below makes possible.
    QCOMPARE(m_files->Saved, kFalse);
    QCOMPARE(m_files->DocumentPath, QString());
    QCOMPARE(m_files->dialogFileName(), file);
    QVERIFY(!m_document->isModified());
}

void TestFileCommands::openDialogSettings()
{
    m_prompts.files = {std::nullopt, std::nullopt};
    m_files->OpenDocument();
    const UserPrompts::FileDialogSettings open = m_prompts.dialogs.first().settings;
    QVERIFY(!m_prompts.dialogs.first().save);
    QCOMPARE(open.filters,
             (QStringList{QStringLiteral("Internet Files (*.htm *.html)"), QStringLiteral("All Files (*)")}));
    QCOMPARE(open.initialDirectory, m_dir->path());
    // No extension has been set yet. Save As sets "html" on the shared settings, which the last
    // part of this test finds again in the Open dialog.
    QCOMPARE(open.defaultExtension, QString());

    // The settings persist: Save As' extension stays for the next Open.
    m_prompts.files = {std::nullopt, std::nullopt};
    m_files->SaveDocumentAs();
    m_files->OpenDocument();
    QCOMPARE(m_prompts.dialogs.last().settings.defaultExtension, QStringLiteral("html"));
    QVERIFY(m_prompts.shown.isEmpty());
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("start page"));
}

void TestFileCommands::openThenSave()
{
    // Saved True: Save writes straight back to the opened file.
    prepare(State::SavedClean);
    const QString file = path(QStringLiteral("other.html"));
    QVERIFY(writeBytes(file, "other\r\n"));
    m_prompts.files = {file};
    m_files->OpenDocument();
    m_document->SetDocumentText(QStringLiteral("changed"));
    m_files->SaveDocument();
    // The one dialog is that of Open.
    QCOMPARE(m_prompts.dialogs.size(), 1);
    QCOMPARE(readBytes(file), QByteArray("changed\r\n"));
    QCOMPARE(m_files->DocumentPath, file);

    // Saved False: Save shows Save As starting with the opened name.
    m_files->NewDocument();
    // New needs no scripted answer, because the page has just been saved. It sets Saved to kFalse,
    // which turns the same two calls into Open plus a Save As dialog.
    m_prompts.clear();
    m_prompts.files = {file, std::nullopt};
    m_files->OpenDocument();
    m_files->SaveDocument();
    QCOMPARE(m_prompts.dialogs.size(), 2);
    QVERIFY(m_prompts.dialogs.last().save);
    QCOMPARE(m_prompts.dialogs.last().settings.fileName, file);
}

void TestFileCommands::openFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason"); // after the path, in the message's details
    QTest::newRow("missing file") << QStringLiteral("missing.html") << QStringLiteral(" does not exist");
    QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral(" is a folder");
    // Opening a pipe that has no writer would block, so the kind of file has to be checked before
    // reading; otherwise the test would hang here.
    QTest::newRow("pipe") << QStringLiteral("pipe") << QStringLiteral(" is not a regular file");
    // A missing folder in the path gives the same reason as a missing file, and the message names
    // the full path.
    QTest::newRow("missing folder") << QStringLiteral("gone/page.html") << QStringLiteral(" does not exist");
}

void TestFileCommands::openFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder"))));
    // Both the folder and the pipe exist for each row; the row's name picks which one is opened,
    // or one that is not there.
    QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0644), 0);
    // The page was saved before: Save writes without a dialog.
    const QString saved = path(QStringLiteral("saved.html"));
    m_document->startDocumentText(QStringLiteral("kept"));
    m_prompts.files = {saved};
    m_files->SaveDocumentAs();
    // Clears the dialog of the first save, so the single message counted below belongs to Open and
    // the later Save must add none.
    m_prompts.clear();

    m_prompts.files = {path(name)};
    m_files->OpenDocument();
    QCOMPARE(m_prompts.texts(), QStringList{QStringLiteral("Unkown error in opening file ") + path(name)});
    QCOMPARE(m_prompts.shown.first().title, QString());
    QCOMPARE(m_prompts.shown.first().detail, path(name) + reason);
    // The file is checked and read before the page is touched, so a failure leaves the old text in
    // place.
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("kept"));
    // What could not be opened is not where the next Save writes.
    QCOMPARE(m_files->dialogFileName(), saved);
    m_document->SetDocumentText(QStringLiteral("edited"));
    // If the failed name had stayed in the dialog, this Save would create the missing file or
    // write into the pipe. It must reach saved.html without a dialog.
    m_files->SaveDocument();
    QCOMPARE(m_prompts.texts().size(), 1);
    QCOMPARE(readBytes(saved), QByteArray("edited\r\n"));
    // For the missing names this shows that neither Open nor Save created them; for the folder and
    // the pipe, that they were not replaced by a file.
    QVERIFY(!QFileInfo(path(name)).isFile());
    QVERIFY(QFileInfo(path(QStringLiteral("pipe"))).exists());
}

void TestFileCommands::openEmptyFileGivesEmptyText()
{
    const QString file = path(QStringLiteral("empty.html"));
    // Zero bytes have no line break to take off. This must give an empty page and not be mistaken
    // for a failed read.
    QVERIFY(writeBytes(file, QByteArray()));
    m_prompts.files = {file};
    m_files->OpenDocument();
    QVERIFY(m_prompts.shown.isEmpty());
    QCOMPARE(m_document->GetDocumentText(), QString());
}

void TestFileCommands::openContents_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QByteArray high;
    QString highText;
    // The table covers the 32 bytes from 0x80 to 0x9F in order. From 0xA0 on, the byte is itself
    // the code point, so no table is needed.
    const char16_t c1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                             0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                             0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // The counter is an int because the loop includes 0xFF; a one-byte counter would wrap around
    // before it could pass the end. Byte 0x80 takes c1[0], U+20AC, and 0xE9 becomes U+00E9.
    for (int b = 0x80; b <= 0xFF; ++b) {
        high.append(char(b));
        highText.append(b < 0xA0 ? QChar(c1[b - 0x80]) : QChar(b));
    }
    QTest::newRow("Windows-1252, all bytes 0x80-0xFF") << high << highText;
    // 0xC3 would start a two-byte UTF-8 character, but "(" cannot continue one. The whole file is
    // then read as Windows-1252, where 0xC3 is U+00C3, and no character is lost.
    QTest::newRow("invalid UTF-8") << QByteArray("a\xC3(b") << QStringLiteral("a\u00C3(b");
    // The mark tells the encoding and is not part of the text; the final CR LF is taken off as
    // well.
    QTest::newRow("UTF-8 with byte-order mark")
        << QByteArray("\xEF\xBB\xBF<p>\xC3\xA9</p>\r\n") << QStringLiteral("<p>\u00E9</p>");
    // The editor's text has CR LF whatever the file uses. Both breaks are converted and the last
    // one is removed, which leaves one of the two.
    QTest::newRow("LF only") << QByteArray("<p>\n</p>\n") << QStringLiteral("<p>\r\n</p>");
    QTest::newRow("CR only") << QByteArray("<p>\r</p>\r") << QStringLiteral("<p>\r\n</p>");
    // The length is given on both sides because a NUL would otherwise end the literal after "a".
    QTest::newRow("NUL byte") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
}

void TestFileCommands::openContents()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString file = path(QStringLiteral("page.htm"));
    QVERIFY(writeBytes(file, bytes));
    m_prompts.files = {file};
    m_files->OpenDocument();
    QVERIFY(m_prompts.shown.isEmpty());
    QCOMPARE(m_document->GetDocumentText(), text);
    // The length counts UTF-16 units as QString does, and the NUL row shows that counting does not
    // stop at a zero.
    QCOMPARE(m_document->textLength(), text.size());
}

// Whatever the bytes, Open shows them and a save and reopen gives the same text.
void TestFileCommands::openRandomBytes()
{
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    quint32 seed = 12345;
    for (char &byte : bytes) {
        // The unsigned arithmetic wraps around by definition. The top byte is taken because the
        // low bits of such a generator repeat after short cycles.
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    const QString file = path(QStringLiteral("random.bin"));
    QVERIFY(writeBytes(file, bytes));
    m_prompts.files = {file, file};
    m_files->OpenDocument();
    QVERIFY(m_prompts.shown.isEmpty());
    const QString opened = m_document->GetDocumentText();
    // Windows-1252 gives one character per byte, and a lone CR or LF becomes two, so the text may
    // be longer than the file.
    QVERIFY(opened.size() >= bytes.size());
    // A replacement character would stand for a byte whose value is gone, and the save below could
    // not write it back.
    QVERIFY(!opened.contains(QChar::ReplacementCharacter));
    QCOMPARE(m_files->pageFormat().encoding, QByteArray("windows-1252"));

    const QString copy = path(QStringLiteral("copy.bin"));
    // The first name is for Save As, the second for the Open that follows.
    m_prompts.files = {copy, copy};
    m_files->SaveDocumentAs();
    // Empties the editor without counting as an edit, so Open asks nothing and the text compared
    // below can only have come from the copy.
    m_document->startDocumentText(QString());
    m_files->OpenDocument();
    QCOMPARE(m_document->GetDocumentText(), opened);
    QVERIFY(m_prompts.shown.isEmpty());
}

void TestFileCommands::openLargePage()
{
    // About 50 MB of mark-up.
    QByteArray line = "<P>A line of a very large page, with caf\xC3\xA9 in it.</P>\r\n";
    QByteArray bytes;
    // The loop may run past the limit by less than one line, so that much is reserved in addition
    // and the array need not be copied while it grows.
    bytes.reserve(50 * 1024 * 1024 + line.size());
    while (bytes.size() < 50 * 1024 * 1024)
        bytes += line;
    // The file ends without a line break, so nothing is taken off on opening and the text equals
    // the bytes exactly. Saving then adds the CR LF expected at the end.
    bytes += "the end";
    const QString file = path(QStringLiteral("large.html"));
    QVERIFY(writeBytes(file, bytes));
    m_prompts.files = {file};
    m_files->OpenDocument();
    QVERIFY(m_prompts.shown.isEmpty());
    const QString text = m_document->GetDocumentText();
    QCOMPARE(text.toUtf8(), bytes);
    m_prompts.files = {file}; // Saved is False: Save As onto the same name
    m_files->SaveDocument();
    QCOMPARE(readBytes(file), bytes + "\r\n");
}

void TestFileCommands::savedAndReopenedPageDoesNotGrow()
{
    const QString file = path(QStringLiteral("page.html"));
    m_document->SetDocumentText(QStringLiteral("abc"));
    m_prompts.files = {file};
    m_files->SaveDocument();
    // Save adds one CR LF and Open takes one off. If either side changed alone, the page would
    // gain or lose a line in each round, which a single round could hide less clearly than three.
    for (int round = 0; round < 3; ++round) {
        m_prompts.files = {file};
        m_files->OpenDocument();
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("abc"));
        // Saved has been kTrue since the first save, so this writes without a dialog and the
        // queued name is there for Open alone.
        m_files->SaveDocument();
        QCOMPARE(readBytes(file), QByteArray("abc\r\n"));
    }
}

void TestFileCommands::pageKeepsItsEncoding()
{
    const QString file = path(QStringLiteral("old.html"));
    // 0xE9 followed by a space is not valid UTF-8, so the page is taken for Windows-1252, where
    // 0x80 is the euro sign.
    QVERIFY(writeBytes(file, "<p>caf\xE9 \x80</p>\n"));
    m_prompts.files = {file, file};
    m_files->OpenDocument();
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("<p>caf\u00E9 \u20AC</p>"));
    QCOMPARE(m_files->pageFormat().encoding, QByteArray("windows-1252"));
    m_document->SetSelectionStart(m_document->textLength());
    // U+0416 has no byte in Windows-1252. Saving writes it as a numeric reference, and hexadecimal
    // 0416 is 1046, hence &#1046;. Switching the page to UTF-8 instead would change the bytes of
    // the other characters.
    m_document->ReplaceSelection(QStringLiteral("\u0416"));
    m_files->SaveDocument();
    // Its LF line breaks stay LF.
    QCOMPARE(readBytes(file), QByteArray("<p>caf\xE9 \x80</p>&#1046;\n"));
}

// Opened and saved without an edit, through the editor and back, a page in
// any encoding and either break style is written byte for byte as it was.
void TestFileCommands::untouchedPageKeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("encoding");
    // The encoder adds no byte-order mark by default, so the row that needs one puts it in front
    // by hand.
    const auto utf16 = [](const QString &text, QStringConverter::Encoding encoding) {
        QStringEncoder encoder(encoding);
        return QByteArray(encoder.encode(text));
    };
    // The last character of the first line lies outside the basic plane and takes two UTF-16
    // units, so the rows also cover surrogate pairs.
    const QString page = QStringLiteral("<p>\u0416\u0443\u043A \U0001F600</p>\r\n<p>end</p>\r\n");
    QTest::newRow("UTF-16LE with mark") << QByteArray("\xFF\xFE") + utf16(page, QStringConverter::Utf16LE)
                                        << QByteArray("UTF-16LE");
    // With no mark and no declaration, the byte order has to be found from the bytes themselves.
    QTest::newRow("UTF-16BE without mark") << utf16(page, QStringConverter::Utf16BE) << QByteArray("UTF-16BE");
    QTest::newRow("UTF-8, LF") << QByteArray("<p>caf\xC3\xA9</p>\n<p>end</p>\n") << QByteArray("UTF-8");
    QTest::newRow("UTF-8 with mark, LF") << QByteArray("\xEF\xBB\xBF<p>caf\xC3\xA9</p>\n") << QByteArray("UTF-8");
    // The page names its own encoding in lower case, while pageFormat() reports the usual
    // spelling.
    QTest::newRow("declared Shift_JIS, LF")
        << QByteArray("<meta charset=shift_jis>\n<p>\x82\xA0\x93\xFA</p>\n") << QByteArray("Shift_JIS");
    QTest::newRow("Windows-1252, every high byte")
        << QByteArray("<p>\x80\x81\x8D\x8F\x90\x9D\xE9\xFF</p>\r\n") << QByteArray("windows-1252");
}

void TestFileCommands::untouchedPageKeepsItsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoding);
    const QString file = path(QStringLiteral("page.html"));
    QVERIFY(writeBytes(file, bytes));
    // Saved is False: Save runs Save As, onto the same name; then Save again without a dialog.
    m_prompts.files = {file, file};
    m_files->OpenDocument();
    // Checked before saving: a wrong encoding could still happen to give the same bytes back, and
    // the row would then pass for the wrong reason.
    QCOMPARE(m_files->pageFormat().encoding, encoding);
    m_files->SaveDocument();
    QCOMPARE(readBytes(file), bytes);
    // Save As and the plain Save take different ways to the file, so both have to keep the bytes.
    m_files->SaveDocument();
    QCOMPARE(readBytes(file), bytes);
    QVERIFY(m_prompts.shown.isEmpty());
}

void TestFileCommands::newPageIsUtf8Again()
{
    const QString file = path(QStringLiteral("old.html"));
    // A lone 0xE9 is invalid UTF-8, so the opened page becomes Windows-1252. The test then shows
    // that this does not carry over to the next page.
    QVERIFY(writeBytes(file, "\xE9"));
    m_prompts.files = {file};
    m_files->OpenDocument();
    // New asks because the page has no saved file of its own, although nothing was edited.
    m_prompts.answers = {Answer::No};
    m_files->NewDocument();
    m_document->SetDocumentText(QStringLiteral("\u00E9"));
    const QString target = path(QStringLiteral("new.html"));
    m_prompts.files = {target};
    m_files->SaveDocumentAs();
    // U+00E9 takes two bytes in UTF-8. Had the old page's encoding stayed, the file would begin
    // with the single byte E9.
    QCOMPARE(readBytes(target), QByteArray("\xC3\xA9\r\n"));
}

// A file given on the command line or dropped on the window: what Open does
// once its dialog has named the file, without the dialog.
void TestFileCommands::handedFileOpensAsOpenDoes()
{
    const QString file = path(QStringLiteral("given.html"));
    QVERIFY(writeBytes(file, "<p>given</p>\r\n"));
    // A name relative to the folder the program was started in.
    const QString startFolder = QDir::currentPath();
    // The current folder belongs to the whole process. It is set back before the result is
    // checked, because a failing check leaves the function at once and later tests would run in a
    // deleted folder.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const bool opened = m_files->OpenFile(QStringLiteral("given.html"));
    QDir::setCurrent(startFolder);
    QVERIFY(opened);
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("<p>given</p>"));
    QVERIFY(m_prompts.shown.isEmpty());
    QVERIFY(m_prompts.dialogs.isEmpty());
    QCOMPARE(m_files->Saved, kFalse);
    QCOMPARE(m_files->DocumentPath, QString());
    // Named by its full path, so Save offers it as Save does after Open.
    QCOMPARE(m_files->dialogFileName(), file);
    m_prompts.files = {std::nullopt};
    m_files->SaveDocument();
    QCOMPARE(m_prompts.dialogs.first().settings.fileName, file);

    // One that cannot be read: the open error, and the page stays.
    m_prompts.clear();
    // Gives the page a known, unedited text, so the failed open asks nothing about saving and the
    // comparison below has something to find.
    m_document->startDocumentText(QStringLiteral("start page"));
    const QString missing = path(QStringLiteral("missing.html"));
    QVERIFY(!m_files->OpenFile(missing));
    QCOMPARE(m_prompts.texts(), QStringList{FileCommands::openError() + missing});
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("start page"));
    QVERIFY(m_prompts.dialogs.isEmpty());
}

void TestFileCommands::handedFileAsksAboutUnsavedEdits_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("opened");
    // The value doubles as the expected result of OpenFile(): false when the user cancels, true
    // when the file was read.
    QTest::addColumn<int>("saveDialogs");
    QTest::newRow("Cancel keeps the page") << Answer::Cancel << false << 0;
    QTest::newRow("No opens the file") << Answer::No << true << 0;
    QTest::newRow("Yes saves, then opens") << Answer::Yes << true << 1;
}

void TestFileCommands::handedFileAsksAboutUnsavedEdits()
{
    QFETCH(Answer, answer);
    QFETCH(bool, opened);
    QFETCH(int, saveDialogs);
    const QString file = path(QStringLiteral("given.html"));
    QVERIFY(writeBytes(file, "given\r\n"));
    // Has to come before the scripting below, which it would clear.
    prepare(State::FreshEdited);
    const QString edited = m_document->GetDocumentText();
    m_prompts.answers = {answer};
    // Used by the Yes row alone; the fresh page has no file yet, so saving it needs a name. In the
    // other rows the number of dialogs shows that it was not asked for.
    m_prompts.files = {path(QStringLiteral("kept.html"))};
    QCOMPARE(m_files->OpenFile(file), opened);
    QCOMPARE(questionsAsked(), 1);
    QCOMPARE(m_prompts.dialogs.size(), saveDialogs);
    // In the Yes row both results count: kept.html holds "start page edited" with its line break,
    // and the editor holds the new file.
    QCOMPARE(m_document->GetDocumentText(), opened ? QStringLiteral("given") : edited);
    if (saveDialogs)
        QCOMPARE(readBytes(path(QStringLiteral("kept.html"))), (edited + QStringLiteral("\r\n")).toUtf8());
}

void TestFileCommands::startDirectory()
{
    // This folder is not created, so the fallback is handed back as it is, without a check that it
    // exists.
    const QString home = QStringLiteral("/home-for-test");
    QCOMPARE(CommonDialog::startDirectory(m_dir->path(), home), m_dir->path());
    QCOMPARE(CommonDialog::startDirectory(path(QStringLiteral("gone")), home), home);
    QCOMPARE(CommonDialog::startDirectory(QString(), home), home);
    QCOMPARE(CommonDialog::startDirectory(QStringLiteral("relative"), home), home);
    // The path exists but is a regular file, in which a dialog cannot start; the fallback is used
    // as for a missing one.
    QVERIFY(writeBytes(path(QStringLiteral("file")), "x"));
    QCOMPARE(CommonDialog::startDirectory(path(QStringLiteral("file")), home), home);
}

// Each dialog starts where it was last confirmed, also in the next run; before
// that, in the home folder, wherever the program itself is installed.
void TestFileCommands::dialogsRememberTheirFolders()
{
    const QString settingsFile = path(QStringLiteral("settings.conf"));
    // A new object over the same settings file stands for the next run of the program. The
    // assignments below build it before the old one is destroyed; that works because QSettings
    // objects on one file in one process see each other's changes.
    auto freshCommands = [&] {
        auto files = std::make_unique<FileCommands>(*m_document, m_prompts);
        files->setUserSettings(UserSettings(std::make_shared<QSettings>(settingsFile, QSettings::IniFormat)));
        files->setHomeDirectory(path(QStringLiteral("home")));
        return files;
    };
    for (const char *folder : {"home", "pages", "site"})
        QVERIFY(QDir().mkpath(path(QString::fromLatin1(folder))));
    const QString opened = path(QStringLiteral("pages/in.html"));
    QVERIFY(writeBytes(opened, "in\r\n"));

    m_files = freshCommands();
    m_prompts.files = {opened, path(QStringLiteral("site/out.html"))};
    m_files->OpenDocument();
    m_files->SaveDocumentAs();
    QCOMPARE(m_prompts.dialogs.at(0).settings.initialDirectory, path(QStringLiteral("home")));
    // Open has just been confirmed in "pages", yet Save As still starts at home: the two dialogs
    // remember their folders separately.
    QCOMPARE(m_prompts.dialogs.at(1).settings.initialDirectory, path(QStringLiteral("home")));

    // The next run: the dialog's file name is empty again, the folders are kept.
    m_prompts.clear();
    m_files = freshCommands();
    m_prompts.files = {std::nullopt, std::nullopt};
    m_files->OpenDocument();
    m_files->SaveDocumentAs();
    // The names in this run are cancelled dialogs, so what they start with can only have come from
    // the settings file.
    QCOMPARE(m_prompts.dialogs.at(0).settings.initialDirectory, path(QStringLiteral("pages")));
    QCOMPARE(m_prompts.dialogs.at(1).settings.initialDirectory, path(QStringLiteral("site")));
    QCOMPARE(m_prompts.dialogs.at(0).settings.fileName, QString());

    // A cancelled dialog changes nothing kept; a folder gone since sends the dialog home.
    QVERIFY(QDir(path(QStringLiteral("site"))).removeRecursively());
    m_prompts.clear();
    m_files = freshCommands();
    m_prompts.files = {std::nullopt, std::nullopt};
    m_files->OpenDocument();
    m_files->SaveDocumentAs();
    QCOMPARE(m_prompts.dialogs.at(0).settings.initialDirectory, path(QStringLiteral("pages")));
    QCOMPARE(m_prompts.dialogs.at(1).settings.initialDirectory, path(QStringLiteral("home")));

    // Without settings the program's start is the home folder too.
    m_prompts.clear();
    // Neither settings nor a home folder are given, which leaves the user's real one as the
    // default. The dialog is cancelled, so nothing in it is touched.
    m_files = std::make_unique<FileCommands>(*m_document, m_prompts);
    m_prompts.files = {std::nullopt};
    m_files->OpenDocument();
    QCOMPARE(m_prompts.dialogs.at(0).settings.initialDirectory, QDir::homePath());
}

void TestFileCommands::printNothing()
{
    m_document->SetDocumentText(QString());
    bool asked = false;
    // Replaces the factory with one that records its call: an empty page has to be refused before
    // a printer is asked for, or the user would see a print dialog for nothing.
    m_printer = [&asked] {
        asked = true;
        return std::unique_ptr<QPrinter>();
    };
    m_files->PrintDocument();
    QCOMPARE(m_prompts.texts(), QStringList{QStringLiteral("There is nothing to print")});
    QCOMPARE(m_prompts.shown.first().title, QStringLiteral("Print Error"));
    QVERIFY(!asked);
}

void TestFileCommands::printToPdf()
{
    const QString pdf = path(QStringLiteral("out.pdf"));
    // The path is captured by value, since the factory is kept in a member that outlives this
    // function. The same goes for the other PDF factories.
    m_printer = [pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    };
    QString text = QStringLiteral("<HTML>\r\n<BODY>Quillmere printed this line</BODY>\r\n");
    // Enough lines for a second page, and the last one must be there too.
    for (int i = 0; i < 120; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    text += QStringLiteral("the very last line");
    m_document->SetDocumentText(text);
    m_files->PrintDocument();
    QCOMPARE(m_prompts.texts(), QStringList{QStringLiteral("Document Printed")});
    QCOMPARE(m_prompts.shown.first().title, QStringLiteral("Printer Status"));
    // Printing must not change the page, neither its text nor its line breaks.
    QCOMPARE(m_document->GetDocumentText(), text);

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // waitForFinished() also returns false when the tool could not be started. The checks of the
    // message and the text have run by then, so a machine without it skips just the look into the
    // PDF.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        QSKIP("pdftotext is not available");
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(printed.contains(QStringLiteral("Quillmere printed this line")), qPrintable(printed.left(200)));
    QVERIFY(printed.contains(QStringLiteral("the very last line")));
    QVERIFY(printed.contains(QLatin1Char('\f'))); // more than one page

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    const QString details = QString::fromUtf8(info.readAllStandardOutput());
    // The word boundary keeps a count such as 12 from being taken for 1. The message carries the
    // tool's whole output, to show what it did report.
    QVERIFY2(!details.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))), qPrintable(details));
}

void TestFileCommands::printBlanksIsNotNothing()
{
    const QString pdf = path(QStringLiteral("blank.pdf"));
    m_printer = [pdf] {
        auto printer = std::make_unique<QPrinter>();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    };
    // A space and a line break are content. Only an empty text counts as nothing to print, so the
    // test is on the length and not on a trimmed text.
    m_document->SetDocumentText(QStringLiteral(" \r\n"));
    m_files->PrintDocument();
    QCOMPARE(m_prompts.texts(), QStringList{QStringLiteral("Document Printed")});
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void TestFileCommands::printWithoutPrinter()
{
    // The factory from init() returns a null pointer. That ends in the same message as a printer
    // that fails, without a crash and without a "Document Printed".
    m_files->PrintDocument();
    QCOMPARE(m_prompts.texts(), QStringList{QStringLiteral("An error occured while attempting to print")});
    QCOMPARE(m_prompts.shown.first().title, QStringLiteral("Printer Error"));
}

void TestFileCommands::printerThatFails()
{
    // A printer whose output cannot be opened fails when printing starts.
    const QString pdf = path(QStringLiteral("gone/out.pdf"));
    m_printer = [pdf] {
        auto printer = std::make_unique<QPrinter>();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    };
    // QtTest also fails the test when an announced warning does not come, so this line checks that
    // printing got as far as starting the painter.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    m_files->PrintDocument();
    QCOMPARE(m_prompts.texts(), QStringList{QStringLiteral("An error occured while attempting to print")});
    QCOMPARE(m_prompts.shown.first().title, QStringLiteral("Printer Error"));
}

// Saved, edited, then another program and Save without a dialog.
void TestFileCommands::anotherProgramWroteTheFile_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QList<Answer>>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");

    // The plain case for comparison: the file is as the last save left it, so Save writes without
    // asking.
    QTest::newRow("nobody") << Writer::None << QList<Answer>{} << false << true;
    QTest::newRow("in place, No") << Writer::InPlace << QList<Answer>{Answer::No} << true << false;
    QTest::newRow("in place, Yes") << Writer::InPlace << QList<Answer>{Answer::Yes} << true << true;
    QTest::newRow("same size, later, No") << Writer::SameSizeLater << QList<Answer>{Answer::No} << true << false;
    // This row and the next leave size and modification time as they were. A check that looks at
    // those two alone would overwrite the other program's work.
    QTest::newRow("replaced, same size and time") << Writer::Replaced << QList<Answer>{Answer::No} << true << false;
    QTest::newRow("in place, same size, time put back")
        << Writer::TimePutBack << QList<Answer>{Answer::No} << true << false;
    // The time is new but the bytes are those last saved, so nothing would be lost and nothing is
    // asked. The contents decide, not the time.
    QTest::newRow("touched, same bytes") << Writer::Touched << QList<Answer>{} << false << true;
    // With no file at the path there is nothing to overwrite; Save simply creates it again.
    QTest::newRow("deleted") << Writer::Deleted << QList<Answer>{} << false << true;
    QTest::newRow("moved away") << Writer::MovedAway << QList<Answer>{} << false << true;
}

void TestFileCommands::anotherProgramWroteTheFile()
{
    QFETCH(Writer, writer);
    QFETCH(QList<Answer>, answers);
    QFETCH(bool, asked);
    QFETCH(bool, written);

    const QString target = path(QStringLiteral("page.html"));
    m_document->SetDocumentText(QStringLiteral("mine"));
    m_prompts.files = {target};
    m_files->SaveDocumentAs();
    // Edited before the other program writes, so there is text to lose on both sides when the
    // question comes.
    m_document->SetDocumentText(QStringLiteral("mine, edited"));
    anotherProgram(writer, target);
    // Read after the other program is done, as the yardstick for No: the file must stay exactly
    // like this.
    const QByteArray theirs = readBytes(target);

    m_prompts.clear();
    m_prompts.answers = answers;
    QCOMPARE(m_files->SaveDocument(), written);
    QVERIFY(m_prompts.answers.isEmpty());
    QVERIFY(m_prompts.dialogs.isEmpty());
    if (asked) {
        QCOMPARE(m_prompts.shown.size(), 1);
        QCOMPARE(m_prompts.shown.first().text,
                 QStringLiteral("The file %1 has been changed by another program since it was opened or saved. "
                                "Overwrite it with your text?")
                     .arg(target));
        QCOMPARE(m_prompts.shown.first().title, QString());
        // The default button is No, so pressing Enter without reading does not destroy the other
        // program's version.
        QCOMPARE(m_prompts.shown.first().buttons, UserPrompts::Buttons::YesNoDefaultNo);
    } else {
        QVERIFY(m_prompts.shown.isEmpty());
    }
    QCOMPARE(readBytes(target), written ? QByteArray("mine, edited\r\n") : theirs);
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("mine, edited"));
    // After No the edit is still unsaved and has to count as such, so that closing the page later
    // asks about it.
    QCOMPARE(m_document->isModified(), !written);
    QCOMPARE(m_files->Saved, kTrue);
    QCOMPARE(m_files->DocumentPath, target);

    // Written: the file is ours again, the next Save asks nothing.
    if (written) {
        // Each write makes the new state of the file the known one. Without that step the program
        // would take its own save for a change by someone else.
        m_prompts.clear();
        m_document->SetDocumentText(QStringLiteral("mine, third"));
        QVERIFY(m_files->SaveDocument());
        QVERIFY(m_prompts.shown.isEmpty());
        QCOMPARE(readBytes(target), QByteArray("mine, third\r\n"));
    }
}

// Yes to the save question, then No to overwriting: the command that asked stops.
void TestFileCommands::declinedOverwriteStopsTheCommand_data()
{
    QTest::addColumn<Command>("command");
    QTest::newRow("New") << Command::New;
    QTest::newRow("Close") << Command::Close;
    QTest::newRow("Exit") << Command::Exit;
    QTest::newRow("window close") << Command::WindowClose;
    QTest::newRow("Open") << Command::Open;
}

void TestFileCommands::declinedOverwriteStopsTheCommand()
{
    QFETCH(Command, command);
    prepare(State::SavedEdited);
    const QString target = path(QStringLiteral("saved.html"));
    anotherProgram(Writer::InPlace, target);
    const QString textBefore = m_document->GetDocumentText();

    // The first answer goes to the save question, the second to the overwrite question that the
    // save then raises.
    m_prompts.answers = {Answer::Yes, Answer::No};
    // Starts as false for the commands that return nothing; whether those stopped is seen from the
    // page text and the missing dialog.
    bool goesOn = false;
    switch (command) {
    case Command::New: m_files->NewDocument(); break;
    case Command::Close: m_files->CloseDocument(); break;
    case Command::Exit: goesOn = m_files->Exit(); break;
    case Command::WindowClose: goesOn = m_files->CanCloseWindow(); break;
    case Command::Open: m_files->OpenDocument(); break; // no dialog comes up
    }
    // The overwrite question's No has to travel back through the save to the command. If it were
    // taken for a finished save, the page would be replaced and the edits lost.
    QCOMPARE(m_prompts.texts(), (QStringList{FileCommands::saveQuestion(), FileCommands::overwriteQuestion(target)}));
    QVERIFY(!goesOn);
    QVERIFY(m_prompts.dialogs.isEmpty());
    QCOMPARE(readBytes(target), QByteArray("their page\r\n"));
    QCOMPARE(m_document->GetDocumentText(), textBefore);
    QVERIFY(m_document->isModified());
    QCOMPARE(m_files->Saved, kTrue);
}

// An opened page saved through the dialog onto its own file, onto another,
// and after New onto the old one.
void TestFileCommands::saveAsOntoThePageFileIsChecked()
{
    const QString page = path(QStringLiteral("page.html"));
    QVERIFY(writeBytes(page, "opened\r\n"));
    m_prompts.files = {page};
    m_files->OpenDocument();
    QCOMPARE(m_files->Saved, kFalse);
    // The page has been opened but not saved, so the file known to the program is the one it read.
    anotherProgram(Writer::InPlace, page);

    m_prompts.clear();
    m_prompts.files = {page};
    m_prompts.answers = {Answer::No};
    // Choosing the page's own file in the dialog leads to the overwrite question as well;
    // confirming a name there says nothing about changes since the page was opened.
    QVERIFY(!m_files->SaveDocument());
    QCOMPARE(m_prompts.texts(), QStringList{FileCommands::overwriteQuestion(page)});
    QCOMPARE(readBytes(page), QByteArray("their page\r\n"));
    QCOMPARE(m_files->Saved, kFalse);

    const QString other = path(QStringLiteral("other.html"));
    m_prompts.clear();
    m_prompts.files = {other};
    // The target is not the page's own file, so its state is not compared with anything and no
    // question comes up.
    QVERIFY(m_files->SaveDocument());
    QVERIFY(m_prompts.shown.isEmpty());
    QCOMPARE(readBytes(other), QByteArray("opened\r\n"));

    // After New the page is no file's: its Save As dialog alone guards the old one.
    m_files->NewDocument();
    anotherProgram(Writer::InPlace, other, "theirs again\r\n");
    m_prompts.clear();
    m_prompts.files = {other};
    QVERIFY(m_files->SaveDocument());
    QVERIFY(m_prompts.shown.isEmpty());
    QCOMPARE(readBytes(other), (PageTemplates::NewPage() + QStringLiteral("\r\n")).toUtf8());
}

// No writes nothing; the next Save asks again, as the file is still theirs.
void TestFileCommands::overwriteQuestionAsksOncePerChange()
{
    const QString target = path(QStringLiteral("page.html"));
    m_prompts.files = {target};
    m_files->SaveDocumentAs();
    anotherProgram(Writer::InPlace, target);
    m_prompts.clear();
    // One answer for each of the two saves. A declined save does not accept the other program's
    // version as known, so the second has to ask again.
    m_prompts.answers = {Answer::No, Answer::No};
    QVERIFY(!m_files->SaveDocument());
    QVERIFY(!m_files->SaveDocument());
    QCOMPARE(m_prompts.shown.size(), 2);
    // Having been asked, coming back to the window asks nothing more.
    m_files->checkFileOnDisk();
    QCOMPARE(m_prompts.shown.size(), 2);
    QCOMPARE(readBytes(target), QByteArray("their page\r\n"));
}

// The main window became active after another program changed the file.
void TestFileCommands::fileChangedOnDisk_data()
{
    QTest::addColumn<bool>("edited");
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QList<Answer>>("answers");
    // Tells which box to expect: "reload" for the question with Yes and No, "edited" for the
    // notice with OK alone, and empty for none.
    QTest::addColumn<QString>("shown"); // reload, edited or nothing
    QTest::addColumn<QString>("textAfter");

    const QString mine = QStringLiteral("mine");
    const QString theirs = QStringLiteral("their page");
    QTest::newRow("unchanged") << false << Writer::None << QList<Answer>{} << QString() << mine;
    QTest::newRow("changed, reload Yes") << false << Writer::InPlace << QList<Answer>{Answer::Yes}
                                         << QStringLiteral("reload") << theirs;
    QTest::newRow("changed, reload No") << false << Writer::InPlace << QList<Answer>{Answer::No}
                                        << QStringLiteral("reload") << mine;
    // The other program puts in a file of the same size. "mine" with CR LF is 6 bytes, so the new
    // text is six letters long, with no line break to take off.
    QTest::newRow("replaced, reload Yes") << false << Writer::Replaced << QList<Answer>{Answer::Yes}
                                          << QStringLiteral("reload") << QStringLiteral("rrrrrr");
    // With edits on the page no reload is offered, since it would discard them. The box just
    // informs, so no answer is scripted.
    QTest::newRow("changed under edits") << true << Writer::InPlace << QList<Answer>{} << QStringLiteral("edited")
                                         << QStringLiteral("mine, edited");
    QTest::newRow("touched, same bytes") << false << Writer::Touched << QList<Answer>{} << QString() << mine;
    QTest::newRow("touched under edits") << true << Writer::Touched << QList<Answer>{} << QString()
                                         << QStringLiteral("mine, edited");
    // A deleted file cannot be reloaded, and the text in the editor may be the last copy; the page
    // stays as it is, without a box.
    QTest::newRow("deleted") << false << Writer::Deleted << QList<Answer>{} << QString() << mine;
    QTest::newRow("deleted under edits") << true << Writer::Deleted << QList<Answer>{} << QString()
                                         << QStringLiteral("mine, edited");
}

void TestFileCommands::fileChangedOnDisk()
{
    QFETCH(bool, edited);
    QFETCH(Writer, writer);
    QFETCH(QList<Answer>, answers);
    QFETCH(QString, shown);
    QFETCH(QString, textAfter);

    // Opened, so the page file is one the program read (the fixture's start
    // page was never written anywhere).
    const QString target = path(QStringLiteral("page.html"));
    // Written and opened rather than saved, so Saved is kFalse throughout. That shows that the
    // check follows the page's file and not the Saved flag.
    QVERIFY(writeBytes(target, "mine\r\n"));
    m_prompts.files = {target};
    m_files->OpenDocument();
    if (edited)
        m_document->SetDocumentText(QStringLiteral("mine, edited"));
    anotherProgram(writer, target);

    m_prompts.clear();
    m_prompts.answers = answers;
    m_files->checkFileOnDisk();
    // An unused answer would mean that the expected question did not come up.
    QVERIFY(m_prompts.answers.isEmpty());
    if (shown.isEmpty()) {
        QVERIFY(m_prompts.shown.isEmpty());
    } else {
        QCOMPARE(m_prompts.shown.size(), 1);
        const ScriptedPrompts::Shown box = m_prompts.shown.first();
        if (shown == QLatin1String("reload")) {
            QCOMPARE(box.text,
                     QStringLiteral("The file %1 has been changed by another program. Reload it?").arg(target));
            QCOMPARE(box.buttons, UserPrompts::Buttons::YesNo);
        } else {
            QCOMPARE(box.text, FileCommands::changedWhileEdited(target));
            QCOMPARE(box.buttons, UserPrompts::Buttons::Ok);
        }
        QCOMPARE(box.title, QString());
    }
    QCOMPARE(m_document->GetDocumentText(), textAfter);
    // A reload leaves the page unedited, and declining one does not turn it into an edited page
    // either.
    QCOMPARE(m_document->isModified(), edited);
    // Reading the file again is an open, not a save, so the flag keeps its value.
    QCOMPARE(m_files->Saved, kFalse);

    // One question per change: coming back again asks nothing ...
    m_prompts.clear();
    m_files->checkFileOnDisk();
    QVERIFY(m_prompts.shown.isEmpty());
    // The remaining part is run for the two rows that change the file in place under an unedited
    // page; there a second change with new contents must bring a new question.
    if (writer != Writer::InPlace || edited)
        return;
    // ... until the file changes once more.
    anotherProgram(Writer::InPlace, target, "their second page\r\n");
    m_prompts.answers = {Answer::No};
    m_files->checkFileOnDisk();
    QCOMPARE(m_prompts.shown.size(), 1);
}

// A long Replace All lets the window paint while it keeps the user's input,
// and the window may be activated meanwhile: a question then could never be
// answered (its keys and clicks are held too), so none is asked until the
// input is the user's again.
void TestFileCommands::fileChangedDuringALongReplaceAll()
{
    // The page's file is changed on disk first, so a check made at a bad moment has something to
    // ask about.
    const QString target = path(QStringLiteral("page.html"));
    openThenChangeOnDisk(*m_files, m_prompts, target);
    // Setting the text counts as an edit, so the notice expected at the end is the one for a
    // changed page. The 5000 lines with an "a" in each make the replacement long.
    m_document->SetDocumentText(QStringLiteral("<P>a b</P>\r\n").repeated(5000));
    // Filled by the dialog factory below with the editor that FindReplace passes in, so the test
    // can start Replace All on it directly.
    Search::Editor *buttons = nullptr;
    FindReplace find(*m_document,
                     [&](Search::State &, Search::Editor &editor) {
                         buttons = &editor;
                         return new QWidget;
                     },
                     {});
    // The factory has to have run before Replace All, since buttons is null until then. The dialog
    // itself is not needed and is hidden right away.
    find.ShowFind();
    find.dialog()->hide();
    // Pieces of a few bytes: long enough for the window to paint between them.
    find.setPieceLimits({8, 0});
    // Replace All reports to a dialog; this one ignores what it is told, so no box is shown and
    // nothing waits for input.
    struct : Search::Dialog
    {
        void showMessage(const QString &) override { }
        void setReplaceButtonsEnabled(bool) override { }
        void hideDialog() override { }
    } dialog;
    bool replacing = false;
    bool checkedDuring = false;
    // A timer of zero fires when events are next processed, which happens inside Replace All
    // between two pieces. The flag taken in the callback proves that it ran there and not
    // afterwards.
    QTimer::singleShot(0, m_host.get(), [&] {
        checkedDuring = replacing;
        m_files->checkFileOnDisk();
    });
    Search::State state;
    replacing = true;
    // Runs to its end before it returns, so replacing is true for exactly the time in which the
    // callback has to come.
    Search::ReplaceAllButton_Click(state, *buttons, dialog, {QStringLiteral("a"), QStringLiteral("an")});
    replacing = false;
    // Without this the next check could pass just because the callback had not run yet.
    QVERIFY(checkedDuring);
    QCOMPARE(m_prompts.shown.size(), 0);
    // Once it is done, the next activation tells.
    m_files->checkFileOnDisk();
    // The check that came too early must not have marked the change as told, or the user would not
    // hear of it at all.
    QCOMPARE(m_prompts.texts(), QStringList{FileCommands::changedWhileEdited(target)});
}

// The window is activated again while the question is up (the box itself
// takes and gives back the focus): no second question.
void TestFileCommands::fileChangedWhileAsking()
{
    const QString target = path(QStringLiteral("page.html"));
    openThenChangeOnDisk(*m_files, m_prompts, target);
    m_prompts.answers = {Answer::Yes};
    int nested = 0;
    // Called while the box is up, this stands for the window being activated again. It goes back
    // into checkFileOnDisk() from inside the first call.
    m_prompts.whileShown = [&](const ScriptedPrompts::Shown &) {
        ++nested;
        m_files->checkFileOnDisk();
    };
    m_files->checkFileOnDisk();
    // A second question would have called the hook again, so a count of one shows that the nested
    // check returned without a box.
    QCOMPARE(nested, 1);
    QCOMPARE(m_prompts.shown.size(), 1);
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("their page"));
    // The file now read is the page's: Save writes without a question.
    m_prompts.clear();
    m_document->SetDocumentText(QStringLiteral("mine again"));
    // Saved is still kFalse, so Save goes through the dialog. No overwrite question follows,
    // because the reload made the file's new contents the known ones.
    m_prompts.files = {target};
    QVERIFY(m_files->SaveDocument());
    QVERIFY(m_prompts.shown.isEmpty());
}

// The question runs out of memory (the box throws): the next change of the
// file is still asked about, not taken for a question still up.
void TestFileCommands::questionThatRunsOutOfMemory()
{
    const QString target = path(QStringLiteral("page.html"));
    openThenChangeOnDisk(*m_files, m_prompts, target);
    // The exception leaves from within the box, just where the command is marked as asking. That
    // mark has to be taken back on the way out, or later checks would return at once.
    m_prompts.whileShown = [](const ScriptedPrompts::Shown &) { throw std::bad_alloc(); };
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, m_files->checkFileOnDisk());
    // Also has to drop the throwing hook, since the next question would otherwise fail in the same
    // way.
    m_prompts.clear();
    anotherProgram(Writer::InPlace, target, "their second page\r\n");
    // No keeps the page as it is. What matters is that the box came up at all, which the count
    // below shows.
    m_prompts.answers = {Answer::No};
    m_files->checkFileOnDisk();
    QCOMPARE(m_prompts.shown.size(), 1);
}

// Supplies main() with an application object, which the widgets and the event loop need. The moc
// file is included below because the Q_OBJECT class is declared in this source and not in a
// header.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
