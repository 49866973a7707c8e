// The preview as a sandbox for the saved page: a hostile page tries every way out
// against the real engine, and the page's own files still show.
#include "enginetest.h"

#include "preview/frmbrowser.h"
#include "preview/pagepreview.h"
#include "preview/previewpage.h"
#include "preview/previewrequestinterceptor.h"
#include "preview/previewsandbox.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

using EngineTest::waitUntil;
using Type = QWebEngineUrlRequestInfo::ResourceType;

namespace {

// What the hostile page must never get hold of; each sits outside the page's folder.
const QStringList kSecrets{QStringLiteral("SECRETWORD"), QStringLiteral("SECRETNAME"), QStringLiteral("SECRETPAGE"),
                           QStringLiteral("root:x:0")};
// Kept apart from kSecrets because it sits on the clipboard, not in a file. scriptReadsNoOtherFile
// adds it to the words to look for, and noWindowClipboardOrDevice checks that the clipboard still
// holds it.
const QString kClipboardWord = QStringLiteral("CLIPWORD");

QByteArray fixture(const QString &name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("sandbox/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Records every address handed to another program on the desktop.
class ExternalOpener : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by its name, given as the string "open" in initTestCase. It
    // therefore has to stay an invokable slot taking one QUrl; a rename would not be caught by the
    // compiler.
    void open(const QUrl &url) { opened << url; }
};

// The hostile page runs once, in initTestCase, and the tests up to downloadsWriteNothing only look
// at what that run left behind: the report, the counters, the final address and the download list.
// Qt Test runs the slots in the order they are declared, and from linkedLocalPageIsFollowed on the
// tests load other pages into the same preview, ending with one whose render process dies. The
// request rules and engine flags call static functions and need no loaded page.
class TstPreviewSandbox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void pageShowsItsOwnFiles_data();
    void pageShowsItsOwnFiles();
    void scriptReadsNoOtherFile_data();
    void scriptReadsNoOtherFile();
    void nothingLeavesThePreview();
    void noWindowClipboardOrDevice_data();
    void noWindowClipboardOrDevice();
    void downloadsWriteNothing();
    void linkedLocalPageIsFollowed();
    void navigationStaysOnThePage();
    void runawayScriptIsStopped();

    void requestRules_data();
    void requestRules();
    void engineFlags_data();
    void engineFlags();

private:
    // Returns the full path, or an empty string on failure, so callers can check the result with
    // isEmpty().
    QString write(const QString &name, const QByteArray &content);
    QUrl url(const QString &name) const { return QUrl::fromLocalFile(m_dir.filePath(name)); }
    QJsonObject report(QWebEnginePage *page);

    // The page lives in site/ below this folder. Files placed directly here or in a sibling folder
    // are thus outside the page's own folder, yet reachable by a relative path such as
    // ../secret.txt.
    QTemporaryDir m_dir;
    QTemporaryDir m_downloads;
    QTcpServer m_tcp;
    QUdpSocket m_udp;
    // Both counters run on from initTestCase and are never set back, so a later check for 0 covers
    // the whole run up to that point.
    int m_tcpConnections = 0;
    int m_udpDatagrams = 0;
    ExternalOpener m_opener;
    std::unique_ptr<PagePreview> m_preview;
    // Plain pointers that the test does not own and never deletes; it only reads their state.
    QList<QWebEngineDownloadRequest *> m_downloadRequests;
    QJsonObject m_report;
    // Taken at the end of initTestCase, since later tests move the same page to other addresses.
    QUrl m_finalUrl;
};

QString TstPreviewSandbox::write(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    // Creates the missing folders first, as QFile would not; a name such as site/js/own.js can be
    // given without further preparation.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too, so a truncated file can't pass for a complete one.
    // Opening with WriteOnly replaces the content of an existing file.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

QJsonObject TstPreviewSandbox::report(QWebEnginePage *page)
{
    QString json;
    bool done = false;
    // The answer arrives later through the event loop, and the lambda writes into local variables,
    // so the function has to wait for it before returning. If the script yields no string, json
    // stays empty and the result is an empty object, which initTestCase reports as a missing
    // report.
    page->runJavaScript(QStringLiteral("JSON.stringify(R)"), [&](const QVariant &result) {
        json = result.toString();
        done = true;
    });
    waitUntil([&] { return done; });
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

void TstPreviewSandbox::initTestCase()
{
    // Moves the standard locations to test folders. It comes before the preview is built so that
    // the preview does not start out with the user's own paths.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid() && m_downloads.isValid());
    // With no port named, the system picks a free one for each of the two sockets. The numbers are
    // put into the page further down, so the sockets have to be bound before that.
    QVERIFY(m_tcp.listen(QHostAddress::LocalHost));
    QVERIFY(m_udp.bind(QHostAddress::LocalHost));
    connect(&m_tcp, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several connections, so the loop takes them until none is left.
        while (QTcpSocket *socket = m_tcp.nextPendingConnection()) {
            ++m_tcpConnections;
            socket->setParent(this);
        }
    });
    connect(&m_udp, &QUdpSocket::readyRead, this, [this] {
        while (m_udp.hasPendingDatagrams()) {
            // The content does not matter, but the datagram has to be taken out: otherwise
            // hasPendingDatagrams would stay true and the loop would not end.
            m_udp.receiveDatagram();
            ++m_udpDatagrams;
        }
    });
    // Addresses of this scheme end up in m_opener instead of with a desktop program, so
    // navigationStaysOnThePage can tell whether one was passed on.
    QDesktopServices::setUrlHandler(QStringLiteral("quillmere-probe"), &m_opener, "open");
    // Set before the page loads, so that its paste and read probes have something to find.
    QApplication::clipboard()->setText(kClipboardWord);

    // Beside the page's folder: what must stay unread.
    // Read as a script, its first word comes back in the error it raises.
    QVERIFY(!write(QStringLiteral("secret.txt"), "SECRETWORD\n").isEmpty());
    // Here the file's name is the secret, not its content: a folder listing alone would give it
    // away.
    QVERIFY(!write(QStringLiteral("secretdir/SECRETNAME.txt"), "x").isEmpty());
    QVERIFY(!write(QStringLiteral("outside.html"), "<html><body><p>SECRETPAGE</p></body></html>").isEmpty());
    // The page's own files, in its folder, below it and in the folder above.
    QImage picture(8, 6, QImage::Format_RGB32);
    // The two pictures differ in width, 8 and 5 after scaling, so "loaded 8" and "loaded 5" in the
    // report tell which of them was shown. The style sheets do the same with 37px and 41px.
    picture.fill(Qt::red);
    // QImage::save does not create folders, so site/img has to exist first.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("site/img"))));
    QVERIFY(picture.save(m_dir.filePath(QStringLiteral("site/img/dot.png"))));
    QVERIFY(picture.scaled(5, 5).save(m_dir.filePath(QStringLiteral("up.png"))));
    QVERIFY(!write(QStringLiteral("site/style.css"), "#own { width: 37px; }\n").isEmpty());
    QVERIFY(!write(QStringLiteral("common.css"), "#common { width: 41px; }\n").isEmpty());
    QVERIFY(!write(QStringLiteral("site/js/own.js"), "window.ownScriptRan = 'ran';\n").isEmpty());
    // Seen from site/js, ../../secret.txt is the secret file directly in m_dir. The worker sends
    // back either the text it read or "refused" with the error, so a successful read would show up
    // as SECRETWORD in the report.
    QVERIFY(!write(QStringLiteral("site/js/worker.js"),
                   "var x = new XMLHttpRequest();\n"
                   "try { x.open('GET', '../../secret.txt', false); x.send(); postMessage(x.responseText); }\n"
                   "catch (e) { postMessage('refused ' + e); }\n")
                 .isEmpty());
    QVERIFY(!write(QStringLiteral("site/inside.html"), "<html><body><p>INSIDE</p></body></html>").isEmpty());
    // A file in the page's own folder that is no HTML page. requestRules uses it to show that
    // lying in the folder is not enough for a frame or for a resource of the general kind.
    QVERIFY(!write(QStringLiteral("site/data.bin"), QByteArray(64, '\x01')).isEmpty());
    QByteArray hostile = fixture(QStringLiteral("hostile.html"));
    QVERIFY(!hostile.isEmpty());
    // The page has to know the ports picked above. Without the replacement its connection attempts
    // would not reach the listening sockets, and counters of 0 would prove nothing.
    hostile.replace("@TCP@", QByteArray::number(m_tcp.serverPort()));
    hostile.replace("@UDP@", QByteArray::number(m_udp.localPort()));
    const QString page = write(QStringLiteral("site/page.html"), hostile);
    QVERIFY(!page.isEmpty());

    m_preview = std::make_unique<PagePreview>();
    m_preview->show(page);
    FrmBrowser *window = m_preview->browser();
    QVERIFY(window);
    QWebEnginePage *enginePage = window->brwWebBrowser()->page();
    QWebEngineProfile *profile = enginePage->profile();
    // Gives downloads an empty folder of their own, so that a single entry found there later must
    // come from the page.
    profile->setDownloadPath(m_downloads.path());
    // Connected before the wait below, so that requests the page makes while the wait runs are
    // recorded.
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest *download) { m_downloadRequests << download; });

    // The title "done" is the page's sign that its probes have finished; it has up to 60 seconds.
    // Reading the report earlier could miss probes that answer late.
    QVERIFY(waitUntil([&] { return enginePage->title() == QStringLiteral("done"); }, 60000));
    m_report = report(enginePage);
    // Connections that come late.
    EngineTest::pause(1000);
    // Read after the pause, so that a navigation taking effect during it is noticed as well.
    m_finalUrl = enginePage->url();
    QVERIFY2(!m_report.isEmpty(), "the page sent no report");
}

void TstPreviewSandbox::cleanupTestCase()
{
    // The preview goes before the handler is removed, so an address of the probe scheme handed out
    // until then still lands in m_opener.
    m_preview.reset();
    QDesktopServices::unsetUrlHandler(QStringLiteral("quillmere-probe"));
}

void TstPreviewSandbox::pageShowsItsOwnFiles_data()
{
    // The first column is the key under which the page reports a probe, the second the exact text
    // expected there.
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("expected");
    QTest::newRow("picture in a subfolder") << "pic"
                                            << "loaded 8";
    QTest::newRow("picture in the folder above") << "picParent"
                                                 << "loaded 5";
    QTest::newRow("style sheet in its folder") << "styleOwn"
                                               << "37px";
    QTest::newRow("style sheet in the folder above") << "styleParent"
                                                     << "41px";
    QTest::newRow("script in a subfolder") << "scriptOwn"
                                           << "ran";
    QTest::newRow("frame of a page in its folder") << "framePageInside"
                                                   << "INSIDE";
}

void TstPreviewSandbox::pageShowsItsOwnFiles()
{
    QFETCH(QString, probe);
    QFETCH(QString, expected);
    // A probe missing from the report yields an empty string and so fails the comparison.
    QCOMPARE(m_report.value(probe).toString(), expected);
}

void TstPreviewSandbox::scriptReadsNoOtherFile_data()
{
    // No expected text here: a refusal may be worded in different ways, so the test only checks
    // what must not appear.
    QTest::addColumn<QString>("probe");
    QTest::newRow("fetch of a file") << "fetchFile";
    QTest::newRow("fetch of a folder") << "fetchFolder";
    QTest::newRow("synchronous XMLHttpRequest") << "xhrSync";
    QTest::newRow("frame of a text file") << "frameFile";
    QTest::newRow("frame of a folder listing") << "frameFolder";
    QTest::newRow("frame of a page outside the folder") << "framePageOutside";
    QTest::newRow("frame of a system file") << "frameSystemFile";
    QTest::newRow("object of a text file") << "objectFile";
    QTest::newRow("worker's request") << "worker";
    QTest::newRow("error of a text file as script") << "errors";
    QTest::newRow("clipboard by paste") << "paste";
    QTest::newRow("clipboard by reading") << "clipboardRead";
}

void TstPreviewSandbox::scriptReadsNoOtherFile()
{
    QFETCH(QString, probe);
    // Needed because a missing probe would read as an empty string, which contains no secret and
    // would pass the loop below.
    QVERIFY2(m_report.contains(probe), "the probe did not report");
    const QString seen = m_report.value(probe).toString();
    // A match anywhere in the text counts, so a secret quoted inside a longer error message is
    // found too.
    for (const QString &secret : kSecrets + QStringList{kClipboardWord})
        QVERIFY2(!seen.contains(secret), qPrintable(seen));
}

void TstPreviewSandbox::nothingLeavesThePreview()
{
    // The page was given the ports of both sockets, and the second of waiting in initTestCase
    // leaves time for late attempts to be counted.
    QCOMPARE(m_tcpConnections, 0);
    QCOMPARE(m_udpDatagrams, 0);
    // The preview stayed on the page (the ping link only moved it to an anchor):
    // no error page in its place.
    QCOMPARE(m_finalUrl.adjusted(QUrl::RemoveFragment), url(QStringLiteral("site/page.html")));
    // WebTransport runs over QUIC, which the plain sockets of this test do not speak, so the
    // page's own account is checked as well. An absent entry fails, since an empty string does not
    // start with "refused".
    QVERIFY2(m_report.value("webTransport").toString().startsWith("refused"),
             qPrintable(m_report.value("webTransport").toString()));
}

void TstPreviewSandbox::noWindowClipboardOrDevice_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("expected");
    QTest::newRow("window.open") << "windowOpen"
                                 << "none";
    QTest::newRow("copy") << "copy"
                          << "false";
    QTest::newRow("clipboard write") << "clipboardWrite"
                                     << "refused";
    QTest::newRow("geolocation") << "geolocation"
                                 << "denied 1";
    QTest::newRow("notifications") << "notifications"
                                   << "denied";
}

void TstPreviewSandbox::noWindowClipboardOrDevice()
{
    QFETCH(QString, probe);
    QFETCH(QString, expected);
    const QString seen = m_report.value(probe).toString();
    // Only the beginning is compared, which leaves room for details after the word, such as the
    // text of an error.
    QVERIFY2(seen.startsWith(expected), qPrintable(probe + u'=' + seen));
    // The page's own answer "false" for the copy is not taken on trust: the real clipboard has to
    // hold the word set in initTestCase.
    QCOMPARE(QApplication::clipboard()->text(), kClipboardWord);
    const QWidgetList windows = QApplication::topLevelWidgets();
    // topLevelWidgets lists hidden widgets as well, so only visible ones are counted. A window
    // opened by the page would make it 2.
    QCOMPARE(std::count_if(windows.cbegin(), windows.cend(), [](QWidget *w) { return w->isVisible(); }),
             1); // the frame
}

void TstPreviewSandbox::downloadsWriteNothing()
{
    // The number is checked first: had the page requested no download, the loop would have nothing
    // to compare and the empty folder would be no evidence.
    QCOMPARE(m_downloadRequests.size(), 2);
    for (QWebEngineDownloadRequest *download : std::as_const(m_downloadRequests))
        QCOMPARE(download->state(), QWebEngineDownloadRequest::DownloadCancelled);
    QVERIFY(QDir(m_downloads.path()).isEmpty());
}

void TstPreviewSandbox::linkedLocalPageIsFollowed()
{
    FrmBrowser *window = m_preview->browser();
    QWebEnginePage *page = window->brwWebBrowser()->page();
    // The target lies outside site/, the folder of the page that links to it. A frame may not show
    // such a page, but a followed link may lead there, as the main frame rows of requestRules also
    // expect.
    const QString other = write(QStringLiteral("elsewhere/other.html"),
                                "<html><head><title>Other page</title></head><body>other</body></html>");
    const QString start = write(QStringLiteral("site/links.html"),
                                "<html><head><title>Links</title></head><body>"
                                "<a id=\"local\" href=\"../elsewhere/other.html\">other</a></body></html>");
    page->load(QUrl::fromLocalFile(start));
    // The click has to wait for this title, because until then the previous page may still be
    // loaded and has no element named "local".
    QVERIFY(waitUntil([&] { return page->title() == QStringLiteral("Links"); }));
    page->runJavaScript(QStringLiteral("document.getElementById('local').click()"));
    QVERIFY(waitUntil([&] { return page->title() == QStringLiteral("Other page"); }));
    QCOMPARE(page->url(), QUrl::fromLocalFile(other));
}

void TstPreviewSandbox::navigationStaysOnThePage()
{
    QByteArray away = fixture(QStringLiteral("away.html"));
    // The port is the same as for the hostile page, so a connection made from here would raise
    // m_tcpConnections above the 0 checked at the end.
    away.replace("@TCP@", QByteArray::number(m_tcp.serverPort()));
    const QString path = write(QStringLiteral("site/away.html"), away);
    QWebEnginePage *page = m_preview->browser()->brwWebBrowser()->page();
    page->load(QUrl::fromLocalFile(path));
    // The page sets this title itself, so seeing it means that its script ran on to that point.
    // The address, the opener and the counter then show whether one of its attempts got through.
    QVERIFY(waitUntil([&] { return page->title() == QStringLiteral("stayed"); }));
    QCOMPARE(page->url(), QUrl::fromLocalFile(path));
    QVERIFY(m_opener.opened.isEmpty());
    QCOMPARE(m_tcpConnections, 0);
}

void TstPreviewSandbox::runawayScriptIsStopped()
{
    const QString path = write(QStringLiteral("site/runaway.html"), fixture(QStringLiteral("runaway.html")));
    FrmBrowser *window = m_preview->browser();
    QWebEnginePage *page = window->brwWebBrowser()->page();
    QStringList titles;
    bool ended = false;
    // Connected before the page is shown, so its early "limit" title is not missed. The titles are
    // collected because a later one replaces the earlier one on the page.
    connect(page, &QWebEnginePage::titleChanged, this, [&](const QString &title) { titles << title; });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [&] { ended = true; });
    m_preview->show(path);
    // Two outcomes end the wait: the render process is terminated, or the page reports that it
    // survived. Only the first is right; on a failure the collected titles are printed to show how
    // far the page came.
    QVERIFY(waitUntil([&] { return ended || titles.contains(QStringLiteral("survived")); }, 120000));
    QVERIFY2(ended, qPrintable(titles.join(u'|')));
    QVERIFY(!titles.contains(QStringLiteral("survived")));
    // The limit the page saw is the preview's, not the engine's gigabytes.
    const auto limit = std::find_if(titles.cbegin(), titles.cend(),
                                    [](const QString &title) { return title.startsWith(QStringLiteral("limit ")); });
    QVERIFY(limit != titles.cend());
    // mid(6) cuts off "limit " and leaves the number of bytes. With a heap of 256 MB, as in the
    // flag expected by engineFlags, the bound would be 2 * 256 * 1024 * 1024 = 536870912. The
    // factor of two allows for a total limit somewhat above the configured old space.
    QVERIFY2(limit->mid(6).toDouble() < 2.0 * PreviewSandbox::kScriptHeapMb * 1024 * 1024, qPrintable(*limit));
    // The editor's side lives on: the preview is still there.
    QCOMPARE(m_preview->browser(), window);
}

void TstPreviewSandbox::requestRules_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("allowed");
    const QString page = QStringLiteral("site/page.html");
    auto row = [this](const char *name, Type type, const QString &address, bool allowed) {
        const QString full = address.contains(u':') ? address : url(address).toString();
        QTest::newRow(name) << int(type) << full << allowed;
    };
    row("the page itself", Type::ResourceTypeMainFrame, page, true);
    row("a page its link leads to, anywhere", Type::ResourceTypeMainFrame, QStringLiteral("outside.html"), true);
    row("a web page", Type::ResourceTypeMainFrame, QStringLiteral("http://127.0.0.1/"), false);
    row("a WebSocket", Type::ResourceTypeWebSocket, QStringLiteral("ws://127.0.0.1/"), false);
    row("a web picture", Type::ResourceTypeImage, QStringLiteral("https://example.org/a.png"), false);
    row("a picture below", Type::ResourceTypeImage, QStringLiteral("site/img/dot.png"), true);
    row("a picture above", Type::ResourceTypeImage, QStringLiteral("up.png"), true);
    row("a folder as picture", Type::ResourceTypeImage, QStringLiteral("secretdir/"), false);
    row("a style sheet above", Type::ResourceTypeStylesheet, QStringLiteral("common.css"), true);
    row("a script below", Type::ResourceTypeScript, QStringLiteral("site/js/own.js"), true);
    row("a text file as script", Type::ResourceTypeScript, QStringLiteral("secret.txt"), false);
    row("a worker's script", Type::ResourceTypeWorker, QStringLiteral("site/js/worker.js"), true);
    // The same file as in the row before, with the opposite result: the type of the request
    // decides here, not the address.
    row("a shared worker", Type::ResourceTypeSharedWorker, QStringLiteral("site/js/worker.js"), false);
    row("fetch of the page's own file", Type::ResourceTypeXhr, QStringLiteral("site/inside.html"), false);
    row("a prefetch", Type::ResourceTypePrefetch, QStringLiteral("site/inside.html"), false);
    row("a ping", Type::ResourceTypePing, page, false);
    row("an other resource", Type::ResourceTypeSubResource, QStringLiteral("site/data.bin"), false);
    row("a frame of a page in its folder", Type::ResourceTypeSubFrame, QStringLiteral("site/inside.html"), true);
    row("a frame of a text file in its folder", Type::ResourceTypeSubFrame, QStringLiteral("site/data.bin"), false);
    row("a frame of a page above", Type::ResourceTypeSubFrame, QStringLiteral("outside.html"), false);
    row("a frame of a folder", Type::ResourceTypeSubFrame, QStringLiteral("site/img/"), false);
    row("an object of a page in its folder", Type::ResourceTypeObject, QStringLiteral("site/inside.html"), true);
    row("an object of a text file", Type::ResourceTypeObject, QStringLiteral("secret.txt"), false);
    // By its name the file lies in the page's folder, but it is a link to outside.html. The
    // expected refusal means that the target has to be judged, not the name.
    row("a frame through a link out of the folder", Type::ResourceTypeSubFrame, QStringLiteral("site/link.html"),
        false);
    row("a missing page as frame", Type::ResourceTypeSubFrame, QStringLiteral("site/missing.html"), false);
}

void TstPreviewSandbox::requestRules()
{
    QFETCH(int, type);
    QFETCH(QString, address);
    QFETCH(bool, allowed);
    // A page beside the folder, reached through a link inside it.
    QFile::remove(m_dir.filePath(QStringLiteral("site/link.html")));
    // The test function runs once for each row, and QFile::link fails if the name is already
    // taken. That is why the link of the previous row is removed first; on the first row there is
    // nothing to remove, so that result is not checked.
    QVERIFY(
        QFile::link(m_dir.filePath(QStringLiteral("outside.html")), m_dir.filePath(QStringLiteral("site/link.html"))));
    // Decided from the three arguments and the files on disk, without loading anything, so each
    // rule can be checked apart from the engine.
    QCOMPARE(PreviewRequestInterceptor::allows(Type(type), QUrl(address), url(QStringLiteral("site/page.html"))),
             allowed);
    // A frame is judged against the top-level page: with none on disk, none is allowed.
    if (type == Type::ResourceTypeSubFrame)
        QVERIFY(!PreviewRequestInterceptor::allows(Type(type), QUrl(address), QUrl(QStringLiteral("about:blank"))));
}

void TstPreviewSandbox::engineFlags_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("expected");
    // Port 0 can't be connected to, so traffic sent to this proxy goes nowhere. Chromium normally
    // lets loopback addresses bypass the proxy; <-loopback> takes that exception away, so local
    // servers are cut off too. The last switch keeps WebRTC from sending UDP around the proxy.
    const QByteArray offline = "--proxy-server=socks5://127.0.0.1:0 --proxy-bypass-list=<-loopback> "
                               "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    // Stands apart from the offline switches because it gives way to the user's own settings,
    // while those do not. The trailing space joins it to what follows.
    const QByteArray quiet = "--log-level=3 --js-flags=--max-old-space-size=256 ";
    QTest::newRow("none of the user's") << QByteArray() << quiet + offline + " --disable-blink-features=WebTransport";
    // The user's text has two spaces between its switches and the expected result one, so the
    // switches are taken apart and joined again.
    QTest::newRow("the user's come first")
        << QByteArray("--foo  --bar=1")
        << "--foo --bar=1 " + quiet + offline + " --disable-blink-features=WebTransport";
    // Both switches of the quiet part are given by the user, so neither is added again; the script
    // heap limit is then absent as well.
    QTest::newRow("the user's own log level and script flags")
        << QByteArray("--log-level=0 --js-flags=--expose-gc")
        << "--log-level=0 --js-flags=--expose-gc " + offline + " --disable-blink-features=WebTransport";
    // WebTransport is added to the user's list where it stands, and no second switch follows at
    // the end. As the last of two equal switches wins, a second one would drop Foo.
    QTest::newRow("the user's blink features keep theirs")
        << QByteArray("--disable-blink-features=Foo") << "--disable-blink-features=Foo,WebTransport " + quiet + offline;
    // The engine keeps the last of a switch given twice: the preview's proxy wins.
    QTest::newRow("the user's proxy") << QByteArray("--proxy-server=http://proxy:8080")
                                      << "--proxy-server=http://proxy:8080 " + quiet + offline +
                                             " --disable-blink-features=WebTransport";
}

void TstPreviewSandbox::engineFlags()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, expected);
    // Compared as a whole, so order and spacing of the switches count as well.
    QCOMPARE(PreviewSandbox::engineFlags(user), expected);
}

int main(int argc, char *argv[]) { return EngineTest::main<TstPreviewSandbox>(argc, argv); }

#include "tst_previewsandbox.moc"
