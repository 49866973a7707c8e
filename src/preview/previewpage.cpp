#include "preview/previewpage.h"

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
