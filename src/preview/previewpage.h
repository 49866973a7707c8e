#pragma once

#include <QWebEnginePage>

// The page inside the preview: it stays on local files, opens no window and is
// granted no device, notification or other feature it asks for.
class PreviewPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit PreviewPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Addresses a page may lead the preview or one of its frames to.
    static bool isLocal(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
};
