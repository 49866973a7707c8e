#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QString>
#include <QtGlobal>

// What a file on disk was at one moment: enough to notice that another
// program has written it since, whether in place or by replacing it.
struct FileIdentity
{
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0; // modification time, nanoseconds since the epoch

    // The file a path names now, through links as a write would follow them;
    // exists is false when no plain file is there (deleted, moved away, a
    // folder in its place, an unreadable folder).
    static FileIdentity of(const QString &path);
    // The same for a file that is open.
    static FileIdentity ofHandle(int fd);

    // The BLAKE2b-256 hash of a file's bytes, which tells a change that kept
    // the size and put the modification time back; empty when the file cannot
    // be read. BLAKE2b rather than SHA-256: as strong, and here over twice as
    // fast (20 MB: 30 ms against 72), which Open and Save both wait for.
    static QByteArray contentHash(QByteArrayView bytes);
    // The hash's algorithm, for bytes hashed piece by piece as they are read.
    static constexpr QCryptographicHash::Algorithm kContentHashAlgorithm = QCryptographicHash::Blake2b_256;
    static QByteArray contentHashOfFile(const QString &path);

    // Whether both name the same file (device and inode), whatever its content.
    bool sameFileAs(const FileIdentity &other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode;
    }

    bool operator==(const FileIdentity &) const = default;
};
