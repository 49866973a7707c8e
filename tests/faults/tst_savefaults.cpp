// Saving and opening when the system fails underneath: the user sees the
// message with the reason in its details, the editor keeps its text, Saved
// stays, and the old file is intact byte for byte with no temporary file left
// beside it. And a save keeps the file itself: its other hard links, special
// bits and owner, and never replaces a FIFO, a device or a socket.
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "support/filebytes.h"
#include "support/scriptedprompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Each value picks two things in saveOntoBrokenPlace: how the place is broken after the old page
// is there, and which reason the message must give. A new value needs a row, a case that breaks
// the place and a case with its expected detail; the last switch has a default, which expects the
// old page and the folder listing unchanged.
enum class Fault { FullDisk, ReadOnlyDisk, ImmutableFile, VanishedFolder, PathIsFolder };
enum class Size { Small, Large };
// SaveAs takes its path from the scripted dialog. Save writes to the path of an earlier save, so
// tests with a Save row first run SaveDocumentAs on a good place and break it afterwards.
enum class Command { SaveAs, Save };

// One line is 31 bytes with its CRLF, since %1 is padded to five digits. Small is therefore 400 *
// 31 = 12400 bytes and large 40000 * 31 = 1240000.
QString pageText(Size size)
{
    // Small stays under 16 KB, large is over 1 MB.
    const int lines = size == Size::Large ? 40000 : 400;
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("<P>line %1 of the page</P>\r\n").arg(i, 5, 10, QLatin1Char('0'));
    return text;
}

// The page savehelper writes for "small" and "large", as it builds it.
QByteArray helperPage(const QString &size)
{
    // These counts and the line pattern must match textOfSize in savehelper.cpp, which has 300
    // small lines where pageText has 400. A change on one side alone makes the byte comparisons
    // fail.
    const int lines = size == QLatin1String("large") ? 40000 : 300;
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += QStringLiteral("<P>line %1 of the page</P>\r\n").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
    // A saved file ends in one CRLF more than the text of the document, so small is 300 * 31 + 2 =
    // 9302 bytes on disk.
    return bytes + "\r\n";
}

// Details are compared with the system's own wording instead of a fixed string, so the tests hold
// in other locales. The helper inherits this process's environment, so both sides word an error
// alike.
QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Uses lstat, so a symbolic link would be described itself and not followed. A failed call is
// reported as inode 0, which a caller can test for before it compares anything.
struct stat statOf(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_ino = 0;
    return st;
}

QStringList entries(const QString &folder)
{
    // Hidden is needed because the save's temporary and backup names start with a dot, and System
    // because QDir leaves out FIFOs, sockets and device nodes without it. Without these flags a
    // leftover file would go unnoticed.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // A plain code unit sort gives a fixed order to compare with: names with a leading dot come
    // before letters. The backup check in failedWriteInPlaceRestoresOldBytes takes the first entry
    // and relies on this.
    names.sort();
    return names;
}

// Gives the exit code, or -1 when the program did not start, crashed or ran past 30 seconds, so
// callers can treat anything but 0 as failure. After a timeout the QProcess destructor kills the
// program.
int run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, args);
    if (!process.waitForFinished(30000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Ends in CRLF because one test produces these bytes by saving a text: it passes them without the
// last two bytes and the save adds the line end again.
const QByteArray kOldBytes = "<P>the old page, which must survive</P>\r\n";

// What savehelper printed.
struct Outcome
{
    // Runs parallel to details: the helper prints one message= and one detail= line for each box
    // shown, so equal indexes belong together.
    QStringList messages;
    QStringList details; // each message's detailed text
    // Kept as printed: "-1" after a successful save, "0" when nothing was saved. The helper prints
    // it last, so an empty string means the helper did not get to its end, which the strace tests
    // use to notice that tracing does not work.
    QString saved;
    bool textUnchanged = false;
    // Stays -1 until a length= line is read; the helper prints one in its open mode.
    qint64 length = -1;
};

} // namespace

// Lets the enums travel through the QVariant cells of the test tables, for addColumn and QFETCH.
// The macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Size)
Q_DECLARE_METATYPE(Command)

// What stands where the page is to be saved.
enum class Special { Fifo, Device, Socket };
Q_DECLARE_METATYPE(Special)

class TestSaveFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these slots by name. initTestCase runs once, a slot ending in _data fills the
    // table for the slot it is named after, and init and cleanup run around every row, so each row
    // starts with a new folder.
    void initTestCase();
    void init();
    void cleanup();

    void saveOntoBrokenPlace_data();
    void saveOntoBrokenPlace();
    void saveWithoutPermission_data();
    void saveWithoutPermission();
    void failingSyscalls_data();
    void failingSyscalls();
    void killedSaveKeepsOldFile_data();
    void killedSaveKeepsOldFile();
    void openUnreadableFile();
    void specialFileIsNeverReplaced_data();
    void specialFileIsNeverReplaced();
    void saveKeepsTheFileItself_data();
    void saveKeepsTheFileItself();
    void failedWriteInPlaceRestoresOldBytes_data();
    void failedWriteInPlaceRestoresOldBytes();

private:
    // Returns false when the folder or the mount could not be made; in that case nothing is noted
    // for cleanup.
    bool mountTmpfs(const QString &where, const QString &size);
    std::unique_ptr<QProcess> startHelper(const QStringList &wrapper, const QStringList &args);
    Outcome finishHelper(QProcess &process);
    Outcome runHelper(const QStringList &wrapper, const QStringList &args);
    void requireRoot();
    // startHelper hands this folder to the helper as its cache and cachedBackups looks into it, so
    // both must use the same path. It lies inside m_dir and goes away with it.
    QString cacheFolder() const { return m_dir->filePath(QStringLiteral("cache")); }
    // Backups left in the cache folder the helper writes to.
    QStringList cachedBackups() const { return entries(cacheFolder() + QStringLiteral("/quillmere/save-backups")); }

    // Made anew by init and dropped by cleanup. The paths in the lists below lie inside it, so
    // they have to be unlocked and unmounted before it is reset.
    std::unique_ptr<QTemporaryDir> m_dir;
    // In the order of mounting, which cleanup walks backwards.
    QStringList m_mounts;
    QStringList m_immutable;
    QStringList m_lockedFolders;
};

void TestSaveFaults::initTestCase()
{
    // Moves the standard paths of this process away from the user's real ones, for the tests that
    // run FileCommands right here. The helper is a process of its own and gets its cache folder
    // through the environment instead.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY2(QFile::exists(QStringLiteral(SAVEHELPER_PATH)), SAVEHELPER_PATH);
}

void TestSaveFaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Undone even when a case failed half-way, so no mount or locked file outlives the test.
void TestSaveFaults::cleanup()
{
    // An immutable file cannot be deleted, not even by root, so the flag has to go before the
    // temporary folder is removed.
    for (const QString &path : std::as_const(m_immutable))
        run(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
    m_immutable.clear();
    // Deleting the entries of a folder needs write permission on the folder, so the owner gets it
    // back before m_dir is reset.
    for (const QString &path : std::as_const(m_lockedFolders))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_lockedFolders.clear();
    // Last mounted goes first, so a mount inside another would not block its parent. If a plain
    // umount fails because the mount is still busy, the lazy one detaches it from the tree at
    // once. Both come before m_dir.reset(), which deletes the folder recursively and cannot remove
    // a mount point.
    for (auto it = m_mounts.crbegin(); it != m_mounts.crend(); ++it) {
        if (run(QStringLiteral("umount"), {*it}) != 0)
            run(QStringLiteral("umount"), {QStringLiteral("-l"), *it});
    }
    m_mounts.clear();
    m_dir.reset();
}

void TestSaveFaults::requireRoot()
{
    if (::geteuid() != 0)
        QSKIP("needs root for mounts, chattr and dropping capabilities (CI runs as root)");
}

bool TestSaveFaults::mountTmpfs(const QString &where, const QString &size)
{
    if (!QDir().mkpath(where))
        return false;
    if (run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("size=") + size, QStringLiteral("tmpfs"), where}) != 0)
        return false;
    // Noted after the mount succeeded, so cleanup does not try to unmount a plain folder.
    m_mounts << where;
    return true;
}

// Starts savehelper under an optional wrapper such as strace or setpriv and returns at once. The
// caller owns the process and passes it to finishHelper; killedSaveKeepsOldFile uses the time
// between the two to kill the helper in the middle of its save.
std::unique_ptr<QProcess> TestSaveFaults::startHelper(const QStringList &wrapper, const QStringList &args)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LeakSanitizer cannot stop the world inside a traced process.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // Backups that cannot go beside the page go here, not into a real cache.
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheFolder());
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList command = wrapper;
    command << QStringLiteral(SAVEHELPER_PATH) << args;
    // The first word becomes the program and the rest its arguments; with an empty wrapper that
    // first word is the helper itself. start() takes the list by reference, so it sees the list
    // with the first word already removed, whichever argument is evaluated first.
    process->start(command.takeFirst(), command);
    return process;
}

// Waits up to 60 seconds, then kills the process and waits again so that it is reaped. With a
// wrapper this process may be strace and not the helper. Whatever it printed up to then is still
// parsed, so a helper cut short gives an Outcome with saved left empty.
Outcome TestSaveFaults::finishHelper(QProcess &process)
{
    Outcome outcome;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    // Each line is cut after its prefix, whose length is the number given to mid(): "saved=-1"
    // gives "-1" with mid(6). Lines with another prefix, such as pid=, and the empty piece after
    // the last newline are passed over.
    for (const QByteArray &line : lines) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(QLatin1String("message=")))
            outcome.messages << text.mid(8);
        else if (text.startsWith(QLatin1String("detail=")))
            outcome.details << text.mid(7);
        else if (text.startsWith(QLatin1String("saved=")))
            outcome.saved = text.mid(6);
        else if (text.startsWith(QLatin1String("text-unchanged=")))
            outcome.textUnchanged = text.endsWith(QLatin1Char('1'));
        else if (text.startsWith(QLatin1String("length=")))
            outcome.length = text.mid(7).toLongLong();
    }
    return outcome;
}

Outcome TestSaveFaults::runHelper(const QStringList &wrapper, const QStringList &args)
{
    std::unique_ptr<QProcess> process = startHelper(wrapper, args);
    return finishHelper(*process);
}

void TestSaveFaults::saveOntoBrokenPlace_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<Command>("command");
    QTest::addColumn<Size>("size");

    const std::pair<Fault, const char *> faults[] = {
        {Fault::FullDisk, "full disk"},
        {Fault::ReadOnlyDisk, "read-only disk"},
        {Fault::ImmutableFile, "immutable file"},
        {Fault::VanishedFolder, "vanished folder"},
        {Fault::PathIsFolder, "path is a folder"},
    };
    // Five faults, two commands and two sizes give 20 rows, named like "full disk, Save As,
    // small".
    for (const auto &[fault, name] : faults) {
        for (const Command command : {Command::SaveAs, Command::Save}) {
            for (const Size size : {Size::Small, Size::Large}) {
                QTest::addRow("%s, %s, %s", name, command == Command::Save ? "Save" : "Save As",
                              size == Size::Large ? "large" : "small")
                    << fault << command << size;
            }
        }
    }
}

// Runs FileCommands in this process. The order matters: the old page is written while the place
// still works, the document then gets a new text, the place is broken, and the save that must fail
// comes last.
void TestSaveFaults::saveOntoBrokenPlace()
{
    QFETCH(Fault, fault);
    QFETCH(Command, command);
    QFETCH(Size, size);
    if (fault != Fault::VanishedFolder && fault != Fault::PathIsFolder)
        requireRoot();

    const QString folder = m_dir->filePath(QStringLiteral("place"));
    // The mount has to come before the old page is written, as it would hide a file already in the
    // folder. The full disk is a mere 64k so that filling it is quick.
    if (fault == Fault::FullDisk || fault == Fault::ReadOnlyDisk) {
        if (!mountTmpfs(folder, fault == Fault::FullDisk ? QStringLiteral("64k") : QStringLiteral("4m")))
            QSKIP("cannot mount a tmpfs here");
    } else {
        QVERIFY(QDir().mkpath(folder));
    }
    const QString target = folder + QStringLiteral("/page.html");

    QWidget host;
    EditorDocument document(&host);
    ScriptedPrompts prompts;
    FileCommands files(document, prompts);

    // Save: the page was saved there before, so Save writes without a dialog.
    if (command == Command::Save) {
        // The save appends a CRLF, so the text goes in without its last two bytes. Both branches
        // then leave exactly kOldBytes on disk, which the comparison after them confirms.
        document.startDocumentText(QString::fromUtf8(kOldBytes.chopped(2)));
        prompts.files = {target};
        files.SaveDocumentAs();
        QCOMPARE(files.Saved, kTrue);
    } else {
        QVERIFY(writeBytes(target, kOldBytes));
    }
    QCOMPARE(readBytes(target), kOldBytes);
    const QString text = pageText(size);
    document.SetDocumentText(text);

    // What the folder must hold after the failed save. Any further entry would be a temporary file
    // left behind.
    QStringList left{QStringLiteral("page.html")};
    switch (fault) {
    case Fault::FullDisk: {
        // Fill the disk, then give back one page: too little for either text.
        QFile filler(folder + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // The flush is part of the test for a full disk: QFile buffers writes, so write() alone
        // can report success for bytes the disk has no room for.
        while (filler.write(block) == block.size() && filler.flush()) { }
        filler.close();
        // Frees 4096 bytes at the end of the filler. The small page needs 12402 bytes with its
        // final CRLF, so it does not fit either. The lower bound of 0 covers a filler shorter than
        // one block.
        QVERIFY(filler.resize(std::max<qint64>(0, filler.size() - 4096)));
        left << QStringLiteral("filler");
        break;
    }
    case Fault::ReadOnlyDisk:
        if (run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), folder}) != 0)
            QSKIP("cannot remount read-only here");
        break;
    case Fault::ImmutableFile:
        if (run(QStringLiteral("chattr"), {QStringLiteral("+i"), target}) != 0)
            QSKIP("chattr +i does not work on this file system");
        // Noted as soon as the flag is set, so cleanup clears it even if a later check ends the
        // test early.
        m_immutable << target;
        break;
    case Fault::VanishedFolder: QVERIFY(QDir(folder).removeRecursively()); break;
    case Fault::PathIsFolder:
        // The folder takes over the name of the file, so the expected listing is still the one
        // entry page.html.
        QVERIFY(QFile::remove(target));
        QVERIFY(QDir().mkpath(target));
        break;
    }

    left.sort();
    const qint16 savedBefore = files.Saved;
    // Drops the dialogs and messages of the first save, so that the checks below count what the
    // failing one shows. It comes before the new path is put in for Save As.
    prompts.clear();
    if (command == Command::Save) {
        files.SaveDocument();
        QVERIFY(prompts.dialogs.isEmpty());
    } else {
        prompts.files = {target};
        files.SaveDocumentAs();
    }

    // Exactly one message, compared letter by letter, so the spelling here must be the one the
    // program shows.
    QCOMPARE(prompts.texts(), QStringList{QStringLiteral("Unkown error in saving file")});
    const QString detail = prompts.shown.constFirst().detail;
    // Four faults come from the system and show the text of its error code. A folder in the place
    // of the page has a wording of its own that names the path.
    switch (fault) {
    case Fault::FullDisk: QCOMPARE(detail, reason(ENOSPC)); break;
    case Fault::ReadOnlyDisk: QCOMPARE(detail, reason(EROFS)); break;
    case Fault::ImmutableFile: QCOMPARE(detail, reason(EPERM)); break;
    case Fault::VanishedFolder: QCOMPARE(detail, reason(ENOENT)); break;
    case Fault::PathIsFolder: QCOMPARE(detail, target + QStringLiteral(" is a folder")); break;
    }
    QCOMPARE(document.GetDocumentText(), text);
    QCOMPARE(files.Saved, savedBefore);
    QVERIFY(document.isModified());
    // A vanished folder must not be created again by the save. Where a folder stands at the path,
    // it must stay a folder and stay empty, so a temporary file put inside it would show too. In
    // the other cases the old bytes and the listing are compared.
    switch (fault) {
    case Fault::VanishedFolder: QVERIFY(!QFileInfo::exists(folder)); break;
    case Fault::PathIsFolder:
        QVERIFY(QFileInfo(target).isDir());
        QCOMPARE(entries(target), QStringList());
        QCOMPARE(entries(folder), left);
        break;
    default: QCOMPARE(readBytes(target), kOldBytes); QCOMPARE(entries(folder), left);
    }
}

void TestSaveFaults::saveWithoutPermission_data()
{
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<QString>("size");
    // Three combinations in two sizes give six rows. The case where both are writable is left out,
    // as nothing would be refused there.
    for (const char *size : {"small", "large"}) {
        QTest::addRow("file not writable, %s", size) << false << true << QString::fromLatin1(size);
        QTest::addRow("folder not writable, file writable, %s", size) << true << false << QString::fromLatin1(size);
        QTest::addRow("neither writable, %s", size) << false << false << QString::fromLatin1(size);
    }
}

// Root is refused like any user once it gives up overriding file permissions.
// A writable file in a folder that takes no new file is written in place.
void TestSaveFaults::saveWithoutPermission()
{
    QFETCH(bool, fileWritable);
    QFETCH(bool, folderWritable);
    QFETCH(QString, size);
    requireRoot();
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("setpriv is not installed");

    const QString folder = m_dir->filePath(QStringLiteral("place"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/page.html");
    QVERIFY(writeBytes(target, kOldBytes));
    // Kept to tell a page written in place from one put there as a new file under the same name.
    const ino_t inode = statOf(target).st_ino;
    if (!fileWritable)
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadOther));
    if (!folderWritable) {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        // Cleanup gives the owner write permission back, without which the temporary folder could
        // not be emptied by an ordinary user.
        m_lockedFolders << folder;
    }

    // The bounding set limits which capabilities root gets when the next program is executed. The
    // helper thus still runs as the owner of the file, but the permission bits apply to it.
    const Outcome outcome = runHelper(
        {QStringLiteral("setpriv"), QStringLiteral("--bounding-set"), QStringLiteral("-dac_override,-dac_read_search")},
        {QStringLiteral("saveas"), target, size});
    QVERIFY(outcome.textUnchanged);
    QCOMPARE(entries(folder), QStringList{QStringLiteral("page.html")});
    // This is the row with a locked folder: the save succeeds although no new file can be made
    // beside the page. The unchanged inode shows that the old file itself was written.
    if (fileWritable) {
        QCOMPARE(outcome.messages, QStringList());
        QCOMPARE(outcome.saved, QStringLiteral("-1"));
        QCOMPARE(readBytes(target), helperPage(size));
        QCOMPARE(statOf(target).st_ino, inode);
        // The backup of the old bytes went to the cache folder and is gone again.
        QCOMPARE(cachedBackups(), QStringList());
        return;
    }
    // Both rows with a read-only file end here. In one of them the folder is writable, so a rename
    // over the page would have been possible; the save must respect the file's own permissions and
    // refuse with EACCES.
    QCOMPARE(outcome.messages, QStringList{QStringLiteral("Unkown error in saving file")});
    QCOMPARE(outcome.details, QStringList{reason(EACCES)});
    QCOMPARE(outcome.saved, QStringLiteral("0"));
    QCOMPARE(readBytes(target), kOldBytes);
    // The save must not have given itself write permission on the way.
    QCOMPARE(QFileInfo(target).permissions() & QFile::WriteOwner, QFile::Permissions());
}

void TestSaveFaults::failingSyscalls_data()
{
    QTest::addColumn<QString>("inject");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("size");
    // The first string goes to strace's inject= option as it stands, and the number is the error
    // whose text the details must show. The rename row names three system calls because a rename
    // can reach the kernel through any of them.
    const std::tuple<const char *, int, const char *> faults[] = {
        {"write:error=EIO", EIO, "EIO on write"},
        {"write:error=ENOSPC", ENOSPC, "ENOSPC on write"},
        {"fdatasync:error=EIO", EIO, "EIO on fdatasync"},
        {"rename,renameat,renameat2:error=EIO", EIO, "failing rename"},
        {"linkat:error=EIO", EIO, "failing link of the new file"},
    };
    for (const auto &[inject, error, name] : faults) {
        for (const char *size : {"small", "large"})
            QTest::addRow("%s, %s", name, size) << QString::fromLatin1(inject) << error << QString::fromLatin1(size);
    }
}

void TestSaveFaults::failingSyscalls()
{
    QFETCH(QString, inject);
    QFETCH(int, error);
    QFETCH(QString, size);
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        QSKIP("strace is not installed");

    const QString folder = m_dir->filePath(QStringLiteral("place"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/page.html");
    QVERIFY(writeBytes(target, kOldBytes));

    // With -f strace follows the helper's threads too, which matters because the write runs on a
    // worker. The trace goes to /dev/null so that standard output carries the helper's lines.
    const Outcome outcome =
        runHelper({QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                   QStringLiteral("-e"), QStringLiteral("inject=") + inject},
                  {QStringLiteral("saveas"), target, size});
    if (outcome.saved.isEmpty())
        QSKIP("strace cannot trace here (no ptrace?)");
    QCOMPARE(outcome.messages, QStringList{QStringLiteral("Unkown error in saving file")});
    QCOMPARE(outcome.details, QStringList{reason(error)});
    QCOMPARE(outcome.saved, QStringLiteral("0"));
    QVERIFY(outcome.textUnchanged);
    QCOMPARE(readBytes(target), kOldBytes);
    // The listing includes hidden names, so this also shows that the failed save removed its own
    // temporary file.
    QCOMPARE(entries(folder), QStringList{QStringLiteral("page.html")});
}

void TestSaveFaults::killedSaveKeepsOldFile_data()
{
    QTest::addColumn<QString>("syscall");
    QTest::addColumn<int>("number"); // x86-64 system call number, as /proc/<pid>/syscall shows it
    // The name tells strace which call to hold and the number tells the test how to recognise it,
    // so the two must belong together.
    QTest::newRow("killed while syncing") << QStringLiteral("fdatasync") << 75;
    QTest::newRow("killed before the rename") << QStringLiteral("rename") << 82;
}

// The save is held at a system call and killed there with SIGKILL.
void TestSaveFaults::killedSaveKeepsOldFile()
{
    QFETCH(QString, syscall);
    QFETCH(int, number);
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        QSKIP("strace is not installed");
#if !defined(__x86_64__)
    QSKIP("the system call numbers here are those of x86-64");
#endif

    const QString folder = m_dir->filePath(QStringLiteral("place"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/page.html");
    QVERIFY(writeBytes(target, kOldBytes));

    // delay_enter is in microseconds: each such call waits 5 seconds before it is carried out.
    // That leaves time to see the helper waiting and kill it with the call not yet done.
    std::unique_ptr<QProcess> process =
        startHelper({QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                     QStringLiteral("-e"), QStringLiteral("inject=%1:delay_enter=5000000").arg(syscall)},
                    {QStringLiteral("saveas"), target, QStringLiteral("large")});
    // The helper tells its pid first; then wait until it sits in the held call.
    qint64 pid = 0;
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    // The number is read once its newline has arrived, so half a number is not taken for the pid.
    // For "pid=1234\n" at is 0 and end is 8, and mid(4, 4) gives 1234. The helper's own pid is
    // needed because the process started here is strace.
    while (pid == 0 && clock.elapsed() < 20000) {
        process->waitForReadyRead(200);
        out += process->readAllStandardOutput();
        const qsizetype at = out.indexOf("pid=");
        const qsizetype end = out.indexOf('\n', at);
        if (at >= 0 && end > at)
            pid = out.mid(at + 4, end - at - 4).toLongLong();
    }
    if (pid == 0)
        QSKIP("strace cannot trace here (no ptrace?)");
    // Any of its threads: the write runs on a worker.
    bool held = false;
    while (!held && clock.elapsed() < 30000) {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile call(tasks + u'/' + task + QStringLiteral("/syscall"));
            // The file starts with the number of the call the thread is in. The space after the
            // number keeps 75 from matching a longer number such as 750.
            if (call.open(QIODevice::ReadOnly) && call.readAll().startsWith(QByteArray::number(number) + ' '))
                held = true;
        }
        if (!held)
            QTest::qSleep(20);
    }
    QVERIFY2(held, "the save never reached the held call");
    // Goes to the helper, not to strace. SIGKILL ends all its threads at once and cannot be
    // caught, so no cleanup code of the save runs.
    QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    finishHelper(*process);

    QCOMPARE(readBytes(target), kOldBytes);
    // The new text was still an unnamed file while syncing; before the rename
    // it has a name of its own, which a killed program cannot remove.
    const QStringList left = entries(folder);
    QVERIFY(left.contains(QStringLiteral("page.html")));
    for (const QString &name : left)
        QVERIFY2(name == QLatin1String("page.html") || (syscall == QLatin1String("rename") &&
                                                        name.startsWith(QLatin1String(".page.html.quillmere-save-"))),
                 qPrintable(name));
    if (syscall == QLatin1String("fdatasync"))
        QCOMPARE(left, QStringList{QStringLiteral("page.html")});

    // The next save into the folder clears away what the killed one left, and
    // nobody else's files.
    const QString others = folder + QStringLiteral("/.other.html.quillmere-save-x");
    // Two names that resemble the leftover: the one above has the same marker but belongs to
    // another page, and this one starts with the page's name but lacks the marker. Both must
    // survive.
    const QString otherProgram = folder + QStringLiteral("/page.html.AbC123");
    QVERIFY(writeBytes(others, "not ours to judge"));
    QVERIFY(writeBytes(otherProgram, "another program's"));
    // Saves to second.html, so the leftover of page.html has to go although another page is being
    // saved. No size is given, for which the helper writes its 300 lines.
    const Outcome next = runHelper({}, {QStringLiteral("saveas"), folder + QStringLiteral("/second.html")});
    QCOMPARE(next.messages, QStringList());
    QCOMPARE(entries(folder), (QStringList{QStringLiteral(".other.html.quillmere-save-x"), QStringLiteral("page.html"),
                                           QStringLiteral("page.html.AbC123"), QStringLiteral("second.html")}));
}

void TestSaveFaults::openUnreadableFile()
{
    requireRoot();
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("setpriv is not installed");
    const QString target = m_dir->filePath(QStringLiteral("secret.html"));
    QVERIFY(writeBytes(target, kOldBytes));
    // Takes all permission bits away. That stops root as well once setpriv has dropped the two
    // capabilities that override them.
    QVERIFY(QFile::setPermissions(target, QFile::Permissions()));
    const Outcome outcome = runHelper(
        {QStringLiteral("setpriv"), QStringLiteral("--bounding-set"), QStringLiteral("-dac_override,-dac_read_search")},
        {QStringLiteral("open"), target});
    // The message for a failed open carries the path in its text, unlike the one for a failed
    // save.
    QCOMPARE(outcome.messages, QStringList{QStringLiteral("Unkown error in opening file ") + target});
    QVERIFY(outcome.textUnchanged);
    QCOMPARE(outcome.saved, QStringLiteral("0"));
}

void TestSaveFaults::specialFileIsNeverReplaced_data()
{
    QTest::addColumn<Special>("special");
    QTest::addColumn<Command>("command");
    const std::pair<Special, const char *> specials[] = {
        {Special::Fifo, "FIFO"},
        {Special::Device, "device node"},
        {Special::Socket, "socket"},
    };
    for (const auto &[special, name] : specials) {
        for (const Command command : {Command::SaveAs, Command::Save})
            QTest::addRow("%s, %s", name, command == Command::Save ? "Save" : "Save As") << special << command;
    }
}

// Save and Save As onto something that is not a regular file show the save
// error and leave it as it was, the same node of the same kind.
void TestSaveFaults::specialFileIsNeverReplaced()
{
    QFETCH(Special, special);
    QFETCH(Command, command);
    if (special == Special::Device)
        requireRoot();

    const QString folder = m_dir->filePath(QStringLiteral("place"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/pipe.html");
    const QByteArray native = QFile::encodeName(target);

    QWidget host;
    EditorDocument document(&host);
    ScriptedPrompts prompts;
    FileCommands files(document, prompts);
    document.startDocumentText(QStringLiteral("the page"));
    if (command == Command::Save) {
        // Saved there once, when it was still a file.
        prompts.files = {target};
        files.SaveDocumentAs();
        QCOMPARE(files.Saved, kTrue);
        // The name has to be free again, as mkfifo, mknod and bind all fail on a path that exists.
        QVERIFY(QFile::remove(target));
    }
    int socket = -1;
    switch (special) {
    case Special::Fifo: QCOMPARE(::mkfifo(native.constData(), 0644), 0); break;
    case Special::Device: QCOMPARE(::mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)), 0); break;
    case Special::Socket: {
        socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(socket >= 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        // Strictly less leaves room for the terminating zero, which the zeroed address already
        // holds behind the copied path.
        QVERIFY(size_t(native.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
        QCOMPARE(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        break;
    }
    }
    const struct stat before = statOf(target);
    // statOf gives 0 when there is nothing at the path; without this check two failed calls would
    // compare as equal.
    QVERIFY(before.st_ino != 0);

    document.SetDocumentText(QStringLiteral("the edited page"));
    const qint16 savedBefore = files.Saved;
    prompts.clear();
    if (command == Command::Save) {
        files.SaveDocument();
    } else {
        prompts.files = {target};
        files.SaveDocumentAs();
    }
    // Kept open during the save, so the socket was a live one. Closing it does not remove its name
    // from the folder.
    if (socket >= 0)
        ::close(socket);

    QCOMPARE(prompts.texts(), QStringList{QStringLiteral("Unkown error in saving file")});
    QCOMPARE(prompts.shown.constFirst().detail, target + QStringLiteral(" is not a regular file"));
    QCOMPARE(files.Saved, savedBefore);
    const struct stat after = statOf(target);
    // The inode alone would not do, since a new file can get the number of a deleted one. st_mode
    // also holds the kind of the node, and st_rdev tells which device it stands for.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_rdev, before.st_rdev);
    QCOMPARE(entries(folder), QStringList{QStringLiteral("pipe.html")});
}

void TestSaveFaults::saveKeepsTheFileItself_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("size");
    for (const char *size : {"small", "large"}) {
        for (const char *kind : {"hard link", "setgid", "setuid and sticky", "owner a new file cannot get"})
            QTest::addRow("%s, %s", kind, size) << QString::fromLatin1(kind) << QString::fromLatin1(size);
    }
}

// Where a new file could not stand for the old one, the page is written into
// the old file itself: its other names see the new text, and its inode, mode
// bits, owner and group stay; the backup of the old bytes is gone again.
void TestSaveFaults::saveKeepsTheFileItself()
{
    QFETCH(QString, kind);
    QFETCH(QString, size);
    requireRoot();
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("setpriv is not installed");

    const QString folder = m_dir->filePath(QStringLiteral("place"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/page.html");
    QVERIFY(writeBytes(target, kOldBytes));
    const QByteArray native = QFile::encodeName(target);
    QStringList wrapper;
    QStringList left{QStringLiteral("page.html")};
    // Lies outside the place folder, so the listing of that folder stays one entry, but in the
    // same temporary folder, because a hard link cannot cross file systems.
    const QString other = m_dir->filePath(QStringLiteral("other-name.html"));
    if (kind == QLatin1String("hard link")) {
        QCOMPARE(::link(native.constData(), QFile::encodeName(other).constData()), 0);
    } else if (kind == QLatin1String("setgid")) {
        // The owner is set before the mode because chown can clear the setuid and setgid bits.
        // 02664 is setgid plus 0664, and 05755 below is setuid and sticky plus 0755.
        QCOMPARE(::chown(native.constData(), 0, 100), 0);
        QCOMPARE(::chmod(native.constData(), 02664), 0);
    } else if (kind == QLatin1String("setuid and sticky")) {
        QCOMPARE(::chmod(native.constData(), 05755), 0);
    } else {
        // Someone else's page, group-writable, saved by a user who cannot
        // hand a new file to its owner.
        QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
        QCOMPARE(::chmod(native.constData(), 0666), 0);
        // Without this capability the helper, though root, cannot give a new file to user 65534,
        // so replacing the page would change its owner.
        wrapper = {QStringLiteral("setpriv"), QStringLiteral("--bounding-set"), QStringLiteral("-chown")};
    }
    const struct stat before = statOf(target);

    const Outcome outcome = runHelper(wrapper, {QStringLiteral("saveas"), target, size});
    QCOMPARE(outcome.messages, QStringList());
    QCOMPARE(outcome.saved, QStringLiteral("-1"));
    QCOMPARE(readBytes(target), helperPage(size));
    const struct stat after = statOf(target);
    // st_mode includes the setuid, setgid and sticky bits, so losing one of them fails here. For
    // the hard link row st_nlink must still be 2; a page replaced by a new file would have 1.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_nlink, before.st_nlink);
    // Had the page been replaced, this name would still lead to the old bytes.
    if (kind == QLatin1String("hard link"))
        QCOMPARE(readBytes(other), helperPage(size));
    QCOMPARE(entries(folder), left);
    QCOMPARE(cachedBackups(), QStringList());
}

void TestSaveFaults::failedWriteInPlaceRestoresOldBytes_data()
{
    QTest::addColumn<QString>("inject");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("restored"); // whether putting the old bytes back works too
    // The backup is written with write(), the page with pwrite64(); the first
    // fdatasync() is the backup's.
    QTest::newRow("no space half-way") << QStringLiteral("pwrite64:error=ENOSPC:when=2") << ENOSPC << true;
    QTest::newRow("EIO on the first write") << QStringLiteral("pwrite64:error=EIO:when=1") << EIO << true;
    QTest::newRow("sync fails") << QStringLiteral("fdatasync:error=EIO:when=2") << EIO << true;
    QTest::newRow("truncate fails") << QStringLiteral("ftruncate:error=EIO:when=1") << EIO << true;
    QTest::newRow("putting back fails too") << QStringLiteral("pwrite64:error=ENOSPC:when=2+") << ENOSPC << false;
    // Here the old bytes are expected because the page must not be touched without a backup, not
    // because they were put back.
    QTest::newRow("no backup can be made") << QStringLiteral("write:error=ENOSPC") << ENOSPC << true;
}

// A write in place that fails puts the old bytes back from the backup; if
// even that fails, the backup stays and the message's details say where.
void TestSaveFaults::failedWriteInPlaceRestoresOldBytes()
{
    QFETCH(QString, inject);
    QFETCH(int, error);
    QFETCH(bool, restored);
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        QSKIP("strace is not installed");

    const QString folder = m_dir->filePath(QStringLiteral("place"));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/page.html");
    QVERIFY(writeBytes(target, kOldBytes));
    // A second name makes the save write in place.
    const QString other = m_dir->filePath(QStringLiteral("other-name.html"));
    QCOMPARE(::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()), 0);
    const ino_t inode = statOf(target).st_ino;

    // Uses the large page so that its text takes more than one pwrite64, as the rows that fail the
    // second call need.
    const Outcome outcome =
        runHelper({QStringLiteral("strace"), QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                   QStringLiteral("-e"), QStringLiteral("inject=") + inject},
                  {QStringLiteral("saveas"), target, QStringLiteral("large")});
    if (outcome.saved.isEmpty())
        QSKIP("strace cannot trace here (no ptrace?)");
    QCOMPARE(outcome.messages, QStringList{QStringLiteral("Unkown error in saving file")});
    QCOMPARE(outcome.saved, QStringLiteral("0"));
    QVERIFY(outcome.textUnchanged);
    QCOMPARE(statOf(target).st_ino, inode);
    if (restored) {
        // value(0) gives an empty string if no detail was printed, so the check fails with a
        // message instead of reading past the end of the list.
        QVERIFY2(outcome.details.value(0).contains(reason(error)), qPrintable(outcome.details.value(0)));
        QCOMPARE(readBytes(target), kOldBytes);
        QCOMPARE(readBytes(other), kOldBytes);
        QCOMPARE(entries(folder), QStringList{QStringLiteral("page.html")});
        QCOMPARE(cachedBackups(), QStringList());
        return;
    }
    // The old bytes are not lost: the backup beside the page holds them.
    const QStringList left = entries(folder);
    QCOMPARE(left.size(), 2);
    // The backup's name starts with a dot and so sorts before page.html, which makes it the first
    // of the two entries.
    const QString backup = folder + u'/' + left.constFirst();
    QVERIFY2(left.constFirst().startsWith(QLatin1String(".page.html.quillmere-backup-")), qPrintable(backup));
    QCOMPARE(readBytes(backup), kOldBytes);
    QVERIFY2(outcome.details.value(0).startsWith(reason(error)), qPrintable(outcome.details.value(0)));
    // The details begin with the system's reason and end with the full path of the backup, so the
    // user can find the old page.
    QVERIFY2(outcome.details.value(0).endsWith(backup), qPrintable(outcome.details.value(0)));
}

QTEST_MAIN(TestSaveFaults)
#include "tst_savefaults.moc"
