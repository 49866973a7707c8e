/*
 * Takes a snapshot of a regular file through stat or fstat with one shared conversion, so a path
 * and an open descriptor give comparable values, and hashes content with one algorithm.
 */
#include "core/fileidentity.h"

#include "core/nativepath.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>

namespace {

FileIdentity fromStat(const struct stat &st)
{
    FileIdentity identity;
    identity.exists = true;
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    identity.size = qint64(st.st_size);
    // Seconds are widened to 64 bits before the multiplication, so 2 s and 5 ns become 2000000005
    // and present-day times fit.
    identity.mtimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + qint64(st.st_mtim.tv_nsec);
    return identity;
}

} // namespace

FileIdentity FileIdentity::of(const QString &path)
{
    struct stat st = {};
    if (path.isEmpty() || ::stat(NativePath::toBytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return fromStat(st);
}

FileIdentity FileIdentity::ofHandle(int fd)
{
    struct stat st = {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return fromStat(st);
}

QByteArray FileIdentity::contentHash(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, kContentHashAlgorithm);
}

QByteArray FileIdentity::contentHashOfFile(const QString &path)
{
    QFile file;
    if (!NativePath::openForReading(file, path))
        return {};
    QCryptographicHash hash(kContentHashAlgorithm);
    // A read that stops before the end gives an empty result, not the hash of a partial file.
    if (!hash.addData(&file))
        return {};
    return hash.result();
}
