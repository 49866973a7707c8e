#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Writes and removes one recovery file on a thread of its own, so the editor
// never waits for the disk. Only the newest request matters: one that has not
// started yet is replaced by the next, so at most two copies of the text are
// held (the one being written and the one waiting).
class RecoveryWriter
{
public:
    explicit RecoveryWriter(QString file);
    // Finishes the write in hand; a request still waiting is dropped.
    ~RecoveryWriter();

    RecoveryWriter(const RecoveryWriter &) = delete;
    RecoveryWriter &operator=(const RecoveryWriter &) = delete;

    QString file() const { return m_file; }

    // Queued: the file becomes header + text (through the safe save), or goes.
    void write(QByteArray header, QByteArray text);
    void remove();

    // The same at once, on the calling thread, after the write in hand has
    // finished; a request still waiting is dropped. For when memory has run
    // out: text can be the editor's own bytes, no copy is made.
    bool writeNow(QByteArrayView header, QByteArrayView text);
    void removeNow();

    // Until every queued request is done (for tests and benchmarks).
    void waitUntilIdle();
    // Requests carried out so far, writes and removals.
    int finished() const;

private:
    struct Job
    {
        bool remove = false;
        QByteArray header;
        QByteArray text;
    };

    void run();
    void carryOut(const Job &job);
    // With the lock held: drops a waiting job and waits for the one in hand.
    void settle(std::unique_lock<std::mutex> &lock);

    const QString m_file;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Job> m_waiting;
    bool m_busy = false;
    bool m_stopping = false;
    int m_finished = 0;
    std::thread m_thread;
};
