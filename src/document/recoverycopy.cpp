/*
 * Turns the document's change signals into delayed writes of a recovery file. An edit starts a
 * one-shot timer, whose end passes the text to the writer; a page that becomes unmodified has its
 * copy removed. m_hasCopy and m_copiedCount record what was last handed over, so that unchanged
 * text is not written again and removal is asked for only when there is something to remove.
 */
#include "document/recoverycopy.h"

#include "document/editordocument.h"
#include "document/userprompts.h"

#include <QFile>

// m_writer takes its file from m_store, so m_store must stay declared before it.
RecoveryCopy::RecoveryCopy(EditorDocument &document, Describe describe, RecoveryStore store)
    : m_document(document)
    , m_describe(std::move(describe))
    , m_store(std::move(store))
    , m_writer(m_store.ownFile())
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryCopy::takeCopy);
    connect(&m_document, &EditorDocument::textChanged, this, &RecoveryCopy::schedule);
    connect(&m_document, &EditorDocument::modificationChanged, this, &RecoveryCopy::modificationChanged);
}

RecoveryCopy::~RecoveryCopy() { finish(); }

// May run twice, as the destructor calls it again. Stopping the timer and cutting the signals come
// first, so no new copy is scheduled after the removal.
void RecoveryCopy::finish()
{
    m_timer.stop();
    disconnect(&m_document, nullptr, this, nullptr);
    m_hasCopy = false;
    m_writer.removeNow();
}

// Edits at 0, 300 and 900 ms share the copy taken at 1000; one at 1200 starts the next wait, to
// 2200.
void RecoveryCopy::schedule()
{
    // Not restarted by every key: typing without a pause is copied as it goes.
    if (!m_timer.isActive())
        m_timer.start();
}

void RecoveryCopy::takeCopy()
{
    if (!m_document.IsModified()) {
        removeCopy();
        return;
    }
    if (m_hasCopy && m_copiedCount == m_document.textChangeCount())
        return;
    // Tried again at each copy until the folder has been made once.
    if (!m_folderMade)
        m_folderMade = m_store.makeFolder();
    m_copiedCount = m_document.textChangeCount();
    m_hasCopy = true;
    m_writer.write(RecoveryStore::header(m_describe()), m_document.utf8Copy());
}

void RecoveryCopy::modificationChanged(bool modified)
{
    // Saved, undone to the saved text, or replaced by New or Open.
    if (modified)
        schedule();
    else
        removeCopy();
}

void RecoveryCopy::removeCopy()
{
    m_timer.stop();
    if (!m_hasCopy)
        return;
    m_hasCopy = false;
    m_writer.remove();
}

// Unlike takeCopy(), this writes even if the same text was handed over before.
void RecoveryCopy::writeNow()
{
    m_timer.stop();
    if (!m_document.IsModified()) {
        removeCopy();
        return;
    }
    if (!m_folderMade)
        m_folderMade = m_store.makeFolder();
    m_copiedCount = m_document.textChangeCount();
    m_hasCopy = true;
    m_writer.writeNow(RecoveryStore::header(m_describe()), m_document.utf8Text());
}

void RecoveryCopy::waitUntilWritten()
{
    // Takes the due copy early rather than waiting for the timer, then lets the writer finish it.
    if (m_timer.isActive()) {
        m_timer.stop();
        takeCopy();
    }
    m_writer.waitUntilIdle();
}

// Asks about one readable copy at most; those that cannot be claimed or read are passed over.
void RecoveryCopy::offerLeftCopy(UserPrompts &prompts, const std::function<void(const RecoveryStore::Copy &)> &restore)
{
    for (const RecoveryStore::Entry &entry : m_store.leftCopies()) {
        const std::optional<QString> claimed = m_store.claim(entry);
        if (!claimed)
            continue; // another program took it first
        const std::optional<RecoveryStore::Copy> copy = RecoveryStore::read(*claimed);
        if (!copy) {
            // Not a copy this program can read (another version's?): left as it was.
            m_store.release(*claimed, entry);
            continue;
        }
        if (prompts.message(restoreQuestion(), QString(), UserPrompts::Buttons::YesNo) == UserPrompts::Answer::Yes) {
            restore(*copy);
            // This program's own copy holds the text before the old one goes.
            writeNow();
        }
        // Reached after either answer, so a copy that was declined is not offered again.
        QFile::remove(*claimed);
        return;
    }
}
