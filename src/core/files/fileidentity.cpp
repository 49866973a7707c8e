/*
 * Gives two measures of whether a file has changed: a few numbers from its stat record, and a
 * 128-bit hash of its content. A path and an open descriptor both end in fromStat(), and hashing
 * at once or in pieces both end in digestBytes(), so results from either way can be compared. A
 * default FileIdentity or an empty array stands for a file that could not be examined.
 */
#include "core/files/fileidentity.h"

#include "core/files/nativepath.h"

#include <QCryptographicHash>
#include <QFile>

#include <memory>
#include <new>
#include <sys/stat.h>
#include <xxhash.h>

namespace {

FileIdentity fromStat(const struct stat &st)
{
    FileIdentity identity;
    identity.exists = true;
    identity.device = quint64(st.st_dev);
    identity.inode = quint64(st.st_ino);
    identity.size = qint64(st.st_size);
    identity.mtimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + qint64(st.st_mtim.tv_nsec);
    return identity;
}

} // namespace

FileIdentity FileIdentity::of(const QString &path)
{
    struct stat st = {};
    // Two failed lookups are equal by ==, yet sameFileAs() is false for them, since it needs
    // exists on both sides.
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

namespace {

QByteArray digestBytes(XXH128_hash_t hash)
{
    // The canonical form has a fixed byte order, so a stored hash does not depend on the machine's
    // own.
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    return QByteArray(reinterpret_cast<const char *>(canonical.digest), sizeof canonical.digest);
}

} // namespace

QByteArray FileIdentity::contentHash(QByteArrayView bytes)
{
    return digestBytes(XXH3_128bits(bytes.data(), size_t(bytes.size())));
}

struct FileIdentity::ContentHasher::State
{
    XXH3_state_t *xxh = XXH3_createState();
    ~State() { XXH3_freeState(xxh); }
};

FileIdentity::ContentHasher::ContentHasher()
    : m_state(std::make_unique<State>())
{
    if (!m_state->xxh)
        throw std::bad_alloc();
    XXH3_128bits_reset(m_state->xxh);
}

FileIdentity::ContentHasher::~ContentHasher() = default;

void FileIdentity::ContentHasher::addData(QByteArrayView piece)
{
    XXH3_128bits_update(m_state->xxh, piece.data(), size_t(piece.size()));
}

// Taking the digest leaves the state as it was, so more data may follow a call.
QByteArray FileIdentity::ContentHasher::result() const { return digestBytes(XXH3_128bits_digest(m_state->xxh)); }

QByteArray FileIdentity::contentHashOfFile(const QString &path)
{
    QFile file;
    if (!NativePath::openForReading(file, path))
        return {};
    ContentHasher hasher;
    // Pieces that stay in the cache; the whole file is never held.
    QByteArray piece(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(piece.data(), piece.size());
        // An error part way gives an empty array, not the hash of the part read; an empty file
        // still gets a 16-byte hash.
        if (read < 0)
            return {};
        if (read == 0)
            break;
        hasher.addData(QByteArrayView(piece.constData(), read));
    }
    return hasher.result();
}

QByteArray FileIdentity::olderContentHash(QByteArrayView bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Blake2b_256);
}
