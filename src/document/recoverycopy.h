#pragma once

#include "core/recoverystore.h"
#include "core/recoverywriter.h"

#include <QObject>
#include <QTimer>

#include <functional>

class EditorDocument;
class UserPrompts;

// Keeps a copy of the page's unsaved text on disk, written at most a moment
// after each edit and on a thread of its own; removes it when the page has no
// unsaved edits any more and when the program ends normally. At start-up it
// offers what a program that did not end normally left behind.
class RecoveryCopy : public QObject
{
    Q_OBJECT

public:
    // What the copy keeps beside the text: the page's file, encoding, breaks.
    using Describe = std::function<RecoveryStore::Page()>;

    // The wait from an edit to the copy that holds it; with the write itself
    // the copy is on disk well within two seconds.
    static constexpr int kDelayMs = 1000;

    static QString restoreQuestion()
    {
        return QStringLiteral("Quillmere was closed before your last changes were saved. Restore them?");
    }

    RecoveryCopy(EditorDocument &document, Describe describe, RecoveryStore store = RecoveryStore());
    // The program ends normally: no copy is left.
    ~RecoveryCopy() override;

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

private:
    void schedule();
    void takeCopy();
    void modificationChanged(bool modified);
    void removeCopy();

    EditorDocument &m_document;
    Describe m_describe;
    RecoveryStore m_store;
    RecoveryWriter m_writer;
    QTimer m_timer;
    bool m_hasCopy = false;
    bool m_folderMade = false;
    quint64 m_copiedCount = 0;
};
