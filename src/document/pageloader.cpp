#include "document/pageloader.h"

#include "core/files/fileidentity.h"
#include "core/files/nativepath.h"
#include "core/files/systemmemory.h"
#include "core/page/editorbytesstream.h"
#include "document/editordocument.h"
#include "document/loadprogress.h"
#include "document/typeahead.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <Qsci/qsciscintilla.h>

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <new>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The detail of a load that ran out of memory.
QString notEnoughMemory() { return QStringLiteral("not enough memory for the page"); }
QString changedWhileRead() { return QStringLiteral("the file was changed by another program while it was read"); }

// Pieces of this size keep the worker's checks for Cancel and its progress
// frequent without costing anything measurable.
constexpr qsizetype kPiece = 4 * 1024 * 1024;

// The work handed to the worker, and what it hands back.
struct Job
{
    QString path;
    PageLoader::Opened opened;
    EditorDocument *document = nullptr;
    std::function<qint64()> memoryAvailable;
    std::unique_ptr<PageBuilder> text;
    std::atomic<bool> cancel = false;
    // Telling how the bytes are read is the first tenth, building the text the rest.
    std::atomic<int> permille = 0;
    PageLoader::Outcome outcome = PageLoader::Outcome::Failed;
    QString failure;
    PageFile::Format format;
    QByteArray hash;

    void run()
    {
        // Running out of memory ends the load, not the program; the page stays.
        try {
            read();
        } catch (const std::bad_alloc &) {
            text.reset();
            outcome = PageLoader::Outcome::Failed;
            failure = notEnoughMemory();
        }
        if (outcome != PageLoader::Outcome::Loaded)
            text.reset();
    }

    bool cancelled()
    {
        if (cancel)
            outcome = PageLoader::Outcome::Cancelled;
        return cancel;
    }

    // Reads the file from its start piece by piece into `buffer`, handing each
    // to `take` (false from it stops); false when the read failed or was
    // cancelled. Progress goes from `from` to `to` permille.
    bool readPieces(QFile &file, QByteArray &buffer, qint64 size, int from, int to,
                    const std::function<bool(QByteArrayView)> &take)
    {
        if (!file.seek(0)) {
            failure = file.errorString();
            return false;
        }
        qint64 done = 0;
        for (;;) {
            if (cancelled())
                return false;
            const qint64 got = file.read(buffer.data(), buffer.size());
            if (got < 0) {
                failure = file.errorString();
                return false;
            }
            if (got == 0)
                return true;
            done += got;
            if (!take(QByteArrayView(buffer).first(qsizetype(got))))
                return false;
            permille = from + int((to - from) * std::min(done, size) / std::max<qint64>(size, 1));
        }
    }

    bool add(QByteArrayView utf8)
    {
        if (text->add(utf8))
            return true;
        failure = notEnoughMemory();
        return false;
    }

    bool enoughMemoryFor(qint64 size, bool decoded)
    {
        const qint64 needed = PageLoader::memoryToOpen(size, decoded);
        const qint64 available = memoryAvailable();
        if (needed <= available)
            return true;
        outcome = PageLoader::Outcome::Refused;
        failure = PageLoader::tooLargeMessage(path, size, needed, available);
        return false;
    }

    void read()
    {
        // By the path's own bytes, which need not be UTF-8.
        QFile file;
        const int descriptor = ::open(NativePath::toBytes(path).constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            failure = qt_error_string(errno);
            return;
        }
        if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(descriptor);
            failure = file.errorString();
            return;
        }
        if (opened)
            opened(file);
        struct stat before = {};
        ::fstat(descriptor, &before);
        const qint64 size = before.st_size;
        QByteArray buffer(qsizetype(std::clamp<qint64>(size, 1, kPiece)), Qt::Uninitialized);

        // How the bytes are read.
        EditorBytesStream stream;
        if (!readPieces(file, buffer, size, 0, 100, [&](QByteArrayView piece) {
                stream.check(piece);
                return true;
            }))
            return;
        FileIdentity::ContentHasher hasher;
        if (const std::optional<PageFile::Format> found = stream.format()) {
            // As they are: straight into the editor's document, piece by piece.
            format = *found;
            text = document->beginText(editorBytesOf(size, stream));
            if (!text) {
                failure = notEnoughMemory();
                return;
            }
            if (!readPieces(file, buffer, size, 100, 1000, [&](QByteArrayView piece) {
                    hasher.addData(piece);
                    return add(stream.convert(piece));
                }))
                return;
            if (!add(stream.finish()))
                return;
        } else {
            // Decoded: the file's bytes whole, then the text they make.
            if (!enoughMemoryFor(size, true))
                return;
            QByteArray bytes;
            bytes.reserve(qsizetype(size));
            if (!readPieces(file, buffer, size, 100, 200, [&](QByteArrayView piece) {
                    bytes.append(piece);
                    return true;
                }))
                return;
            buffer = QByteArray();
            hasher.addData(bytes);
            PageFile::Decoded decoded = PageFile::decode(bytes);
            bytes = QByteArray();
            format = decoded.format;
            const QByteArray utf8 = decoded.text.toUtf8();
            decoded.text = QString();
            text = document->beginText(utf8.size() + utf8.size() / 512);
            if (!text) {
                failure = notEnoughMemory();
                return;
            }
            const qsizetype total = std::max<qsizetype>(utf8.size(), 1);
            for (qsizetype at = 0; at < utf8.size(); at += kPiece) {
                if (cancelled() || !add(QByteArrayView(utf8).sliced(at, std::min(kPiece, utf8.size() - at))))
                    return;
                permille = int(200 + 800 * std::min(at + kPiece, total) / total);
            }
        }
        // A file written while it was read could have been read half old,
        // half new, and its pieces judged on what the first pass saw.
        struct stat after = {};
        ::fstat(descriptor, &after);
        if (after.st_size != before.st_size || after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
            after.st_mtim.tv_nsec != before.st_mtim.tv_nsec) {
            failure = changedWhileRead();
            return;
        }
        hash = hasher.result();
        outcome = PageLoader::Outcome::Loaded;
    }

    // The editor's bytes the file makes, with room for display breaks.
    static qsizetype editorBytesOf(qint64 size, const EditorBytesStream &stream)
    {
        const qint64 bytes = size + stream.addedCarriageReturns();
        return qsizetype(bytes + bytes / 512 + 1024);
    }
};

} // namespace

PageLoader::PageLoader(EditorDocument &document)
    : QObject(&document)
    , m_document(document)
    , m_typeAhead(new TypeAhead(this))
    , m_memoryAvailable(&SystemMemory::available)
{ }

PageLoader::~PageLoader() = default;

LoadProgress *PageLoader::progress() const { return m_progress.data(); }

PageLoader::Outcome PageLoader::load(const QString &path, const Opened &opened)
{
    struct stat info = {};
    const bool exists = ::stat(NativePath::toBytes(path).constData(), &info) == 0;
    if (!exists || !S_ISREG(info.st_mode) || m_loading) {
        const QString shown = NativePath::shown(path);
        m_failure = m_loading               ? QStringLiteral("another page is being opened")
                    : !exists               ? QStringLiteral("%1 does not exist").arg(shown)
                    : S_ISDIR(info.st_mode) ? QStringLiteral("%1 is a folder").arg(shown)
                                            : QStringLiteral("%1 is not a regular file").arg(shown);
        return Outcome::Failed;
    }
    Job job;
    job.path = path;
    job.opened = opened;
    job.document = &m_document;
    job.memoryAvailable = m_memoryAvailable;
    // Before anything is read: the least a page of this size takes.
    if (!job.enoughMemoryFor(info.st_size, false)) {
        m_failure = job.failure;
        return Outcome::Refused;
    }
    if (!m_progress) {
        m_progress = new LoadProgress(m_document.Text1());
        m_progress->hide();
    }

    // However the load ends (taking the text in throws when memory runs
    // out), the keys held meanwhile are let go and the loader is free again.
    m_typeAhead->hold(m_progress);
    const auto release = qScopeGuard([this] { m_typeAhead->release(); });
    const QScopedValueRollback loading(m_loading, true);

    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create([&job] { job.run(); }));
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    auto cancel = [&job] { job.cancel = true; };
    const QMetaObject::Connection onEscape = connect(m_typeAhead, &TypeAhead::cancelRequested, this, cancel);
    const QMetaObject::Connection onCancel = connect(m_progress, &LoadProgress::cancelClicked, this, cancel);

    bool busyShown = false;
    QTimer quiet;
    quiet.setSingleShot(true);
    connect(&quiet, &QTimer::timeout, this, [&] {
        busyShown = true;
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        m_progress->setProgress(job.permille);
        m_progress->show();
        m_progress->raise();
        Q_EMIT progressShown();
    });
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { m_progress->setProgress(job.permille); });

    worker->start();
    quiet.start(m_quietMs);
    tick.start(100);
    Q_EMIT started();
    loop.exec();
    // The loop also ends when the program is quitting: then the work is given up.
    if (!worker->isFinished()) {
        job.cancel = true;
        worker->wait();
    }
    disconnect(onEscape);
    disconnect(onCancel);
    if (busyShown) {
        m_progress->hide();
        QGuiApplication::restoreOverrideCursor();
    }

    const Outcome outcome = job.cancel ? Outcome::Cancelled : job.outcome;
    m_failure = outcome == Outcome::Failed || outcome == Outcome::Refused ? job.failure : QString();
    if (outcome == Outcome::Loaded) {
        m_format = job.format;
        m_contentHash = job.hash;
        m_document.startText(std::move(job.text));
    }
    return outcome;
}

qint64 PageLoader::memoryToOpen(qint64 fileBytes, bool decoded)
{
    // As it is: the editor's text and a style byte each, its line index and
    // room for display breaks. Decoded: the file's bytes and the decoded text
    // (UTF-16, and its UTF-8) at once, then the UTF-8 beside the editor's.
    return decoded ? fileBytes * 5 : fileBytes * 2 + fileBytes / 5;
}

QString PageLoader::tooLargeMessage(const QString &path, qint64 fileBytes, qint64 needed, qint64 available)
{
    const auto mb = [](qint64 bytes) { return QString::number(std::max<qint64>((bytes + 500'000) / 1'000'000, 1)); };
    return QStringLiteral("The file %1 is too large to open: it is %2 MB, which takes about %3 MB of memory, and "
                          "only %4 MB is free. Your page is as it was.")
        .arg(NativePath::shown(path), mb(fileBytes), mb(needed), mb(available));
}
