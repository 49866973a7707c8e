#include "preview/previewpage.h"

#include <QApplication>
#include <QEventLoop>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

PreviewPage::PreviewPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    m_clock.start();
    connect(this, &QWebEnginePage::loadStarted, this, [this] { m_loadWaiting = false; });
}

bool PreviewPage::isLocal(const QUrl &url)
{
    // data: and blob: hold what the page made itself; about: is the empty page.
    static const QStringList local{QStringLiteral("file"), QStringLiteral("about"), QStringLiteral("data"),
                                   QStringLiteral("blob")};
    return local.contains(url.scheme(), Qt::CaseInsensitive);
}

bool PreviewPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // A web address would only show an error page in place of the page (the
    // preview is offline), and any other scheme would be handed to another
    // program on the desktop: the preview stays where it is.
    if (!isLocal(url))
        return false;
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

QWebEnginePage *PreviewPage::createWindow(WebWindowType)
{
    // Pop-ups and links to new windows open nothing.
    return nullptr;
}

void PreviewPage::javaScriptAlert(const QUrl &, const QString &msg) { ask(PreviewDialog::Kind::Alert, msg, {}); }

bool PreviewPage::javaScriptConfirm(const QUrl &, const QString &msg)
{
    // While a load of the program's own waits to start, the question is the
    // engine's before the page is left (the engine signals nothing when the
    // page is kept). Not asked, or overtaken by a newer load, the page is left:
    // a page cannot hold the preview on itself.
    const bool leaving = m_loadWaiting;
    const quint64 load = m_loadsAsked;
    const Answer answer = ask(PreviewDialog::Kind::Confirm, msg, {});
    if (!leaving)
        return answer.ok.has_value();
    if (!answer.shown || load != m_loadsAsked)
        return true;
    if (!answer.ok)
        emit leavingRefused();
    return answer.ok.has_value();
}

bool PreviewPage::javaScriptPrompt(const QUrl &, const QString &msg, const QString &defaultValue, QString *result)
{
    const Answer answer = ask(PreviewDialog::Kind::Prompt, msg, defaultValue);
    if (answer.ok && result)
        *result = *answer.ok;
    return answer.ok.has_value();
}

PreviewPage::Answer PreviewPage::ask(PreviewDialog::Kind kind, const QString &message, const QString &defaultText)
{
    // Not over a question of the program's own either: that question's answer
    // would wait for this one, which runs further up the same stack.
    if (m_dialogLoop || !m_dialogHost || QApplication::activeModalWidget() || !m_dialogLimit.mayShow(m_clock.elapsed()))
        return {};

    const QPointer<PreviewDialog> dialog = new PreviewDialog(kind, message, defaultText, m_dialogHost);
    Answer answer;
    answer.shown = true;
    QEventLoop loop;
    connect(dialog, &PreviewDialog::accepted, &loop, [&](const QString &text) {
        answer.ok = text;
        loop.quit();
    });
    connect(dialog, &PreviewDialog::rejected, &loop, &QEventLoop::quit);
    connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The page's script waits for the answer; the program goes on meanwhile.
    m_dialogLoop = &loop;
    loop.exec();
    m_dialogLoop = nullptr;
    m_dialogLimit.answered(m_clock.elapsed());
    if (dialog) {
        dialog->disconnect(&loop);
        delete dialog.data();
    }
    return answer;
}

void PreviewPage::endDialog()
{
    if (m_dialogLoop)
        m_dialogLoop->quit();
}

void PreviewPage::loadingAgain()
{
    endDialog();
    m_dialogLimit.reset();
    m_loadWaiting = true;
    ++m_loadsAsked;
}
