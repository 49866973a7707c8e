#include "preview/previewsandbox.h"

#include <QList>
#include <QLoggingCategory>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace {

bool hasSwitch(const QList<QByteArray> &flags, const QByteArray &name)
{
    for (const QByteArray &flag : flags) {
        if (flag == name || flag.startsWith(name + '='))
            return true;
    }
    return false;
}

} // namespace

QByteArray PreviewSandbox::engineFlags(const QByteArray &userFlags)
{
    // The engine splits the variable at spaces and, for a switch given twice,
    // keeps the last.
    QList<QByteArray> flags = userFlags.split(' ');
    flags.removeAll(QByteArray());

    // Its start-up notes and the pages' passing errors mean nothing to the
    // user of the editor; a user who asks for them still gets them.
    if (!hasSwitch(flags, "--log-level"))
        flags << "--log-level=3";
    // A runaway script ends its page well before it takes the machine's memory.
    // A user who passes script flags of their own decides this too.
    if (!hasSwitch(flags, "--js-flags"))
        flags << "--js-flags=--max-old-space-size=" + QByteArray::number(kScriptHeapMb);

    // Connections that never pass the request rules: WebRTC's relays and
    // peers, preconnects, WebTransport. Every TCP connection goes to a proxy
    // on port 0, where nothing can listen, loopback addresses included;
    // WebRTC makes no UDP connection without a proxy, and WebTransport (UDP
    // only) is taken out of the page's reach.
    flags << "--proxy-server=socks5://127.0.0.1:0"
          << "--proxy-bypass-list=<-loopback>"
          << "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    bool blinkFeatures = false;
    for (QByteArray &flag : flags) {
        if (flag.startsWith("--disable-blink-features=")) {
            flag += ",WebTransport";
            blinkFeatures = true;
        }
    }
    if (!blinkFeatures)
        flags << "--disable-blink-features=WebTransport";
    return flags.join(' ');
}

void PreviewSandbox::prepareEngine()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", engineFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
    // The engine's start-up report and the pages' console; QT_LOGGING_RULES,
    // when set, still decides.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\n"
                                                    "js=false"));
}

PreviewSandbox::PreviewSandbox(QObject *parent)
    : QObject(parent)
{
    prepareEngine();
    // Without a storage name the profile is off the record: cookies, storage
    // and cache stay in memory and go with the preview.
    m_profile = new QWebEngineProfile(this);
    m_profile->setUrlRequestInterceptor(&m_interceptor);

    QWebEngineSettings *settings = m_profile->settings();
    const std::pair<QWebEngineSettings::WebAttribute, bool> rules[] = {
        // Local pages may show local pictures, style sheets and scripts; what
        // they may read is up to the interceptor.
        {QWebEngineSettings::LocalContentCanAccessFileUrls, true},
        {QWebEngineSettings::LocalContentCanAccessRemoteUrls, false},
        {QWebEngineSettings::JavascriptCanOpenWindows, false},
        {QWebEngineSettings::JavascriptCanAccessClipboard, false},
        {QWebEngineSettings::JavascriptCanPaste, false},
        {QWebEngineSettings::AllowWindowActivationFromJavaScript, false},
        // Name look-ups would leave the machine before any request is made.
        {QWebEngineSettings::DnsPrefetchEnabled, false},
        {QWebEngineSettings::HyperlinkAuditingEnabled, false},
        {QWebEngineSettings::WebRTCPublicInterfacesOnly, true},
        {QWebEngineSettings::PluginsEnabled, false},
        // The viewer is an engine extension served from an address of its own;
        // without it a PDF is a download, and downloads are refused.
        {QWebEngineSettings::PdfViewerEnabled, false},
        {QWebEngineSettings::FullScreenSupportEnabled, false},
        {QWebEngineSettings::ScreenCaptureEnabled, false},
        {QWebEngineSettings::AllowRunningInsecureContent, false},
        {QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false},
    };
    for (const auto &[attribute, on] : rules)
        settings->setAttribute(attribute, on);

    // No file is written for a page: a download is cancelled before it starts.
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });
}

PreviewSandbox::~PreviewSandbox()
{
    // Pages made with the profile are gone by now; the interceptor goes next.
    m_profile->setUrlRequestInterceptor(nullptr);
    delete m_profile;
}
