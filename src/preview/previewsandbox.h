#pragma once

#include "preview/previewrequestinterceptor.h"

#include <QByteArray>
#include <QObject>

class QWebEngineProfile;

// The preview's browser profile and the rules it runs under: off the record, so
// the page leaves nothing on disk; settings that keep the page from windows,
// the clipboard and the network; the request rules; downloads refused.
class PreviewSandbox : public QObject
{
    Q_OBJECT

public:
    // Sets up the engine first when it has not started yet.
    explicit PreviewSandbox(QObject *parent = nullptr);
    ~PreviewSandbox() override;

    QWebEngineProfile *profile() const { return m_profile; }

    // The engine's start-up flags: the user's own (QTWEBENGINE_CHROMIUM_FLAGS),
    // then what keeps the preview offline and its script within bounds.
    static QByteArray engineFlags(const QByteArray &userFlags);
    // The most a page's script may hold, in MB.
    static constexpr int kScriptHeapMb = 256;

private:
    // The engine reads its flags once, when it starts.
    static void prepareEngine();

    PreviewRequestInterceptor m_interceptor;
    QWebEngineProfile *m_profile;
};
