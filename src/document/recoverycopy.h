#pragma once

#include "core/files/recoveryjournal.h"
#include "core/files/recoverystore.h"
#include "core/files/recoverywriter.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

class EditorDocument;
class UserPrompts;

// Keeps a copy of the page's unsaved text on disk, written at most a moment
// after each edit and on a thread of its own; removes it when the page has no
// unsaved edits any more and when the program ends normally. At start-up it
// offers what a program that did not end normally left behind.
//
// The copy is a base and a journal of the edits since (RecoveryStore): the
// base is the page's file when the text started as what it holds, else the
// text as it was when the copy began, written once. Steady typing then
// writes a few bytes a second. Past kCompactBytes of journal (or the page's
// size, when larger) the copy begins again from the text as it is.
class RecoveryCopy : public QObject
{
    Q_OBJECT

public:
    // What the copy keeps beside the text: the page's file, encoding, breaks.
    using Describe = std::function<RecoveryStore::Page()>;

    // The wait from an edit to the copy that holds it; with the write itself
    // the copy is on disk well within two seconds.
    static constexpr int kDelayMs = 1000;
    static constexpr qint64 kCompactBytes = 8 * 1024 * 1024;
    // How often the page's file is looked at while it is the copy's base: a
    // file another program changed is no base any more.
    static constexpr int kWatchBaseMs = 2000;

    static QString restoreQuestion()
    {
        return QStringLiteral("Quillmere was closed before your last changes were saved. Restore them?");
    }
    static QString cannotRestore(const QString &path);
    static QString cannotCopy(const QString &reason)
    {
        return QStringLiteral("Your changes cannot be copied for recovery: ") + reason;
    }

    RecoveryCopy(EditorDocument &document, Describe describe, RecoveryStore store = RecoveryStore());
    // The program ends normally: no copy is left.
    ~RecoveryCopy() override;

    // Told once per run, with cannotCopy's words, when the copy cannot be
    // written (the folder read-only, full or not the user's).
    void setCannotCopy(std::function<void(const QString &message)> cannotCopy) { m_cannotCopy = std::move(cannotCopy); }

    // The user has let the page go (the program is ending after a save or a
    // No to saving): the copy goes now, and nothing is copied any more.
    void finish();

    // Offers the newest copy left by a program that is no longer running; on
    // Yes, restore puts it into the editor. Other copies stay for the next start.
    void offerLeftCopy(UserPrompts &prompts, const std::function<void(const RecoveryStore::Copy &)> &restore);

    // Writes the copy now, on this thread, from the editor's own bytes (no
    // copy of the text): for when memory has run out.
    void writeNow();

    QString file() const { return m_writer.file(); }
    const RecoveryStore &store() const { return m_store; }
    // Whether a copy is due, and in how many milliseconds.
    bool isScheduled() const { return m_timer.isActive(); }
    int remainingMs() const { return m_timer.remainingTime(); }
    // Until the copy due now and every queued write or removal are done.
    void waitUntilWritten();
    // Where the journal is compacted, for tests (kCompactBytes, or the page's
    // size when larger).
    void setCompactBytes(qint64 bytes) { m_compactBytes = bytes; }
    // Bytes written to disk so far (for benchmarks).
    qint64 bytesWritten() const { return m_writer.bytesWritten(); }
    // Whether the copy's base is the page's file (for tests).
    bool baseIsPageFile() const { return m_journal && m_base.inFile; }
    // The edits held for the next copy, in bytes (for tests).
    qint64 heldEditBytes() const { return RecoveryJournal::recordsSize(m_pending); }

private:
    void schedule();
    void takeCopy();
    void modificationChanged(bool modified);
    void edited(qsizetype offset, qsizetype removed, const QByteArray &inserted);
    // The text is as it was at its save point: nothing is pending.
    void atSavePoint();
    // A whole new copy: the page's file as the base and the pending edits as
    // the journal, where it can be, else the text as it is now.
    void startCopy(const RecoveryStore::Page &page);
    bool readyFolder();
    void removeCopy();
    void cannotWrite(const QString &reason);
    bool baseChanged() const;
    void watchBase();

    EditorDocument &m_document;
    Describe m_describe;
    RecoveryStore m_store;
    RecoveryWriter m_writer;
    QTimer m_timer;
    QTimer m_baseWatch;
    std::function<void(const QString &)> m_cannotCopy;
    bool m_saidCannotCopy = false;
    bool m_folderReady = false;
    QDeadlineTimer m_retry;

    // Edits not on disk yet, one per burst; since the save point while no
    // copy is there and m_fromSavePoint holds.
    std::vector<RecoveryJournal::Edit> m_pending;
    qint64 m_pendingBytes = 0;
    // The pending edits outgrew the text and were let go: the next copy is
    // the whole text.
    bool m_editsDropped = false;
    bool m_fromSavePoint = true;
    // The copy on disk (or queued): its base, and the journal's size so far.
    bool m_journal = false;
    RecoveryStore::Base m_base;
    QString m_basePath;
    FileIdentity m_baseFile;
    qint64 m_journalBytes = 0;
    qint64 m_compactBytes = kCompactBytes;
};
