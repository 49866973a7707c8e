#include "preview/frmbrowser.h"

#include "core/files/nativepath.h"
#include "core/layout/previewlayout.h"
#include "core/layout/twips.h"
#include "document/screendpi.h"
#include "preview/previewpage.h"
#include "preview/previewsandbox.h"

#include <QDir>
#include <QEvent>
#include <QUrl>
#include <QWebEngineView>

namespace {

struct Texts
{
    static QString working() { return QStringLiteral("Working..."); }
    static QString browser() { return QStringLiteral("Web page"); }
};

constexpr int kPollMs = 5;

} // namespace

FrmBrowser::FrmBrowser(QWidget *parent)
    : QMdiSubWindow(parent)
    , m_sandbox(std::make_unique<PreviewSandbox>())
    , m_page(std::make_unique<PreviewPage>(m_sandbox->profile()))
    , m_client(new QWidget)
    , m_picAddress(new QWidget(m_client))
    , m_brwWebBrowser(new QWebEngineView(m_client))
{
    setObjectName(QStringLiteral("FrmBrowser"));
    // Closing the preview unloads it; the frame stays.
    setAttribute(Qt::WA_DeleteOnClose);
    m_client->setObjectName(QStringLiteral("client"));
    setWidget(m_client);

    const double dpi = Twips::dpiOf(this);
    auto px = [dpi](double twips) { return Twips::toPixels(twips, dpi); };

    m_picAddress->setObjectName(QStringLiteral("picAddress"));
    m_picAddress->setGeometry(0, px(PreviewLayout::kStripTop), m_client->width(), px(PreviewLayout::kStripHeight));
    m_picAddress->hide();

    m_brwWebBrowser->setPage(m_page.get());
    m_page->setDialogHost(m_client);
    m_brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));
    m_brwWebBrowser->setAccessibleName(Texts::browser());
    m_brwWebBrowser->setGeometry(px(PreviewLayout::kBrowserLeft),
                                 px(PreviewLayout::kStripTop + PreviewLayout::kStripHeight), px(5393), px(3734));

    m_timTimer.setInterval(kPollMs);
    connect(&m_timTimer, &QTimer::timeout, this, &FrmBrowser::timTimer_Timer);

    // Busy first, so the handler below already sees the browser idle.
    connect(m_brwWebBrowser, &QWebEngineView::loadStarted, this, [this] { m_busy = true; });
    connect(m_brwWebBrowser, &QWebEngineView::loadFinished, this, [this] {
        m_busy = false;
        brwWebBrowser_DownloadComplete();
    });
    // Kept when asked before leaving, the page is not loaded again: nothing is
    // under way, and the next poll says so.
    connect(m_page.get(), &PreviewPage::leavingRefused, this, [this] { m_busy = false; });

    m_client->installEventFilter(this);

    // Restored, the preview takes this place in the frame; it opens maximised.
    setGeometry(px(3060), px(3345), px(6540), px(5130));
}

FrmBrowser::~FrmBrowser()
{
    // The view before the page it shows; the page and then the sandbox follow.
    delete m_brwWebBrowser;
    if (m_page->inDialog()) {
        // The window closes while the page waits for a dialog's answer in a call
        // further up the stack: the dialog ends, and the page, then its profile,
        // go once that call has returned (deferred deletions posted here run in
        // order, after the dialog's event loop).
        m_page->endDialog();
        m_page.release()->deleteLater();
        m_sandbox.release()->deleteLater();
    }
}

void FrmBrowser::Form_Load(const QString &documentPath)
{
    showMaximized();
    Form_Resize();
    OpenAddress(documentPath);
}

void FrmBrowser::LoadAgain(const QString &documentPath) { OpenAddress(documentPath); }

void FrmBrowser::OpenAddress(const QString &address)
{
    StartingAddress = address;
    if (StartingAddress.isEmpty())
        return;
    m_timTimer.start();
    Navigate(StartingAddress);
}

void FrmBrowser::Navigate(const QString &address)
{
    // The engine reports the start of a load a little later; the load is under
    // way from the moment it is asked for, so the first poll already sees it.
    m_busy = true;
    m_page->loadingAgain();
    // By the path's bytes, which need not be UTF-8.
    m_brwWebBrowser->load(NativePath::toUrl(address));
}

QString FrmBrowser::LocationName() const
{
    const QUrl url = m_brwWebBrowser->url();
    QString title = m_brwWebBrowser->title();
    // A page without a title of its own gets one made up from its address by
    // the engine, the file name as it stands in the address (%23 for #); the
    // preview names such a page by the path of its file.
    const bool madeUp =
        title.isEmpty() || QUrl::fromPercentEncoding(title.toUtf8()) == url.fileName() || QUrl(title) == url;
    if (!madeUp)
        return title;
    if (url.isLocalFile())
        return QDir::toNativeSeparators(url.toLocalFile());
    return url.isEmpty() ? title : url.toDisplayString();
}

void FrmBrowser::timTimer_Timer()
{
    if (Busy()) {
        setWindowTitle(Texts::working());
        return;
    }
    m_timTimer.stop();
    setWindowTitle(LocationName());
}

void FrmBrowser::brwWebBrowser_DownloadComplete() { setWindowTitle(LocationName()); }

bool FrmBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize)
        Form_Resize();
    return QMdiSubWindow::eventFilter(watched, event);
}

void FrmBrowser::Form_Resize()
{
    const double dpi = Twips::dpiOf(this);
    const QSize clientTwips(int(std::lround(Twips::fromPixels(m_client->width(), dpi))),
                            int(std::lround(Twips::fromPixels(m_client->height(), dpi))));
    m_picAddress->resize(m_client->width(), m_picAddress->height());
    m_brwWebBrowser->setGeometry(Twips::toPixels(PreviewLayout::browserGeometry(clientTwips), dpi));
}
