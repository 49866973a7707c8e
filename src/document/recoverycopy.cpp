#include "document/recoverycopy.h"

#include "document/editordocument.h"
#include "document/userprompts.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <utility>

namespace {

// After a failed write, the next whole copy waits this long: a full disk is
// not offered the whole page every second.
constexpr int kRetryMs = 10000;

} // namespace

RecoveryCopy::RecoveryCopy(EditorDocument &document, Describe describe, RecoveryStore store)
    : m_document(document)
    , m_describe(std::move(describe))
    , m_store(std::move(store))
    , m_writer(m_store.ownFile(),
               [this](const QString &reason) {
                   // On the writer's thread: said on this one.
                   QMetaObject::invokeMethod(
                       this,
                       [this, reason] {
                           m_folderReady = false;
                           m_retry.setRemainingTime(kRetryMs);
                           cannotWrite(QStringLiteral("the folder %1 cannot be written (%2).")
                                           .arg(QDir::toNativeSeparators(m_store.folder()), reason));
                       },
                       Qt::QueuedConnection);
               })
    , m_fromSavePoint(!document.isModified())
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryCopy::takeCopy);
    m_baseWatch.setInterval(kWatchBaseMs);
    connect(&m_baseWatch, &QTimer::timeout, this, &RecoveryCopy::watchBase);
    connect(&m_document, &EditorDocument::textChanged, this, &RecoveryCopy::schedule);
    connect(&m_document, &EditorDocument::textEdited, this, &RecoveryCopy::edited);
    connect(&m_document, &EditorDocument::textStarted, this, &RecoveryCopy::atSavePoint);
    connect(&m_document, &EditorDocument::modificationChanged, this, &RecoveryCopy::modificationChanged);
}

RecoveryCopy::~RecoveryCopy() { finish(); }

QString RecoveryCopy::cannotRestore(const QString &path)
{
    return QStringLiteral("Quillmere was closed before your last changes were saved, but they cannot be restored: "
                          "the file %1 has changed since.")
        .arg(QDir::toNativeSeparators(path));
}

void RecoveryCopy::finish()
{
    m_timer.stop();
    m_baseWatch.stop();
    disconnect(&m_document, nullptr, this, nullptr);
    m_journal = false;
    m_pending.clear();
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

void RecoveryCopy::edited(qsizetype offset, qsizetype removed, const QByteArray &inserted)
{
    // About a record's frame and numbers, and what it brings.
    m_pendingBytes += 24 + inserted.size();
    if (m_editsDropped)
        return;
    // Edits that bring an eighth of the text or more (a Replace All of a
    // large page, its Undo) are not kept: the next copy is the text as it is,
    // and holding them until then would cost about as much memory again as the
    // page.
    if (m_pendingBytes > std::max(m_compactBytes, m_document.byteLength() / 8)) {
        m_pending.clear();
        m_editsDropped = true;
        m_fromSavePoint = false;
        return;
    }
    const RecoveryJournal::Edit edit{offset, removed, inserted};
    if (m_pending.empty() || !RecoveryJournal::merge(m_pending.back(), edit))
        m_pending.push_back(edit);
}

void RecoveryCopy::atSavePoint()
{
    // An insertion made before the save point is not an edit since.
    m_document.reportEdits();
    m_pending.clear();
    m_pendingBytes = 0;
    m_editsDropped = false;
    m_fromSavePoint = true;
}

bool RecoveryCopy::readyFolder()
{
    if (m_folderReady)
        return true;
    QString reason;
    m_folderReady = m_store.makeFolder(&reason);
    if (!m_folderReady)
        cannotWrite(reason);
    return m_folderReady;
}

void RecoveryCopy::cannotWrite(const QString &reason)
{
    if (m_saidCannotCopy || !m_cannotCopy)
        return;
    m_saidCannotCopy = true;
    m_cannotCopy(cannotCopy(reason));
}

void RecoveryCopy::takeCopy()
{
    if (!m_document.isModified()) {
        removeCopy();
        return;
    }
    m_document.reportEdits();
    if (m_journal && m_pending.empty() && !m_editsDropped && !m_writer.isBroken())
        return;
    if (m_writer.isBroken() && !m_retry.hasExpired()) {
        schedule();
        return;
    }
    if (!readyFolder())
        return;
    const bool baseGone = m_journal && baseChanged();
    const qint64 compactAt = std::max(m_compactBytes, m_base.textSize);
    if (!m_journal || m_writer.isBroken() || baseGone || m_editsDropped ||
        m_journalBytes + m_pendingBytes > compactAt) {
        startCopy(m_describe());
        return;
    }
    m_journalBytes += RecoveryJournal::recordsSize(m_pending);
    m_pendingBytes = 0;
    m_writer.append(std::exchange(m_pending, {}));
}

void RecoveryCopy::startCopy(const RecoveryStore::Page &page)
{
    // The page's file serves as the base while it holds the text the pending
    // edits start from: nothing of the page is written.
    if (!m_journal && m_fromSavePoint && !m_editsDropped && !page.fileHash.isEmpty() && page.file.exists &&
        FileIdentity::of(page.path) == page.file) {
        m_base = {true, page.fileHash, page.file.size, m_document.byteLength() - RecoveryJournal::growth(m_pending)};
        m_basePath = page.path;
        m_baseFile = page.file;
        m_journalBytes = RecoveryJournal::recordsSize(m_pending);
        m_writer.start(page, m_base, {}, std::exchange(m_pending, {}));
        m_baseWatch.start();
    } else {
        m_baseWatch.stop();
        QByteArray text = m_document.utf8Copy();
        m_base = {false, {}, text.size(), text.size()};
        m_journalBytes = 0;
        m_writer.start(page, m_base, std::move(text), {});
    }
    m_journal = true;
    m_fromSavePoint = false;
    m_pending.clear();
    m_pendingBytes = 0;
    m_editsDropped = false;
}

bool RecoveryCopy::baseChanged() const { return m_base.inFile && FileIdentity::of(m_basePath) != m_baseFile; }

void RecoveryCopy::watchBase()
{
    // Rewritten, replaced or deleted by another program while the page is
    // edited: the copy takes the text as it is, before a kill can cost it.
    if (!m_journal || !m_base.inFile) {
        m_baseWatch.stop();
        return;
    }
    if (baseChanged() && readyFolder()) {
        m_document.reportEdits();
        startCopy(m_describe());
    }
}

void RecoveryCopy::modificationChanged(bool modified)
{
    // Saved, undone to the saved text, or replaced by New or Open.
    if (modified) {
        schedule();
    } else {
        atSavePoint();
        removeCopy();
    }
}

void RecoveryCopy::removeCopy()
{
    m_timer.stop();
    m_baseWatch.stop();
    m_pending.clear();
    m_pendingBytes = 0;
    m_editsDropped = false;
    m_fromSavePoint = true;
    if (!m_journal)
        return;
    m_journal = false;
    m_writer.remove();
}

void RecoveryCopy::writeNow()
{
    m_timer.stop();
    if (!m_document.isModified()) {
        removeCopy();
        return;
    }
    m_document.reportEdits();
    if (!readyFolder())
        return;
    if (m_journal && !m_writer.isBroken() && !m_editsDropped && !baseChanged() &&
        m_writer.appendNow(RecoveryJournal::recordsOf(m_pending))) {
        m_pending.clear();
        m_pendingBytes = 0;
        return;
    }
    // The whole text, from the editor's own bytes.
    m_baseWatch.stop();
    const QByteArrayView text = m_document.utf8Text();
    m_base = {false, {}, text.size(), text.size()};
    m_journal = true;
    m_fromSavePoint = false;
    m_journalBytes = 0;
    m_pending.clear();
    m_pendingBytes = 0;
    m_editsDropped = false;
    m_writer.startNow(m_describe(), m_base, text, {});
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
        if (copy->state == RecoveryStore::Copy::State::FileChanged) {
            // Its edits were made to bytes that are not there any more.
            prompts.showMessage(cannotRestore(copy->page.path));
        } else if (prompts.message(restoreQuestion(), QString(), UserPrompts::Buttons::YesNo) ==
                   UserPrompts::Answer::Yes) {
            restore(*copy);
            // This program's own copy holds the text before the old one goes.
            writeNow();
        }
        QFile::remove(*claimed);
        return;
    }
}
