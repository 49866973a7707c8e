#include "document/pagecheckprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <utility>

PageCheckProcess::PageCheckProcess(Done done, QObject *parent)
    : QObject(parent)
    , m_done(std::move(done))
    , m_helperPath(defaultHelperPath())
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] { fail(Failure::TimedOut); });
}

PageCheckProcess::~PageCheckProcess()
{
    // Killed, not asked: each helper (the one at work, and any discarded
    // whose end has not come through yet) ends now whatever it is doing, and
    // is reaped before its object goes.
    for (QProcess *helper : findChildren<QProcess *>(Qt::FindDirectChildrenOnly)) {
        helper->disconnect(this);
        helper->kill();
        helper->waitForFinished();
    }
}

QString PageCheckProcess::defaultHelperPath()
{
    const QDir folder(QCoreApplication::applicationDirPath());
    const QString name = QString::fromLatin1(PageCheckWire::kHelperName);
    QString beside = folder.absoluteFilePath(name);
    if (QFileInfo(beside).isExecutable())
        return beside;
    return QDir::cleanPath(folder.absoluteFilePath(QString::fromLatin1(PageCheckWire::kHelperFolder) + u'/' + name));
}

qint64 PageCheckProcess::helperId() const { return m_helper ? m_helper->processId() : 0; }

void PageCheckProcess::launch()
{
    m_helper = new QProcess(this);
    m_reader = {};
    // The helper's own complaints (a sanitizer's report) go where ours go.
    m_helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_helper, &QProcess::readyReadStandardOutput, this, &PageCheckProcess::readAnswers);
    connect(m_helper, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        helperEnded(exitCode, status == QProcess::CrashExit);
    });
    connect(m_helper, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(Failure::NotStarted);
    });
    m_helper->start(m_helperPath, {});
}

void PageCheckProcess::start(const QByteArray &page)
{
    Q_ASSERT(!m_checking);
    m_checking = true;
    m_elapsed.start();
    if (!m_helper)
        launch();
    if (!m_helper || !m_checking)
        return; // it could not start, and has said so
    m_limit.start(m_timeLimitMs);
    // Written as the pipe takes it, from the event loop.
    m_helper->write(PageCheckWire::frame(page));
}

void PageCheckProcess::readAnswers()
{
    if (!m_helper)
        return;
    m_reader.append(m_helper->readAllStandardOutput());
    while (std::optional<QByteArray> answer = m_reader.next()) {
        std::optional<PageCheck::Result> result = PageCheckWire::decodeResult(*answer);
        if (!m_checking || !result) {
            fail(Failure::Crashed); // an answer no one asked for, or one that cannot be read
            return;
        }
        Outcome outcome;
        outcome.result = std::move(*result);
        finish(std::move(outcome));
    }
    if (m_reader.failed())
        fail(Failure::Crashed);
}

void PageCheckProcess::helperEnded(int exitCode, bool crashed)
{
    // An answer in the pipe still counts.
    readAnswers();
    if (!m_helper)
        return;
    if (!m_checking) {
        discardHelper();
        return;
    }
    fail(!crashed && exitCode == PageCheckWire::kExitOutOfMemory ? Failure::OutOfMemory : Failure::Crashed);
}

void PageCheckProcess::fail(Failure failure)
{
    discardHelper();
    if (!m_checking)
        return;
    Outcome outcome;
    outcome.result.status = PageCheck::Status::Failed;
    outcome.failure = failure;
    finish(std::move(outcome));
}

void PageCheckProcess::finish(Outcome outcome)
{
    m_limit.stop();
    m_checking = false;
    outcome.elapsedMs = int(m_elapsed.elapsed());
    // Always from the event loop, never inside start(): a helper that cannot
    // start says so at once.
    QMetaObject::invokeMethod(
        this, [this, outcome = std::move(outcome)] { m_done(outcome); }, Qt::QueuedConnection);
}

void PageCheckProcess::discardHelper()
{
    if (!m_helper)
        return;
    QProcess *helper = std::exchange(m_helper, nullptr);
    helper->disconnect(this);
    // Not deleted here, as this may run inside one of its own signals, and
    // not before it is reaped.
    if (helper->state() == QProcess::NotRunning) {
        helper->deleteLater();
        return;
    }
    connect(helper, &QProcess::finished, helper, &QObject::deleteLater);
    helper->kill();
}
