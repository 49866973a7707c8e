#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <memory>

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

    // The XXH3-128 hash of a file's bytes, which tells a change that kept the
    // size and put the modification time back, or a touch that kept the bytes;
    // empty when the file cannot be read. It only has to tell a change from
    // none (whoever could choose colliding bytes could write the file anyway),
    // and Open and Save both wait for it: 20 MB take 1 ms, against 30 for
    // BLAKE2b-256 and 72 for SHA-256.
    static QByteArray contentHash(QByteArrayView bytes);
    static QByteArray contentHashOfFile(const QString &path);
    // The same hash over bytes that come in pieces (a file read piece by piece).
    class ContentHasher
    {
    public:
        ContentHasher();
        ~ContentHasher();
        ContentHasher(const ContentHasher &) = delete;
        ContentHasher &operator=(const ContentHasher &) = delete;
        void addData(QByteArrayView piece);
        QByteArray result() const;

    private:
        struct State;
        std::unique_ptr<State> m_state;
    };
    // The BLAKE2b-256 hash the recovery copies of an earlier version carry.
    static QByteArray olderContentHash(QByteArrayView bytes);

    // Whether both name the same file (device and inode), whatever its content.
    bool sameFileAs(const FileIdentity &other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode;
    }

    bool operator==(const FileIdentity &) const = default;
};
