// The recovery copy of unsaved text on the real editor: written soon after an
// edit, removed whenever the page has no unsaved edits any more, offered at
// the next start when its program did not end normally, and never taken from
// a program that is still running.
#include "core/files/recoverystore.h"
#include "core/page/pagetemplates.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "document/findreplace.h"
#include "document/recoverycopy.h"
#include "support/editorfixture.h"
#include "support/filebytes.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include "core/files/recoveryjournal.h"
#include "core/search/findcommands.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QRandomGenerator>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using Answer = UserPrompts::Answer;
using Owner = RecoveryStore::Owner;

namespace {

// A program that is running while the test looks, and ends when told to.
struct OtherProgram
{
    QProcess process;
    OtherProgram()
    {
        // The sleep outlasts any check made while the object lives. waitForStarted() blocks until
        // the process exists, because processId() gives no usable id before that.
        process.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        process.waitForStarted();
    }
    ~OtherProgram() { end(); }
    // The identity is looked up from the live process id. If the lookup finds nothing, a default
    // Owner comes back instead of a failure, so a test that needs a real process has to check the
    // result, as leftCopyOffered() does with pid > 0.
    Owner owner() const { return RecoveryStore::processOf(process.processId()).value_or(Owner{}); }
    void end()
    {
        // Tests call end() themselves and the destructor calls it again, so the second call must
        // do nothing.
        if (process.state() == QProcess::NotRunning)
            return;
        process.kill();
        // Waiting also reaps the child. Until then the killed process still has an entry under its
        // id and could be found by a lookup.
        process.waitForFinished();
    }
};

// A copy as a program of that owner would have left it.
QString plantCopy(const QString &folder, const Owner &owner, const QByteArray &text,
                  const RecoveryStore::Page &page = {}, int ageSeconds = 60)
{
    const QString file = RecoveryStore(folder, owner).ownFile();
    writeBytes(file, RecoveryStore::copyOf(page, text));
    QFile copy(file);
    copy.open(QIODevice::ReadWrite);
    copy.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    return file;
}

// The names come sorted, so a test can compare the whole list. Folders and hidden files are left
// out.
QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

// A program of this boot and id that is not running: what a kill leaves.
Owner killed(int which)
{
    const Owner self = RecoveryStore::currentProcess();
    return {self.boot, self.pid, self.started + quint64(which)};
}

mode_t modeOf(const QString &path)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Minified mark-up: long lines, which the editor holds with display breaks.
QByteArray markup(qsizetype bytes, QRandomGenerator &random)
{
    static const char *pieces[] = {"<P>",       "</P>",   "<TD ALIGN=\"left\">", "</TD>", "caf\xc3\xa9 ",
                                   "\xd0\x96 ", "price ", "\xf0\x9f\x8c\xbb",    "<B>",   "</B>",
                                   "words ",    "\r\n"};
    QByteArray text;
    while (text.size() < bytes)
        text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
}

// What a copy's bytes restore, as the next start would read them.
std::optional<RecoveryStore::Copy> restoredFrom(const QByteArray &bytes)
{
    static QTemporaryDir scratch;
    const QString file = scratch.filePath(QStringLiteral("cut.recovery"));
    writeBytes(file, bytes);
    return RecoveryStore::read(file);
}

} // namespace

class TestRecoveryCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Standard paths point to a test location from here on, so the run does not touch the user's
    // own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void headerKeepsPageAndFile();
    void writtenSoonAfterAnEdit();
    void copiedWhileTypingGoesOn();
    void removedWhenNothingIsUnsaved_data();
    void removedWhenNothingIsUnsaved();
    void keptWhenExitIsCancelled();

    void leftCopyOffered_data();
    void leftCopyOffered();
    void restoredPageSavesWhereItBelongs();
    void declinedCopyIsDiscarded();
    void newestOfSeveralOffered();
    void runningProgramsCopyLeftAlone();
    void twoProgramsCannotTakeTheSameCopy();
    void unreadableCopyLeftAsItIs();
    void halfWrittenBaseOfAKilledProgramRemoved();

    void randomWalkRestoresEveryCut_data();
    void randomWalkRestoresEveryCut();
    void fileChangedBetweenKillAndRestart_data();
    void fileChangedBetweenKillAndRestart();
    void baseChangedWhileEditing();
    void savedFileThatReadsBackOtherwise_data();
    void savedFileThatReadsBackOtherwise();
    void compactionUnderLoad();
    void editsLargerThanThePageAreNotHeld();
    void oneRecordPerActionOrBurst();
    void replaceAllInPiecesIsCopied();
    void typingWritesWhatWasTyped_data();
    void typingWritesWhatWasTyped();
    void privateWhateverTheUmask();
    void cannotCopySaidOnce();

private:
    void edit(const QString &text = QStringLiteral(" typed"));
    void makeCopy(std::unique_ptr<RecoveryCopy> &copy);
    QString page(const QString &name) const { return m_pages->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_folder; // the recovery folder
    std::unique_ptr<QTemporaryDir> m_pages;  // where the user's pages are
    std::unique_ptr<EditorFixture> m_editor;
    // Belongs to m_editor and is valid only as long as that fixture lives; init() sets it anew for
    // each test.
    EditorDocument *m_document = nullptr;
    ScriptedPrompts m_prompts;
    std::unique_ptr<FileCommands> m_files;
    // Works on *m_document and calls back into m_files, so it has to be destroyed before both.
    std::unique_ptr<RecoveryCopy> m_copy;
};

void TestRecoveryCopy::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_pages = std::make_unique<QTemporaryDir>();
    m_editor = std::make_unique<EditorFixture>();
    m_document = m_editor->document;
    m_prompts.clear();
    m_files = std::make_unique<FileCommands>(*m_document, m_prompts);
    m_files->setHomeDirectory(m_pages->path());
    m_document->startDocumentText(PageTemplates::StartupPage());
    makeCopy(m_copy);
}

void TestRecoveryCopy::makeCopy(std::unique_ptr<RecoveryCopy> &copy)
{
    // The page details are asked for through the callback when they are needed, so a later save or
    // open is reflected in them. On a pointer already in use the new object is built before the
    // old one is destroyed, and both use the same file name; call finish() on the old one first,
    // as newestOfSeveralOffered() does.
    copy = std::make_unique<RecoveryCopy>(
        *m_document, [this] { return m_files->recoveryPage(); }, RecoveryStore(m_folder->path()));
}

void TestRecoveryCopy::cleanup()
{
    // The reverse of the order in init(). The copy goes first because it uses the document and
    // m_files, and because it removes its file while the folder is still there.
    m_copy.reset();
    m_files.reset();
    m_editor.reset();
    m_pages.reset();
    m_folder.reset();
}

void TestRecoveryCopy::edit(const QString &text)
{
    m_document->SetSelectionStart(m_document->textLength());
    m_document->ReplaceSelection(text);
}

void TestRecoveryCopy::headerKeepsPageAndFile()
{
    RecoveryStore::Page page;
    page.path = QStringLiteral("/home/ann/a page\n\"quoted\".html");
    page.encoding = QStringLiteral("UTF-16LE");
    page.bom = true;
    page.lineBreaks = QStringLiteral("lf");
    page.file = {true, 0xfedcba9876543210ULL, 0x8000000000000001ULL, 123456789012345, 1'700'000'000'123'456'789};
    const QString file = m_folder->filePath(QStringLiteral("copy"));
    const QByteArray text("line one\r\nline\ntwo\r\n\0nul", 24);
    writeBytes(file, RecoveryStore::copyOf(page, text));
    const std::optional<RecoveryStore::Copy> copy = RecoveryStore::read(file);
    QVERIFY(copy);
    QCOMPARE(copy->page.path, page.path);
    QCOMPARE(copy->page.encoding, page.encoding);
    QCOMPARE(copy->page.bom, page.bom);
    QCOMPARE(copy->page.lineBreaks, page.lineBreaks);
    QVERIFY(copy->page.file == page.file);
    QCOMPARE(copy->text, text);
}

// Typed on the real widget: the copy is due at most a second later and then
// holds the editor's bytes, with the page's file beside them.
void TestRecoveryCopy::writtenSoonAfterAnEdit()
{
    const QString target = page(QStringLiteral("mine.html"));
    m_prompts.files = {target};
    m_files->SaveDocumentAs();
    QVERIFY(!QFile::exists(m_copy->file()));
    QVERIFY(!m_copy->isScheduled());

    m_document->Text1()->setFocus();
    QTest::keyClicks(m_document->Text1(), QStringLiteral("Ann "));
    m_document->ReplaceSelection(QStringLiteral("\u00e9"));
    QVERIFY(m_copy->isScheduled());
    QVERIFY(m_copy->remainingMs() <= 2000);
    static_assert(RecoveryCopy::kDelayMs <= 1500, "leaves time for the write within two seconds");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_copy->file()), 10000);
    QVERIFY(QFileInfo(m_copy->file()).absolutePath() == m_folder->path());

    m_copy->waitUntilWritten();
    // Saved as UTF-8, which reads back as the very text: the file is the base.
    QVERIFY(m_copy->baseIsPageFile());
    const std::optional<RecoveryStore::Copy> copy = RecoveryStore::read(m_copy->file());
    QVERIFY(copy);
    QCOMPARE(copy->text, m_document->utf8Text().toByteArray());
    QVERIFY(copy->text.startsWith("Ann \xc3\xa9"));
    QCOMPARE(copy->page.path, target);
    QCOMPARE(copy->page.encoding, QStringLiteral("UTF-8"));
    QVERIFY(!copy->page.bom);
    QCOMPARE(copy->page.lineBreaks, QStringLiteral("crlf"));
    QVERIFY(copy->page.file == FileIdentity::of(target));
    // One file, named after this process.
    QCOMPARE(filesIn(m_folder->path()).size(), 1);
    QVERIFY(filesIn(m_folder->path()).first().contains(QString::number(::getpid())));
}

// A key every 100 ms for three seconds: the copy comes while typing goes on,
// not only after a pause.
void TestRecoveryCopy::copiedWhileTypingGoesOn()
{
    bool copiedWhileTyping = false;
    // Thirty edits 100 ms apart, ending at the first one that finds the file. A longer delay that
    // started over with each edit would never run out here, and the flag would stay false.
    for (int i = 0; i < 30 && !copiedWhileTyping; ++i) {
        edit(QStringLiteral("x"));
        QTest::qWait(100);
        copiedWhileTyping = QFile::exists(m_copy->file());
    }
    QVERIFY(copiedWhileTyping);
}

// The ways a page can come to have no unsaved edits. Each value has a row in the data function and
// a case in the switch below; a new one needs both.
enum class Point { Save, UndoneToSaved, New, Open, ExitAnsweredNo, CleanEnd };
Q_DECLARE_METATYPE(Point)

void TestRecoveryCopy::removedWhenNothingIsUnsaved_data()
{
    QTest::addColumn<Point>("point");
    QTest::newRow("a save") << Point::Save;
    QTest::newRow("undone to the saved text") << Point::UndoneToSaved;
    QTest::newRow("New") << Point::New;
    QTest::newRow("Open") << Point::Open;
    QTest::newRow("No to saving at Exit") << Point::ExitAnsweredNo;
    QTest::newRow("a clean end") << Point::CleanEnd;
}

void TestRecoveryCopy::removedWhenNothingIsUnsaved()
{
    QFETCH(Point, point);
    const QString opened = page(QStringLiteral("opened.html"));
    writeBytes(opened, "opened\r\n");
    edit();
    // No delay has passed since the edit, yet the file must be there after this call. Without a
    // copy to begin with, the checks for its removal would pass without proving anything.
    m_copy->waitUntilWritten();
    QVERIFY(QFile::exists(m_copy->file()));

    switch (point) {
    case Point::Save:
        m_prompts.files = {page(QStringLiteral("saved.html"))};
        QVERIFY(m_files->SaveDocument());
        break;
    // Back at the text that counts as saved, the document is unmodified again although no file was
    // written.
    case Point::UndoneToSaved: m_document->Text1()->undo(); break;
    case Point::New:
        m_prompts.answers = {Answer::No};
        m_files->NewDocument();
        break;
    case Point::Open:
        m_prompts.answers = {Answer::No};
        m_prompts.files = {opened};
        m_files->OpenDocument();
        break;
    case Point::ExitAnsweredNo:
        m_prompts.answers = {Answer::No};
        QVERIFY(m_files->Exit());
        // The main window ends the copy when the program ends.
        m_copy->finish();
        break;
    // Destroying the object must remove the file by itself. m_copy is null from here on, hence the
    // check before the wait below.
    case Point::CleanEnd: m_copy.reset(); break;
    }
    if (m_copy)
        m_copy->waitUntilWritten();
    // A fresh store for this process gives the same file name as the copy used, so this also works
    // once m_copy is gone. The empty list then shows that nothing was left under another name
    // either.
    QVERIFY(!QFile::exists(RecoveryStore(m_folder->path()).ownFile()));
    QCOMPARE(filesIn(m_folder->path()), QStringList());

    // Typing again after a save or New makes a new copy.
    if (point == Point::Save || point == Point::New) {
        edit();
        m_copy->waitUntilWritten();
        QVERIFY(QFile::exists(m_copy->file()));
    }
}

void TestRecoveryCopy::keptWhenExitIsCancelled()
{
    edit();
    m_copy->waitUntilWritten();
    m_prompts.answers = {Answer::Cancel};
    QVERIFY(!m_files->Exit());
    // Lets work that Exit may have set off come to its end, so a removal by mistake would show in
    // the next check.
    m_copy->waitUntilWritten();
    QVERIFY(QFile::exists(m_copy->file()));
}

// Copies whose program is gone, however it is told apart.
void TestRecoveryCopy::leftCopyOffered_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("its process has ended") << 0;
    QTest::newRow("its id now belongs to another process") << 1;
    QTest::newRow("from before the last boot") << 2;
}

void TestRecoveryCopy::leftCopyOffered()
{
    QFETCH(int, how);
    const Owner self = RecoveryStore::currentProcess();
    Owner gone;
    if (how == 0) {
        OtherProgram other;
        gone = other.owner();
        QVERIFY(gone.pid > 0);
        other.end();
    } else if (how == 1) {
        gone = {self.boot, self.pid, self.started + 1};
    } else {
        gone = {QStringLiteral("0b00700b0070"), self.pid, self.started};
    }
    QVERIFY(!RecoveryStore::isRunning(gone));
    const QString left = plantCopy(m_folder->path(), gone, "<P>typed before the crash</P>\r\n");

    m_prompts.answers = {Answer::Yes};
    m_copy->offerLeftCopy(m_prompts, [this](const RecoveryStore::Copy &copy) { m_files->restoreRecovered(copy); });
    QCOMPARE(m_prompts.shown.size(), 1);
    QCOMPARE(m_prompts.shown.first().text,
             QStringLiteral("Quillmere was closed before your last changes were saved. Restore them?"));
    QCOMPARE(m_prompts.shown.first().buttons, UserPrompts::Buttons::YesNo);
    QCOMPARE(m_prompts.shown.first().title, QString());

    // Unsaved edits of a page never saved: Save asks for a name.
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("<P>typed before the crash</P>\r\n"));
    QVERIFY(m_document->isModified());
    QCOMPARE(m_files->Saved, kFalse);
    // The text now lives in this program's copy; the old one is gone.
    QVERIFY(!QFile::exists(left));
    QCOMPARE(filesIn(m_folder->path()), QStringList{QFileInfo(m_copy->file()).fileName()});
    QCOMPARE(RecoveryStore::read(m_copy->file())->text, QByteArray("<P>typed before the crash</P>\r\n"));
}

// The copy of a saved page goes back to its file: Save writes there, through
// the check for another program's change.
void TestRecoveryCopy::restoredPageSavesWhereItBelongs()
{
    const QString target = page(QStringLiteral("home.html"));
    writeBytes(target, "saved text\r\n");
    RecoveryStore::Page left;
    left.path = target;
    left.encoding = QStringLiteral("windows-1252");
    left.lineBreaks = QStringLiteral("lf");
    left.file = FileIdentity::of(target);
    const Owner self = RecoveryStore::currentProcess();
    plantCopy(m_folder->path(), {self.boot, self.pid, self.started + 1}, "saved text, edited \xc3\xa9", left);

    m_prompts.answers = {Answer::Yes};
    m_copy->offerLeftCopy(m_prompts, [this](const RecoveryStore::Copy &copy) { m_files->restoreRecovered(copy); });
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("saved text, edited \u00e9"));
    QVERIFY(m_document->isModified());
    QCOMPARE(m_files->Saved, kTrue);
    QCOMPARE(m_files->dialogFileName(), target);
    QCOMPARE(m_files->pageFormat().encoding, QByteArray("windows-1252"));
    QCOMPARE(m_files->pageFormat().lineBreaks, PageFile::LineBreaks::Lf);
    // Undo cannot make the restored text count as saved.
    m_document->Text1()->undo();
    QVERIFY(m_document->isModified());

    m_prompts.clear();
    QVERIFY(m_files->SaveDocument());
    QVERIFY(m_prompts.shown.isEmpty());
    QVERIFY(m_prompts.dialogs.isEmpty());
    QCOMPARE(readBytes(target), QByteArray("saved text, edited \xe9\n"));
    QVERIFY(!m_document->isModified());
    m_copy->waitUntilWritten();
    QCOMPARE(filesIn(m_folder->path()), QStringList());

    // Had another program written the file meanwhile, Save would have asked.
    plantCopy(m_folder->path(), {self.boot, self.pid, self.started + 2}, "second", left);
    m_prompts.answers = {Answer::Yes, Answer::No};
    m_copy->offerLeftCopy(m_prompts, [this](const RecoveryStore::Copy &copy) { m_files->restoreRecovered(copy); });
    QVERIFY(!m_files->SaveDocument());
    QCOMPARE(m_prompts.texts().last(), FileCommands::overwriteQuestion(target));
    QCOMPARE(readBytes(target), QByteArray("saved text, edited \xe9\n"));
}

void TestRecoveryCopy::declinedCopyIsDiscarded()
{
    const Owner self = RecoveryStore::currentProcess();
    const QString left = plantCopy(m_folder->path(), {self.boot, self.pid, self.started + 1}, "unwanted");
    m_prompts.answers = {Answer::No};
    bool restored = false;
    m_copy->offerLeftCopy(m_prompts, [&](const RecoveryStore::Copy &) { restored = true; });
    QVERIFY(!restored);
    QCOMPARE(m_prompts.shown.size(), 1);
    QCOMPARE(m_document->GetDocumentText(), PageTemplates::StartupPage());
    QVERIFY(!m_document->isModified());
    QCOMPARE(filesIn(m_folder->path()), QStringList());
    // Nothing left to offer at the next start.
    m_prompts.clear();
    m_copy->offerLeftCopy(m_prompts, [&](const RecoveryStore::Copy &) { restored = true; });
    QVERIFY(m_prompts.shown.isEmpty());
}

void TestRecoveryCopy::newestOfSeveralOffered()
{
    const Owner self = RecoveryStore::currentProcess();
    // Ages of 300, 10 and 600 seconds are given to start times 1, 2 and 3, so neither the order of
    // the names nor the order of writing puts the newest first by chance.
    const QString old = plantCopy(m_folder->path(), {self.boot, self.pid, self.started + 1}, "old", {}, 300);
    const QString newest = plantCopy(m_folder->path(), {self.boot, self.pid, self.started + 2}, "newest", {}, 10);
    const QString older = plantCopy(m_folder->path(), {self.boot, self.pid, self.started + 3}, "older", {}, 600);
    QStringList offered;
    auto restore = [&](const RecoveryStore::Copy &copy) { offered << QString::fromUtf8(copy.text); };
    m_prompts.answers = {Answer::Yes};
    m_copy->offerLeftCopy(m_prompts, restore);
    QCOMPARE(offered, QStringList{QStringLiteral("newest")});
    QCOMPARE(m_prompts.shown.size(), 1);
    // Only the copy that was offered is used up; the other two stay for later starts.
    QVERIFY(!QFile::exists(newest));
    QVERIFY(QFile::exists(old));
    QVERIFY(QFile::exists(older));

    // The next start offers the next newest.
    m_copy->finish();
    makeCopy(m_copy);
    m_prompts.answers = {Answer::No};
    m_copy->offerLeftCopy(m_prompts, restore);
    // The prompts were not cleared in between, so two means one question for each offer. The
    // 300-second copy was declined and is gone, the 600-second one is still waiting.
    QCOMPARE(m_prompts.shown.size(), 2);
    QVERIFY(!QFile::exists(old));
    QVERIFY(QFile::exists(older));
}

void TestRecoveryCopy::runningProgramsCopyLeftAlone()
{
    OtherProgram other;
    const Owner running = other.owner();
    QVERIFY(RecoveryStore::isRunning(running));
    const QString theirs = plantCopy(m_folder->path(), running, "theirs");
    m_copy->offerLeftCopy(m_prompts, [](const RecoveryStore::Copy &) { QFAIL("took a running program's copy"); });
    QVERIFY(m_prompts.shown.isEmpty());
    QCOMPARE(readBytes(theirs), RecoveryStore::copyOf({}, "theirs"));

    // And this program's own copy is not touched by its own offer either.
    edit();
    m_copy->waitUntilWritten();
    m_copy->offerLeftCopy(m_prompts, [](const RecoveryStore::Copy &) { QFAIL("took its own copy"); });
    QVERIFY(m_prompts.shown.isEmpty());
    QCOMPARE(filesIn(m_folder->path()).size(), 2);

    // Once that program has ended, its copy is offered.
    other.end();
    m_prompts.answers = {Answer::No};
    m_copy->offerLeftCopy(m_prompts, [](const RecoveryStore::Copy &) {});
    QCOMPARE(m_prompts.shown.size(), 1);
    QVERIFY(!QFile::exists(theirs));
}

// Two programs started at once after a crash see the same left copy; only
// the first to take it offers it.
void TestRecoveryCopy::twoProgramsCannotTakeTheSameCopy()
{
    OtherProgram other;
    const Owner self = RecoveryStore::currentProcess();
    plantCopy(m_folder->path(), {self.boot, self.pid, self.started + 1}, "one copy");
    const RecoveryStore mine(m_folder->path());
    // The second store acts for a process that is really running. With an ended one, the copy it
    // claims would count as left behind again.
    const RecoveryStore theirs(m_folder->path(), other.owner());
    // Both lists are taken before either side claims, which is the race itself: each holds an
    // entry for the same file.
    const QList<RecoveryStore::Entry> seenByMe = mine.leftCopies();
    const QList<RecoveryStore::Entry> seenByThem = theirs.leftCopies();
    QCOMPARE(seenByMe.size(), 1);
    QCOMPARE(seenByThem.size(), 1);
    // claim() gives the path where the copy now lies, or nothing if it could not be had. The entry
    // in seenByMe is out of date after this, so the second claim must fail.
    const std::optional<QString> taken = theirs.claim(seenByThem.first());
    QVERIFY(taken);
    QVERIFY(!mine.claim(seenByMe.first()));
    // While they ask their user, their claimed copy is theirs: not offered here.
    QVERIFY(mine.leftCopies().isEmpty());
    QCOMPARE(RecoveryStore::read(*taken)->text, QByteArray("one copy"));
}

void TestRecoveryCopy::unreadableCopyLeftAsItIs()
{
    const Owner self = RecoveryStore::currentProcess();
    // The name is that of a program that is gone, so the file qualifies as a left copy and only
    // its contents keep it from being offered.
    const QString file = RecoveryStore(m_folder->path(), {self.boot, self.pid, self.started + 1}).ownFile();
    writeBytes(file, "not a copy at all");
    m_copy->offerLeftCopy(m_prompts, [](const RecoveryStore::Copy &) { QFAIL("offered something unreadable"); });
    QVERIFY(m_prompts.shown.isEmpty());
    // It is still under its old name with its old bytes, neither deleted nor claimed.
    QCOMPARE(readBytes(file), QByteArray("not a copy at all"));
}

// A kill while a new base was written leaves it beside the copy, under a name
// no copy has: gone at the next start, unless its program still runs.
void TestRecoveryCopy::halfWrittenBaseOfAKilledProgramRemoved()
{
    OtherProgram other;
    const QString killedOnes = RecoveryStore(m_folder->path(), killed(1)).ownFile() + QStringLiteral(".new");
    const QString running = RecoveryStore(m_folder->path(), other.owner()).ownFile() + QStringLiteral(".new");
    writeBytes(killedOnes, "half a base");
    writeBytes(running, "a base being written");
    m_copy->offerLeftCopy(m_prompts, [](const RecoveryStore::Copy &) { QFAIL("offered a half-written base"); });
    QVERIFY(m_prompts.shown.isEmpty());
    QVERIFY(!QFile::exists(killedOnes));
    QVERIFY(QFile::exists(running));
}

enum class Walk { NewPage, OpenedPage, LargeOpenedPage };
Q_DECLARE_METATYPE(Walk)

void TestRecoveryCopy::randomWalkRestoresEveryCut_data()
{
    QTest::addColumn<Walk>("walk");
    QTest::newRow("a new page (its base in the copy)") << Walk::NewPage;
    QTest::newRow("an opened page (its file the base)") << Walk::OpenedPage;
    QTest::newRow("a large opened page of long lines") << Walk::LargeOpenedPage;
}

// Typing, deleting, replacing, Undo and Redo at random on a page whose long
// lines are held with display breaks; after each copy, the copy restores the
// editor's text exactly, and so does the copy cut at the start of the record
// just added or anywhere inside it, as a kill in the middle of its write leaves it.
void TestRecoveryCopy::randomWalkRestoresEveryCut()
{
    QFETCH(Walk, walk);
    QRandomGenerator random(30);
    m_document->setDisplayLimits({40, 120});
    if (walk == Walk::NewPage) {
        m_document->startDocumentUtf8(markup(3000, random));
    } else {
        const QString opened = page(QStringLiteral("opened.html"));
        writeBytes(opened, markup(walk == Walk::LargeOpenedPage ? 700 * 1024 : 20 * 1024, random) + "\r\n");
        QVERIFY(m_files->OpenFile(opened));
    }
    QVERIFY(m_document->displayBreakCount() > 0);
    QCOMPARE(m_document->isLargeText(), walk == Walk::LargeOpenedPage);
    QWidget *editor = m_document->Text1();
    editor->setFocus();

    QByteArray before;
    QByteArray textBefore;
    int cutsChecked = 0;
    for (int step = 0; step < 120; ++step) {
        const qsizetype length = m_document->textLength();
        const qsizetype at = random.bounded(int(length) + 1);
        switch (random.bounded(9)) {
        case 0: m_document->SetSelectionStart(at); break;
        case 1: QTest::keyClicks(editor, QStringLiteral("abqc").left(1 + random.bounded(4))); break;
        case 2: QTest::keyClick(editor, Qt::Key_Backspace); break;
        case 3: QTest::keyClick(editor, Qt::Key_Delete); break;
        case 4: QTest::keyClick(editor, Qt::Key_Return); break;
        case 5: {
            const QByteArray text = markup(random.bounded(400), random);
            m_document->replaceRange(at, std::min(length, at + random.bounded(60)), text);
            break;
        }
        case 6: m_document->Text1()->undo(); break;
        case 7: m_document->Text1()->redo(); break;
        default: QTest::keyClicks(editor, QStringLiteral("<B>x</B>")); break;
        }
        m_copy->waitUntilWritten();
        const QByteArray text = m_document->utf8Text().toByteArray();
        if (!m_document->isModified()) {
            QVERIFY(!QFile::exists(m_copy->file()));
            before.clear();
            continue;
        }
        const QByteArray copy = readBytes(m_copy->file());
        const std::optional<RecoveryStore::Copy> restored = restoredFrom(copy);
        QVERIFY(restored);
        QCOMPARE(restored->text, text);
        if (walk != Walk::NewPage) {
            // Nothing of the page is written: the copy is the edits.
            QVERIFY(m_copy->baseIsPageFile());
            QVERIFY(copy.size() < 64 * 1024);
        }
        if (!before.isEmpty() && copy.size() > before.size() && copy.startsWith(before)) {
            const QByteArrayView added = QByteArrayView(copy).sliced(before.size());
            if (RecoveryJournal::readRecords(added).edits.size() == 1) {
                ++cutsChecked;
                for (const qsizetype cut : {qsizetype(0), qsizetype(1), qsizetype(7), qsizetype(8), qsizetype(16),
                                            qsizetype(23), qsizetype(24), added.size() / 2, added.size() - 1}) {
                    if (cut >= added.size())
                        continue;
                    const std::optional<RecoveryStore::Copy> cutOff = restoredFrom(copy.first(before.size() + cut));
                    QVERIFY(cutOff);
                    QCOMPARE(cutOff->text, textBefore);
                }
            }
        }
        before = copy;
        textBefore = text;
    }
    // The walk did what it is for.
    QVERIFY2(cutsChecked > 40, qPrintable(QString::number(cutsChecked)));
}

void TestRecoveryCopy::fileChangedBetweenKillAndRestart_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("nothing") << QString();
    QTest::newRow("only touched") << QStringLiteral("touched");
    QTest::newRow("rewritten, same size and time") << QStringLiteral("rewritten");
    QTest::newRow("deleted") << QStringLiteral("deleted");
}

// The copy of an opened page holds the edits and the file's identity and
// hash; the page's file changes while the program is gone.
void TestRecoveryCopy::fileChangedBetweenKillAndRestart()
{
    QFETCH(QString, change);
    const QString target = page(QStringLiteral("page.html"));
    const QByteArray original = "<P>one</P>\r\n<P>two</P>\r\n";
    writeBytes(target, original);
    QVERIFY(m_files->OpenFile(target));
    m_document->SetSelectionStart(10);
    m_document->ReplaceSelection(QStringLiteral(" and a half"));
    m_copy->waitUntilWritten();
    QVERIFY(m_copy->baseIsPageFile());
    const QByteArray edited = m_document->utf8Text().toByteArray();

    // The kill: the copy stays under the name of a program that is gone.
    const QString left = RecoveryStore(m_folder->path(), killed(1)).ownFile();
    QVERIFY(QFile::copy(m_copy->file(), left));
    m_copy.reset();
    if (change == QStringLiteral("touched")) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    } else if (change == QStringLiteral("rewritten")) {
        const FileIdentity was = FileIdentity::of(target);
        writeBytes(target, QByteArray(original).replace("two", "TWO"));
        const struct timespec times[2] = {{0, UTIME_OMIT}, {was.mtimeNs / 1'000'000'000, was.mtimeNs % 1'000'000'000}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(target).constData(), times, 0), 0);
        QVERIFY(FileIdentity::of(target) == was);
    } else if (change == QStringLiteral("deleted")) {
        QVERIFY(QFile::remove(target));
    }

    // The next start.
    m_files = std::make_unique<FileCommands>(*m_document, m_prompts);
    m_document->startDocumentText(PageTemplates::StartupPage());
    makeCopy(m_copy);
    m_prompts.answers = {Answer::Yes};
    m_copy->offerLeftCopy(m_prompts, [this](const RecoveryStore::Copy &copy) { m_files->restoreRecovered(copy); });
    QCOMPARE(m_prompts.shown.size(), 1);
    QVERIFY(!QFile::exists(left));
    if (change == QStringLiteral("rewritten") || change == QStringLiteral("deleted")) {
        QCOMPARE(m_prompts.texts(), QStringList{RecoveryCopy::cannotRestore(target)});
        QCOMPARE(m_prompts.shown.first().buttons, UserPrompts::Buttons::Ok);
        QCOMPARE(m_document->GetDocumentText(), PageTemplates::StartupPage());
        QVERIFY(!m_document->isModified());
        return;
    }
    QCOMPARE(m_prompts.texts(), QStringList{RecoveryCopy::restoreQuestion()});
    QCOMPARE(m_document->utf8Text().toByteArray(), edited);
    QVERIFY(m_document->isModified());
    // Saved where it belongs without a question: a touched file still holds
    // the bytes the copy noted.
    m_prompts.clear();
    QVERIFY(m_files->SaveDocument());
    QCOMPARE(m_prompts.texts(), QStringList());
    QCOMPARE(readBytes(target), edited + "\r\n");
}

// Another program writes the page's file while its edits are unsaved and no
// key is pressed: within moments the copy holds the text itself, so a kill
// then costs nothing.
void TestRecoveryCopy::baseChangedWhileEditing()
{
    const QString target = page(QStringLiteral("page.html"));
    writeBytes(target, "<P>one</P>\r\n");
    QVERIFY(m_files->OpenFile(target));
    edit();
    m_copy->waitUntilWritten();
    QVERIFY(m_copy->baseIsPageFile());
    writeBytes(target, "<P>theirs</P>\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(!m_copy->baseIsPageFile(), 3 * RecoveryCopy::kWatchBaseMs);
    m_copy->waitUntilWritten();
    const std::optional<RecoveryStore::Copy> copy = RecoveryStore::read(m_copy->file());
    QVERIFY(copy);
    QCOMPARE(copy->state, RecoveryStore::Copy::State::Restored);
    QCOMPARE(copy->text, QByteArray("<P>one</P> typed"));
}

// Saved bytes that Open would not turn back into this very text: the copy
// writes its own base, and gives back the text exactly.
void TestRecoveryCopy::savedFileThatReadsBackOtherwise_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("encoding");
    // Written as it is, the leading U+FEFF reads back as a byte-order mark.
    QTest::newRow("a byte-order mark's character first") << QByteArray("\xef\xbb\xbf<P>ab</P>") << QByteArray("UTF-8");
    QTest::newRow("Windows-1252") << QByteArray("<P>caf\xc3\xa9</P>") << QByteArray("windows-1252");
}

void TestRecoveryCopy::savedFileThatReadsBackOtherwise()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, encoding);
    const QString target = page(QStringLiteral("page.html"));
    if (encoding != "UTF-8") {
        writeBytes(target, "<P>\xe9</P>\r\n");
        QVERIFY(m_files->OpenFile(target));
        QCOMPARE(m_files->pageFormat().encoding, encoding);
    }
    m_document->replaceRange(0, m_document->textLength(), text);
    m_prompts.files = {target};
    m_files->SaveDocumentAs();
    QVERIFY(!m_document->isModified());
    edit();
    m_copy->waitUntilWritten();
    QVERIFY(!m_copy->baseIsPageFile());
    QCOMPARE(RecoveryStore::read(m_copy->file())->text, text + " typed");
}

// Edits keep coming while the journal passes its limit again and again: each
// compaction writes a new base beside the copy and puts it in place at once,
// so whoever reads the copy at any moment finds a whole one.
void TestRecoveryCopy::compactionUnderLoad()
{
    QRandomGenerator random(7);
    const QString opened = page(QStringLiteral("opened.html"));
    writeBytes(opened, markup(2048, random) + "\r\n");
    QVERIFY(m_files->OpenFile(opened));
    m_copy->setCompactBytes(1024);
    QSet<QByteArray> bases;
    QElapsedTimer typing;
    typing.start();
    while (bases.size() < 4 && typing.elapsed() < 30000) {
        // The page keeps its size, so the journal passes it every second.
        const qsizetype at = random.bounded(int(m_document->textLength()) - 100);
        m_document->replaceRange(at, at + 100, QByteArray(100, char('a' + random.bounded(26))));
        QTest::qWait(5);
        if (!QFile::exists(m_copy->file()))
            continue;
        const QByteArray copy = readBytes(m_copy->file());
        QVERIFY2(restoredFrom(copy), "a copy on disk was not whole");
        bases.insert(copy.left(copy.indexOf('\n')));
    }
    m_copy->waitUntilWritten();
    // The file as the base, then new bases one after the other.
    QCOMPARE(bases.size(), 4);
    QVERIFY(!m_copy->baseIsPageFile());
    QCOMPARE(RecoveryStore::read(m_copy->file())->text, m_document->utf8Text().toByteArray());
    QVERIFY(!QFile::exists(m_copy->file() + QStringLiteral(".new")));
}

// Edits that bring more than the page holds (a Replace All of a large page,
// its Undo) are let go as they come instead of held for the next copy, which
// is the text as it is; later edits go into its journal again. On a long line
// held with display breaks, by the copy's timer and by writeNow.
void TestRecoveryCopy::editsLargerThanThePageAreNotHeld()
{
    QRandomGenerator random(9);
    m_document->setDisplayLimits({40, 120});
    const QString opened = page(QStringLiteral("opened.html"));
    QByteArray line = markup(4096, random);
    line.replace("\r\n", " ");
    writeBytes(opened, line + "\r\n");
    QVERIFY(m_files->OpenFile(opened));
    QVERIFY(m_document->displayBreakCount() > 10);
    m_copy->setCompactBytes(1024);
    auto replaceAll = [&] {
        const qsizetype length = m_document->textLength();
        for (qsizetype at = 0; at < length; at += 512)
            m_document->replaceRange(at, std::min(length, at + 512), QByteArray(512, char('a' + random.bounded(26))));
        QVERIFY(m_copy->heldEditBytes() <= 2 * 1024);
    };
    for (const bool now : {false, true}) {
        replaceAll();
        if (now)
            m_copy->writeNow();
        m_copy->waitUntilWritten();
        QVERIFY(!m_copy->baseIsPageFile());
        QCOMPARE(RecoveryStore::read(m_copy->file())->text, m_document->utf8Text().toByteArray());
    }
    edit();
    QVERIFY(m_copy->heldEditBytes() > 0);
    m_copy->waitUntilWritten();
    QCOMPARE(RecoveryStore::read(m_copy->file())->text, m_document->utf8Text().toByteArray());
}

// Replace All's one edit, its Undo and Redo, a burst of typing: one record each.
void TestRecoveryCopy::oneRecordPerActionOrBurst()
{
    QRandomGenerator random(5);
    const QString opened = page(QStringLiteral("opened.html"));
    writeBytes(opened, markup(8 * 1024, random) + "\r\n");
    QVERIFY(m_files->OpenFile(opened));
    QByteArray before;
    auto recordsAdded = [&] {
        m_copy->waitUntilWritten();
        const QByteArray copy = readBytes(m_copy->file());
        const qsizetype from = !before.isEmpty() && copy.startsWith(before) ? before.size() : copy.indexOf('\n') + 1;
        before = copy;
        return RecoveryJournal::readRecords(QByteArrayView(copy).sliced(from)).edits.size();
    };
    // An edit of its own first, so Undo below does not reach the saved text.
    m_document->replaceRange(0, 0, QByteArray("<!-- -->"));
    QCOMPARE(recordsAdded(), size_t(1));
    // As Replace All applies its result: the changed span in one edit.
    m_document->replaceRange(100, 6000, markup(7000, random));
    QCOMPARE(recordsAdded(), size_t(1));
    m_document->Text1()->undo();
    QCOMPARE(recordsAdded(), size_t(1));
    m_document->Text1()->redo();
    QCOMPARE(recordsAdded(), size_t(1));
    m_document->SetSelectionStart(50);
    QTest::keyClicks(m_document->Text1(), QStringLiteral("typed"));
    QTest::keyClick(m_document->Text1(), Qt::Key_Backspace);
    QCOMPARE(recordsAdded(), size_t(1));
    QCOMPARE(RecoveryStore::read(m_copy->file())->text, m_document->utf8Text().toByteArray());
}

// Replace All of the real find controller goes in by many small pieces, on a
// page held with display breaks, with line breaks brought by the replacement
// and taken away by it: the copy restores the text after it, after its Undo
// and after its Redo.
void TestRecoveryCopy::replaceAllInPiecesIsCopied()
{
    QRandomGenerator random(11);
    m_document->setDisplayLimits({40, 120});
    const QString opened = page(QStringLiteral("opened.html"));
    writeBytes(opened, markup(20 * 1024, random) + "\r\n");
    QVERIFY(m_files->OpenFile(opened));
    QVERIFY(m_document->displayBreakCount() > 10);
    Search::Editor *buttons = nullptr;
    FindReplace find(*m_document,
                     [&](Search::State &, Search::Editor &editor) {
                         buttons = &editor;
                         return new QWidget;
                     },
                     {});
    find.setPieceLimits({64, 8});
    find.ShowFind();
    find.dialog()->hide();
    QVERIFY(buttons);
    struct : Search::Dialog
    {
        void showMessage(const QString &) override { }
        void setReplaceButtonsEnabled(bool) override { }
        void hideDialog() override { }
    } dialog;

    auto copied = [&] {
        m_copy->waitUntilWritten();
        const std::optional<RecoveryStore::Copy> copy = RecoveryStore::read(m_copy->file());
        return copy ? copy->text : QByteArray("(no copy)");
    };
    // An edit of its own first, so Undo below does not reach the saved text.
    m_document->replaceRange(0, 0, QByteArray("<!-- -->"));
    const QByteArray text = m_document->utf8Text().toByteArray();
    const struct
    {
        const char *find;
        const char *replacement;
    } presses[] = {{"<P>", "\n<p>"}, {"\r\n", " "}, {"caf\u00C9", "\r"}, {"</b>", ""}};
    for (const auto &press : presses) {
        Search::State state;
        m_document->SetSelectionStart(0);
        Search::ReplaceAllButton_Click(state, *buttons, dialog,
                                       {QString::fromUtf8(press.find), QString::fromUtf8(press.replacement)});
        QVERIFY(m_document->utf8Text() != text);
        const QByteArray replaced = m_document->utf8Text().toByteArray();
        QCOMPARE(copied(), replaced);
        m_document->Text1()->undo();
        QCOMPARE(m_document->utf8Text().toByteArray(), text);
        QCOMPARE(copied(), text);
        m_document->Text1()->redo();
        QCOMPARE(copied(), replaced);
        m_document->Text1()->undo();
    }
}

void TestRecoveryCopy::typingWritesWhatWasTyped_data()
{
    QTest::addColumn<bool>("opened");
    QTest::newRow("an opened page: no base written") << true;
    QTest::newRow("a new page: one base") << false;
}

// Fifty keys, copied five at a time as a second of steady typing would be.
void TestRecoveryCopy::typingWritesWhatWasTyped()
{
    QFETCH(bool, opened);
    QRandomGenerator random(3);
    const QByteArray text = markup(200 * 1024, random);
    if (opened) {
        writeBytes(page(QStringLiteral("opened.html")), text + "\r\n");
        QVERIFY(m_files->OpenFile(page(QStringLiteral("opened.html"))));
    } else {
        m_document->startDocumentUtf8(text);
    }
    m_document->SetSelectionStart(m_document->textLength() / 2);
    for (int key = 0; key < 50; ++key) {
        QTest::keyClick(m_document->Text1(), char('a' + key % 26));
        if (key % 5 == 4)
            m_copy->waitUntilWritten();
    }
    const qint64 written = m_copy->bytesWritten();
    const qint64 base = opened ? 0 : text.size();
    QVERIFY2(written >= base && written < base + 4096, qPrintable(QString::number(written)));
    QCOMPARE(RecoveryStore::read(m_copy->file())->text, m_document->utf8Text().toByteArray());
}

// Nobody else may read what the user typed: the copy 0600 whatever the
// umask, its folder 0700 although someone made it readable beforehand.
void TestRecoveryCopy::privateWhateverTheUmask()
{
    m_copy.reset();
    const QString folder = m_folder->filePath(QStringLiteral("made-before"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    m_copy = std::make_unique<RecoveryCopy>(
        *m_document, [this] { return m_files->recoveryPage(); }, RecoveryStore(folder));
    const mode_t umaskBefore = ::umask(0);
    edit();
    m_copy->waitUntilWritten();
    edit(); // and appended to
    m_copy->waitUntilWritten();
    ::umask(umaskBefore);
    QCOMPARE(modeOf(m_copy->file()), mode_t(0600));
    QCOMPARE(modeOf(folder), mode_t(0700));
}

// A folder that cannot be written, from the start or once copies were
// made: said once per run, as a note that waits for nothing.
void TestRecoveryCopy::cannotCopySaidOnce()
{
    m_copy.reset();
    const QString blocker = m_folder->filePath(QStringLiteral("a file"));
    writeBytes(blocker, "not a folder");
    for (const bool fromTheStart : {true, false}) {
        const QString folder =
            fromTheStart ? blocker + QStringLiteral("/recovery") : m_folder->filePath(QStringLiteral("taken away"));
        QStringList said;
        m_copy = std::make_unique<RecoveryCopy>(
            *m_document, [this] { return m_files->recoveryPage(); }, RecoveryStore(folder));
        m_copy->setCannotCopy([&said](const QString &message) { said << message; });
        if (!fromTheStart) {
            edit();
            m_copy->waitUntilWritten();
            QVERIFY(QFile::exists(m_copy->file()));
            QVERIFY(QDir(folder).removeRecursively());
            writeBytes(folder, "not a folder either");
        }
        for (int i = 0; i < 3; ++i) {
            edit();
            m_copy->waitUntilWritten();
            QTest::qWait(20); // the writer's word comes through the event loop
        }
        QCOMPARE(said.size(), 1);
        QVERIFY(said.first().startsWith(QStringLiteral("Your changes cannot be copied for recovery: ")));
        QVERIFY2(said.first().contains(QStringLiteral("Not a directory")), qPrintable(said.first()));
        QVERIFY(said.first().contains(QDir::toNativeSeparators(folder)));
        // The page is untouched by it.
        QVERIFY(m_document->GetDocumentText().endsWith(QStringLiteral(" typed typed typed")));
        m_copy.reset();
        m_document->startDocumentText(PageTemplates::StartupPage());
    }
}

QTEST_MAIN(TestRecoveryCopy)
#include "tst_recoverycopy.moc"
