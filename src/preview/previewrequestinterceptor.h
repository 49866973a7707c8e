#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

// Every request a previewed page makes passes here. The page may show local files,
// but its script must not read any file beyond its own pages, and nothing may go
// to the network or to a local service.
class PreviewRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // Whether a request of this kind for url may load while the top-level page
    // shows pageUrl. Looks at the file system (folders, links), nothing else.
    static bool allows(QWebEngineUrlRequestInfo::ResourceType type, const QUrl &url, const QUrl &pageUrl);
};
