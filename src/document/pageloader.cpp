#include "document/pageloader.h"

#include "core/nativepath.h"
#include "document/editordocument.h"
#include "document/loadprogress.h"
#include "document/typeahead.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <Qsci/qsciscintilla.h>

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

// Pieces of this size keep the worker's checks for Cancel and its progress
// frequent without costing anything measurable.
constexpr qsizetype kPiece = 4 * 1024 * 1024;

// The work handed to the worker, and what it hands back.
struct Job
{
    QString path;
    PageLoader::Opened opened;
    PageLoader::Convert convert;
    EditorDocument::PendingText *text = nullptr;
    std::atomic<bool> cancel = false;
    std::atomic<int> permille = 0; // reading is the first tenth, building the text the rest
    PageLoader::Outcome outcome = PageLoader::Outcome::Failed;
    QString failure;

    void run()
    {
        // Running out of memory ends the load, not the program; the page stays.
        try {
            read();
        } catch (const std::bad_alloc &) {
            outcome = PageLoader::Outcome::Failed;
            failure = notEnoughMemory();
        }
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
        const qint64 size = std::max<qint64>(file.size(), 1);
        QByteArray bytes;
        bytes.reserve(qsizetype(file.size()));
        for (;;) {
            if (cancel) {
                outcome = PageLoader::Outcome::Cancelled;
                return;
            }
            const qsizetype at = bytes.size();
            bytes.resize(at + kPiece);
            const qint64 got = file.read(bytes.data() + at, kPiece);
            if (got < 0) {
                failure = file.errorString();
                return;
            }
            bytes.resize(at + qsizetype(got));
            if (got == 0)
                break;
            permille = int(std::min<qint64>(100, 100 * bytes.size() / size));
        }
        if (file.error() != QFileDevice::NoError) {
            failure = file.errorString();
            return;
        }
        file.close();

        const QByteArray utf8 = convert(bytes);
        bytes = QByteArray();
        const qsizetype total = std::max<qsizetype>(utf8.size(), 1);
        for (qsizetype at = 0; at < utf8.size(); at += kPiece) {
            if (cancel) {
                outcome = PageLoader::Outcome::Cancelled;
                return;
            }
            if (!text->add(QByteArrayView(utf8).sliced(at, std::min(kPiece, utf8.size() - at)))) {
                failure = notEnoughMemory();
                return;
            }
            permille = int(100 + 900 * (at + kPiece < total ? at + kPiece : total) / total);
        }
        outcome = PageLoader::Outcome::Loaded;
    }
};

} // namespace

PageLoader::PageLoader(EditorDocument &document)
    : QObject(&document)
    , m_document(document)
    , m_typeAhead(new TypeAhead(this))
{ }

PageLoader::~PageLoader() = default;

LoadProgress *PageLoader::progress() const { return m_progress.data(); }

PageLoader::Outcome PageLoader::load(const QString &path, const Opened &opened, const Convert &convert)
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
    std::unique_ptr<EditorDocument::PendingText> text = m_document.beginText(qsizetype(info.st_size));
    if (!text) {
        m_failure = notEnoughMemory();
        return Outcome::Failed;
    }
    if (!m_progress) {
        m_progress = new LoadProgress(m_document.Text1());
        m_progress->hide();
    }

    Job job;
    job.path = path;
    job.opened = opened;
    job.convert = convert;
    job.text = text.get();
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
    m_failure = outcome == Outcome::Failed ? job.failure : QString();
    if (outcome == Outcome::Loaded)
        m_document.startText(std::move(text));
    return outcome;
}
