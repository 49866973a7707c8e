#pragma once

#include "core/files/recoveryjournal.h"
#include "core/files/recoverystore.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Writes, extends and removes one recovery copy on a thread of its own, so
// the editor never waits for the disk. Every file it makes is the user's
// alone (0600, whatever the umask). A copy is started whole (its first line,
// the base, records) in a new file that then takes the copy's name, so the
// copy on disk is always a consistent base and journal; records are then
// appended and synced. A start or a removal makes whatever still waits
// before it pointless, so it is dropped.
class RecoveryWriter
{
public:
    // Told on the writer's thread, with the reason in the system's words,
    // when a write fails.
    using Failed = std::function<void(const QString &reason)>;

    explicit RecoveryWriter(QString file, Failed failed = {});
    // Finishes the work in hand; what still waits is dropped.
    ~RecoveryWriter();

    RecoveryWriter(const RecoveryWriter &) = delete;
    RecoveryWriter &operator=(const RecoveryWriter &) = delete;

    QString file() const { return m_file; }

    // Queued. The base's hash is worked out here, on the writer's thread,
    // when the base is the text given, and so are the edits' records (their
    // checksums cost a pass over the bytes, a gigabyte after a large Replace All).
    void start(RecoveryStore::Page page, RecoveryStore::Base base, QByteArray text,
               std::vector<RecoveryJournal::Edit> edits);
    void append(std::vector<RecoveryJournal::Edit> edits);
    void remove();

    // The same at once, on the calling thread, once the work in hand is done;
    // what still waits is dropped. For when memory has run out: text can be
    // the editor's own bytes, no copy is made.
    bool startNow(const RecoveryStore::Page &page, RecoveryStore::Base base, QByteArrayView text,
                  QByteArrayView records);
    bool appendNow(QByteArrayView records);
    void removeNow();

    // Whether the copy on disk may not hold what was asked (a write failed
    // since the last start that succeeded): records are not appended then,
    // and the copy must be started again.
    bool isBroken() const { return m_broken; }

    // Until every queued request is done (for tests and benchmarks).
    void waitUntilIdle();
    // Requests carried out so far, writes and removals.
    int finished() const;
    // Bytes written to disk so far, the copy's first lines included.
    qint64 bytesWritten() const { return m_bytesWritten; }

private:
    enum class Kind { Start, Append, Remove };
    struct Job
    {
        Kind kind = Kind::Remove;
        RecoveryStore::Page page;
        RecoveryStore::Base base;
        QByteArray text;
        std::vector<RecoveryJournal::Edit> edits;
    };

    void queue(Job job);
    void run();
    bool carryOut(const Job &job);
    bool writeWhole(const RecoveryStore::Page &page, RecoveryStore::Base base, QByteArrayView text,
                    QByteArrayView records);
    bool appendRecords(QByteArrayView records);
    void fail(int error);
    // With the lock held: drops what waits and waits for the job in hand.
    void settle(std::unique_lock<std::mutex> &lock);

    const QString m_file;
    const Failed m_failed;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_waiting;
    bool m_busy = false;
    bool m_stopping = false;
    int m_finished = 0;
    std::atomic<bool> m_broken = false;
    std::atomic<qint64> m_bytesWritten = 0;
    std::thread m_thread;
};
