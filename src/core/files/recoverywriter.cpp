/*
 * Keeps one recovery copy on disk current through a worker thread fed by a queue of jobs. Queued
 * requests reach run, which takes one job at a time and passes it to carryOut; the immediate forms
 * empty the queue, wait for the job in hand and then work on the caller's thread with m_mutex
 * held. Both routes end in writeWhole, appendRecords or a removal, and share m_broken, which holds
 * appends back after a failed write until a successful start or a removal clears it.
 */
#include "core/files/recoverywriter.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivate = S_IRUSR | S_IWUSR;

// Writes every byte, however many calls it takes; false with errno set.
bool writeAll(int fd, QByteArrayView bytes)
{
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, at, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A call may take fewer bytes than asked: if 4096 of 10000 are taken, the next call starts
        // at byte 4096 with 5904 left.
        at += written;
        left -= written;
    }
    return true;
}

// The rename in writeWhole changes the folder's entry, which syncing the file alone need not bring
// to disk. Best effort: an error here does not fail the write.
void syncFolder(const QString &file)
{
    const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

} // namespace

// The thread starts inside the initializer list and uses the mutex, the queue and the flags at
// once, so m_thread must stay the last member declared.
RecoveryWriter::RecoveryWriter(QString file, Failed failed)
    : m_file(std::move(file))
    , m_failed(std::move(failed))
    , m_thread([this] { run(); })
{ }

RecoveryWriter::~RecoveryWriter()
{
    {
        // Set under the lock, so the worker cannot miss the change between testing its condition
        // and going to sleep.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_waiting.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void RecoveryWriter::queue(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        // A start or removal replaces the whole copy. With an append A waiting, a start S and then
        // an append B leave S, B in the queue.
        if (job.kind != Kind::Append)
            m_waiting.clear();
        m_waiting.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void RecoveryWriter::start(RecoveryStore::Page page, RecoveryStore::Base base, QByteArray text,
                           std::vector<RecoveryJournal::Edit> edits)
{
    queue(Job{Kind::Start, std::move(page), std::move(base), std::move(text), std::move(edits)});
}

void RecoveryWriter::append(std::vector<RecoveryJournal::Edit> edits)
{
    queue(Job{Kind::Append, {}, {}, {}, std::move(edits)});
}

void RecoveryWriter::remove() { queue(Job{}); }

void RecoveryWriter::settle(std::unique_lock<std::mutex> &lock)
{
    // Emptied before the wait, which releases the lock: otherwise the worker could go on to the
    // next old job.
    m_waiting.clear();
    m_idle.wait(lock, [this] { return !m_busy; });
}

bool RecoveryWriter::startNow(const RecoveryStore::Page &page, RecoveryStore::Base base, QByteArrayView text,
                              QByteArrayView records)
{
    std::unique_lock lock(m_mutex);
    settle(lock);
    // The lock stays held: nothing may start meanwhile.
    const bool written = writeWhole(page, std::move(base), text, records);
    ++m_finished;
    return written;
}

bool RecoveryWriter::appendNow(QByteArrayView records)
{
    std::unique_lock lock(m_mutex);
    settle(lock);
    const bool written = !m_broken && appendRecords(records);
    ++m_finished;
    return written;
}

void RecoveryWriter::removeNow()
{
    std::unique_lock lock(m_mutex);
    settle(lock);
    QFile::remove(m_file);
    m_broken = false;
    ++m_finished;
}

void RecoveryWriter::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_busy && m_waiting.empty(); });
}

int RecoveryWriter::finished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

// In startNow and appendNow this runs on the caller's thread with m_mutex held, so the callback
// must not call anything here that locks it.
void RecoveryWriter::fail(int error)
{
    m_broken = true;
    if (m_failed)
        m_failed(QString::fromLocal8Bit(std::strerror(error)));
}

bool RecoveryWriter::writeWhole(const RecoveryStore::Page &page, RecoveryStore::Base base, QByteArrayView text,
                                QByteArrayView records)
{
    // For a base in the page's file the caller's hash stands, since text is then not what the hash
    // covers.
    if (!base.inFile)
        base.hash = FileIdentity::contentHash(text);
    const QByteArray header = RecoveryStore::header(page, base);
    // Beside the copy, under a name no program takes for a copy, until it is whole.
    const QString fresh = m_file + QStringLiteral(".new");
    const QByteArray freshName = QFile::encodeName(fresh);
    const int fd = ::open(freshName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivate);
    if (fd < 0) {
        fail(errno);
        return false;
    }
    // The mode asked for passes through the umask, which may take bits away
    // but never adds any: set it outright.
    bool written = ::fchmod(fd, kPrivate) == 0 && writeAll(fd, header) && writeAll(fd, text) && writeAll(fd, records) &&
                   ::fdatasync(fd) == 0;
    const int error = errno;
    written = ::close(fd) == 0 && written;
    // Renamed only after the sync, so the copy's name never points at bytes that may not have
    // reached the disk; rename swaps the old copy for the new in one step.
    if (written && ::rename(freshName.constData(), QFile::encodeName(m_file).constData()) != 0)
        written = false;
    if (!written) {
        const int why = error != 0 ? error : errno;
        ::unlink(freshName.constData());
        fail(why);
        return false;
    }
    syncFolder(m_file);
    m_bytesWritten += header.size() + text.size() + records.size();
    m_broken = false;
    return true;
}

bool RecoveryWriter::appendRecords(QByteArrayView records)
{
    // No O_CREAT: a copy that has gone is started again, never half made.
    const int fd = ::open(QFile::encodeName(m_file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        fail(errno);
        return false;
    }
    // The size before writing is where a failed append is cut back to: if 300 of 800 bytes went
    // onto a 5000-byte copy, it returns to 5000.
    struct stat st = {};
    const bool sized = ::fstat(fd, &st) == 0;
    const bool written = sized && writeAll(fd, records) && ::fdatasync(fd) == 0;
    // Kept now, as ftruncate and close may change errno.
    const int error = errno;
    if (!written && sized) {
        // A record cut short would end the journal there: it goes again.
        (void)::ftruncate(fd, st.st_size);
    }
    ::close(fd);
    if (!written) {
        fail(error);
        return false;
    }
    m_bytesWritten += records.size();
    return true;
}

bool RecoveryWriter::carryOut(const Job &job)
{
    switch (job.kind) {
    case Kind::Remove:
        QFile::remove(m_file);
        m_broken = false;
        return true;
    case Kind::Start: return writeWhole(job.page, job.base, job.text, RecoveryJournal::recordsOf(job.edits));
    case Kind::Append:
        // After a failure the copy is not what these records follow.
        return !m_broken && appendRecords(RecoveryJournal::recordsOf(job.edits));
    }
    return false;
}

void RecoveryWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_stopping)
            return;
        // Moved out of the queue before unlocking, so a start or removal can clear m_waiting
        // without touching the job in hand.
        const Job job = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_busy = true;
        lock.unlock();
        // A failed write leaves the previous copy, which is the best there is.
        (void)carryOut(job);
        lock.lock();
        m_busy = false;
        // Counts failed and skipped jobs too, but not those dropped from the queue.
        ++m_finished;
        m_idle.notify_all();
    }
}
