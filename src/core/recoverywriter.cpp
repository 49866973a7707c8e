/*
 * Hands jobs to one worker thread through a single slot, m_waiting, guarded by m_mutex. write and
 * remove fill the slot and wake run, which empties it, sets m_busy and does the disk work.
 * writeNow and removeNow clear the slot, wait for m_busy to drop and then work under the lock, so
 * two jobs never overlap.
 */
#include "core/recoverywriter.h"

#include "core/safesave.h"

#include <QFile>

// m_thread is declared last, so the mutex, conditions and flags exist before run uses them.
RecoveryWriter::RecoveryWriter(QString file)
    : m_file(std::move(file))
    , m_thread([this] { run(); })
{ }

RecoveryWriter::~RecoveryWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_waiting.reset();
    }
    m_wake.notify_all();
    m_thread.join();
}

void RecoveryWriter::write(QByteArray header, QByteArray text)
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting = Job{false, std::move(header), std::move(text)};
    }
    m_wake.notify_all();
}

void RecoveryWriter::remove()
{
    {
        std::lock_guard lock(m_mutex);
        m_waiting = Job{true, {}, {}};
    }
    m_wake.notify_all();
}

void RecoveryWriter::settle(std::unique_lock<std::mutex> &lock)
{
    m_waiting.reset();
    m_idle.wait(lock, [this] { return !m_busy; });
}

bool RecoveryWriter::writeNow(QByteArrayView header, QByteArrayView text)
{
    std::unique_lock lock(m_mutex);
    settle(lock);
    // The lock stays held: nothing may start meanwhile.
    const bool written = SafeSave::writeParts(m_file, {header, text});
    ++m_finished;
    return written;
}

void RecoveryWriter::removeNow()
{
    std::unique_lock lock(m_mutex);
    settle(lock);
    QFile::remove(m_file);
    ++m_finished;
}

void RecoveryWriter::waitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_busy && !m_waiting; });
}

int RecoveryWriter::finished() const
{
    std::lock_guard lock(m_mutex);
    return m_finished;
}

void RecoveryWriter::carryOut(const Job &job)
{
    if (job.remove) {
        QFile::remove(m_file);
        return;
    }
    // A failed write leaves the previous copy, which is the best there is.
    (void)SafeSave::writeParts(m_file, {job.header, job.text});
}

void RecoveryWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_waiting; });
        // Tested before the slot, so stopping wins over a waiting job.
        if (m_stopping)
            return;
        const Job job = std::move(*m_waiting);
        m_waiting.reset();
        m_busy = true;
        // Unlocked during the disk work, so write and remove can queue without waiting for it;
        // m_busy shows that a job is still out.
        lock.unlock();
        carryOut(job);
        lock.lock();
        m_busy = false;
        ++m_finished;
        m_idle.notify_all();
    }
}
