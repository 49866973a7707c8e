#include "core/files/safesave.h"

#include "core/files/fileidentity.h"
#include "core/files/nativepath.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeSave {

namespace {

// Written piece by piece so that a short write is noticed where it happens.
constexpr qsizetype kChunk = qsizetype(1) << 20;

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
QByteArray native(const QString &path) { return NativePath::toBytes(path); }

bool fail(QString *errorText, const QString &why)
{
    if (errorText)
        *errorText = why;
    return false;
}

// A descriptor closed on every path out.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    { }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes now and says whether the system took it without an error.
    int close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int m_fd;
};

QString ownName(const QString &fileName, const char *mark)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString random;
    for (int i = 0; i < 8; ++i)
        random += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof(kLetters) - 1))]);
    return QLatin1Char('.') + fileName + QLatin1String(mark) + QString::number(::getpid()) + QLatin1Char('-') + random;
}

// All of data, at offset when it is given, else where the file stands;
// 0 or the error.
int writeAll(int fd, const char *data, qsizetype size, qint64 offset = -1)
{
    qsizetype done = 0;
    while (done < size) {
        const auto length = size_t(std::min(kChunk, size - done));
        const ssize_t n =
            offset < 0 ? ::write(fd, data + done, length) : ::pwrite(fd, data + done, length, offset + done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO;
        done += n;
    }
    return 0;
}

// The first length bytes of from, written through write to. 0 or the error.
template<typename Write> int copyBytes(int from, qint64 length, Write write)
{
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(from, buffer.data(), size_t(std::min<qint64>(kChunk, length - done)), done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EIO; // shorter than it was a moment ago
        if (const int error = write(buffer.constData(), qsizetype(n), done))
            return error;
        done += n;
    }
    return 0;
}

void syncFolder(const QString &folder)
{
    const Descriptor dir(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.isValid())
        (void)::fsync(dir.get());
}

// Our temporary files in the folder whose save was killed before it ended.
void removeStaleTemporaries(const QString &folder)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral(".*") + QLatin1String(kTemporaryMark) + u'*'},
                                                     QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // ".page.html.quillmere-save-<pid>-<random>"
        const QString rest =
            name.sliced(name.lastIndexOf(QLatin1String(kTemporaryMark)) + qsizetype(std::strlen(kTemporaryMark)));
        bool ok = false;
        const qint64 pid = rest.section(u'-', 0, 0).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        const QByteArray path = native(folder + u'/' + name);
        struct stat st = {};
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            (void)::unlink(path.constData());
    }
}

// Whether a new file in the old one's place could not be the same file to
// its other names or keep its special bits.
bool mustWriteInPlace(const struct stat &old)
{
    return old.st_nlink > 1 || (old.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) != 0;
}

enum class Outcome { Written, Failed, WriteInPlace };

// The new bytes in a file of their own that then takes the old one's name.
using Parts = std::span<const QByteArrayView>;

qint64 totalSize(Parts parts)
{
    qint64 total = 0;
    for (const QByteArrayView part : parts)
        total += part.size();
    return total;
}

Outcome writeByRename(const QString &target, const struct stat *old, Parts parts, QString *errorText,
                      FileIdentity *written)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    const QString temporary = folder + u'/' + ownName(info.fileName(), kTemporaryMark);

    // Unnamed until its bytes are safe, so a killed save leaves nothing behind;
    // a named file where the file system has no unnamed ones.
    Descriptor file(::open(native(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    bool named = false;
    if (!file.isValid() && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        file.reset(::open(native(temporary).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666));
        named = true;
    }
    if (!file.isValid()) {
        const int error = errno;
        // A folder that takes no new file may still hold a writable file.
        if (old && (error == EACCES || error == EPERM))
            return Outcome::WriteInPlace;
        fail(errorText, systemError(error));
        return Outcome::Failed;
    }
    const auto abandon = [&](int error) {
        file.reset();
        if (named)
            (void)::unlink(native(temporary).constData());
        if (error)
            fail(errorText, systemError(error));
        return error ? Outcome::Failed : Outcome::WriteInPlace;
    };

    if (old) {
        if (::fchmod(file.get(), old->st_mode & 0777) != 0)
            return abandon(errno);
        struct stat now = {};
        if (::fstat(file.get(), &now) != 0)
            return abandon(errno);
        // An owner or group the new file cannot have: keep the file itself.
        if ((now.st_uid != old->st_uid || now.st_gid != old->st_gid) &&
            ::fchown(file.get(), old->st_uid, old->st_gid) != 0)
            return abandon(0);
    }
    for (const QByteArrayView part : parts) {
        if (const int error = writeAll(file.get(), part.data(), part.size()))
            return abandon(error);
    }
    // A failed sync means the bytes may never reach the disk: the old file stays.
    if (::fdatasync(file.get()) != 0)
        return abandon(errno);
    if (!named) {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.get());
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, native(temporary).constData(), AT_SYMLINK_FOLLOW) != 0) {
            // Without /proc, the descriptor itself (which needs more rights).
            if (errno != ENOENT ||
                ::linkat(file.get(), "", AT_FDCWD, native(temporary).constData(), AT_EMPTY_PATH) != 0)
                return abandon(errno);
        }
        named = true;
    }
    // The new file becomes the file itself: the rename keeps its inode, size
    // and modification time.
    const FileIdentity identity = FileIdentity::ofHandle(file.get());
    if (const int error = file.close())
        return abandon(error);
    if (::rename(native(temporary).constData(), native(target).constData()) != 0)
        return abandon(errno);
    syncFolder(folder);
    if (written)
        *written = identity;
    return Outcome::Written;
}

// A synced copy of the old bytes, beside the file where the folder takes one,
// else in the user's cache folder. Empty when neither worked.
QString makeBackup(int page, qint64 size, const QFileInfo &info, Descriptor &backup, QString *why)
{
    QStringList folders{info.absolutePath()};
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty())
        folders << cache + QStringLiteral("/quillmere/save-backups");
    int error = 0;
    for (const QString &folder : std::as_const(folders)) {
        if (folder != info.absolutePath() && !QDir().mkpath(folder))
            continue;
        QString path = folder + u'/' + ownName(info.fileName(), kBackupMark);
        // Only the user may read it: the page may be private.
        backup.reset(::open(native(path).constData(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600));
        if (!backup.isValid()) {
            error = errno;
            continue;
        }
        error = copyBytes(page, size, [&](const char *data, qsizetype length, qint64) {
            return writeAll(backup.get(), data, length);
        });
        if (!error && ::fdatasync(backup.get()) != 0)
            error = errno;
        if (!error) {
            syncFolder(folder);
            return path;
        }
        backup.reset();
        (void)::unlink(native(path).constData());
    }
    *why = systemError(error ? error : EACCES);
    return {};
}

// The old bytes back from the backup: 0 or the error.
int restore(int page, int backup, qint64 size)
{
    if (const int error = copyBytes(backup, size, [&](const char *data, qsizetype length, qint64 offset) {
            return writeAll(page, data, length, offset);
        }))
        return error;
    if (::ftruncate(page, size) != 0 || ::fdatasync(page) != 0)
        return errno;
    return 0;
}

bool writeInPlace(const QString &target, const struct stat &old, Parts parts, QString *errorText, FileIdentity *written)
{
    // Not blocking, should a FIFO have taken the file's place since.
    Descriptor page(::open(native(target).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!page.isValid())
        return fail(errorText, systemError(errno));
    struct stat now = {};
    if (::fstat(page.get(), &now) != 0)
        return fail(errorText, systemError(errno));
    if (!S_ISREG(now.st_mode) || now.st_dev != old.st_dev || now.st_ino != old.st_ino)
        return fail(errorText, QStringLiteral("%1 was replaced while it was being saved").arg(target));

    const QFileInfo info(target);
    Descriptor backup;
    QString why;
    const QString backupPath = makeBackup(page.get(), qint64(now.st_size), info, backup, &why);
    if (backupPath.isEmpty())
        return fail(errorText, QStringLiteral("no backup of the old text could be made: %1").arg(why));

    int error = 0;
    qint64 offset = 0;
    for (const QByteArrayView part : parts) {
        if ((error = writeAll(page.get(), part.data(), part.size(), offset)))
            break;
        offset += part.size();
    }
    const qint64 size = totalSize(parts);
    if (!error && ::ftruncate(page.get(), size) != 0)
        error = errno;
    if (!error && ::fdatasync(page.get()) != 0)
        error = errno;
    struct stat after = {};
    if (!error && ::fstat(page.get(), &after) != 0)
        error = errno;
    if (!error && after.st_size != size)
        error = EIO;
    if (error) {
        if (const int lost = restore(page.get(), backup.get(), qint64(now.st_size))) {
            return fail(errorText, QStringLiteral("%1; the old text could not be put back (%2) and is kept in %3")
                                       .arg(systemError(error), systemError(lost), backupPath));
        }
        (void)::unlink(native(backupPath).constData());
        return fail(errorText, systemError(error));
    }
    // Writing as another user clears setuid and setgid; the owner may set them again.
    if ((after.st_mode & 07777) != (old.st_mode & 07777))
        (void)::fchmod(page.get(), old.st_mode & 07777);
    if (written)
        *written = FileIdentity::ofHandle(page.get());
    backup.reset();
    (void)::unlink(native(backupPath).constData());
    return true;
}

bool save(const QString &path, Parts parts, QString *errorText, FileIdentity *written)
{
    if (path.isEmpty())
        return fail(errorText, QStringLiteral("no file name"));

    // A link is followed, so the file it names is written and the link stays.
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    const QString target = info.filePath();

    struct stat old = {};
    const bool replacing = ::stat(native(target).constData(), &old) == 0;
    if (!replacing && errno != ENOENT)
        return fail(errorText, systemError(errno));
    if (replacing && S_ISDIR(old.st_mode))
        return fail(errorText, QStringLiteral("%1 is a folder").arg(target));
    if (replacing && !S_ISREG(old.st_mode))
        return fail(errorText, QStringLiteral("%1 is not a regular file").arg(target));

    // A file the user may not write stays as it is, though its folder would
    // let a new file take its name.
    if (replacing && ::faccessat(AT_FDCWD, native(target).constData(), W_OK, AT_EACCESS) != 0)
        return fail(errorText, systemError(errno));

    removeStaleTemporaries(info.absolutePath());
    if (replacing && mustWriteInPlace(old))
        return writeInPlace(target, old, parts, errorText, written);
    switch (writeByRename(target, replacing ? &old : nullptr, parts, errorText, written)) {
    case Outcome::Written: return true;
    case Outcome::Failed: return false;
    case Outcome::WriteInPlace: break;
    }
    return writeInPlace(target, old, parts, errorText, written);
}

} // namespace

bool writeFile(const QString &path, const QByteArray &bytes, QString *errorText, FileIdentity *written)
{
    const QByteArrayView parts[] = {bytes};
    return save(path, parts, errorText, written);
}

bool writeParts(const QString &path, std::initializer_list<QByteArrayView> parts, QString *errorText)
{
    return save(path, Parts(parts.begin(), parts.size()), errorText, nullptr);
}

} // namespace SafeSave
