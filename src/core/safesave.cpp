#include "core/safesave.h"

#include "core/fileidentity.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeSave {

namespace {

// Written piece by piece so that a short write is noticed where it happens.
constexpr qsizetype kChunk = qsizetype(1) << 20;

bool fail(QSaveFile *file, QString *errorText, const QString &why)
{
    if (errorText)
        *errorText = why;
    if (file && file->isOpen())
        file->cancelWriting();
    return false;
}

bool writeAll(const QString &path, std::span<const QByteArrayView> parts, QString *errorText, FileIdentity *written)
{
    if (path.isEmpty())
        return fail(nullptr, errorText, QStringLiteral("no file name"));
    if (QFileInfo(path).isDir())
        return fail(nullptr, errorText, QStringLiteral("%1 is a folder").arg(path));

    // The old file's mode and owner, through a link as QSaveFile follows it.
    struct stat old = {};
    const bool replacing = ::stat(QFile::encodeName(path).constData(), &old) == 0;

    QSaveFile file(path);
    // Writing in place would destroy the old file on a failure.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return fail(&file, errorText, file.errorString());
    if (replacing) {
        // QSaveFile copies the permissions as Qt sees them, which for root adds
        // owner bits; set exactly the old ones. The owner is kept where allowed.
        if (::fchmod(file.handle(), old.st_mode & 0777) != 0)
            return fail(&file, errorText, QString::fromLocal8Bit(std::strerror(errno)));
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)!::fchown(file.handle(), old.st_uid, old.st_gid);
    }

    // QSaveFile can take a short write on a full disk without recording an
    // error and would then commit a truncated file, so every count is checked.
    for (const QByteArrayView bytes : parts) {
        for (qsizetype offset = 0; offset < bytes.size(); offset += kChunk) {
            const qsizetype length = std::min(kChunk, bytes.size() - offset);
            const qint64 count = file.write(bytes.constData() + offset, length);
            if (count != length || file.error() != QFileDevice::NoError)
                return fail(&file, errorText, file.errorString());
        }
    }
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return fail(&file, errorText, file.errorString());
    // commit() syncs too but ignores the result; a failed sync means the
    // bytes may never reach the disk, so the old file must stay.
    if (::fdatasync(file.handle()) != 0)
        return fail(&file, errorText, QString::fromLocal8Bit(std::strerror(errno)));
    // The temporary file becomes the file itself: the rename keeps its inode,
    // size and modification time.
    const FileIdentity identity = FileIdentity::ofHandle(file.handle());
    if (!file.commit()) {
        // commit() has already removed the temporary file.
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    if (written)
        *written = identity;
    return true;
}

} // namespace

bool writeFile(const QString &path, const QByteArray &bytes, QString *errorText, FileIdentity *written)
{
    const QByteArrayView parts[] = {bytes};
    return writeAll(path, parts, errorText, written);
}

bool writeParts(const QString &path, std::initializer_list<QByteArrayView> parts, QString *errorText)
{
    return writeAll(path, std::span(parts.begin(), parts.size()), errorText, nullptr);
}

} // namespace SafeSave
