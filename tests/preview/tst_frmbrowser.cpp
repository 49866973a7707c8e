// The preview frame and window, driving the real browser engine headless.
#include "enginetest.h"

#include "core/files/nativepath.h"
#include "core/layout/previewlayout.h"
#include "core/layout/twips.h"
#include "document/screendpi.h"
#include "preview/frmbrowser.h"
#include "preview/mdiform1.h"
#include "preview/pagepreview.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// Parsing this script keeps the page loading long enough to be seen busy.
QByteArray slowScript(int ms)
{
    // The loop has an empty body and spins on the clock, and since the parser runs an inline
    // script before going on, the load cannot finish sooner: slowScript(400) holds it for at least
    // 400 ms.
    return QByteArrayLiteral("<script>var t = Date.now(); while (Date.now() - t < ") + QByteArray::number(ms) +
           QByteArrayLiteral(");</script>");
}

// Builds a whole page with CR LF breaks. The title is put in as it stands, so a caller has to pass
// text that is already valid HTML.
QByteArray page(const QByteArray &title, const QByteArray &body, int slowMs = 0)
{
    QByteArray html = "<html>\r\n<head>\r\n";
    // Null and empty differ here: page({}, ...) writes no title element at all, which is what the
    // untitled tests need, while an empty but non-null title would still write an empty one.
    if (!title.isNull())
        html += "<title>" + title + "</title>\r\n";
    html += "</head>\r\n<body>\r\n" + body + "\r\n";
    // The script goes after the body text, so the title and the words have been parsed by the time
    // it holds the load up.
    if (slowMs > 0)
        html += slowScript(slowMs);
    return html + "</body>\r\n</html>\r\n";
}

// Every caption the preview window takes, in order.
struct CaptionLog
{
    // Hears only the changes made after it is built. Tests that look at the first caption
    // therefore build it before the event loop next runs, or the "Working..." caption could be
    // missed.
    explicit CaptionLog(FrmBrowser *window)
    {
        QObject::connect(window, &QWidget::windowTitleChanged, window,
                         [this](const QString &title) { captions << title; });
    }
    QStringList captions;
};

} // namespace

// Each test gets a PagePreview of its own, while the temporary folder and the engine, once
// started, are shared by the whole run. Tests follow one pattern: write a page, show it, wait
// until the window is idle, then compare captions, geometry and the text the engine holds.
class TstFrmBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test runs the slots in the order they are declared, so this one has to stay ahead of the
    // others: once a preview has been shown, the check that no engine process exists yet would
    // fail.
    void engineStartsWithFirstPreview();
    void savedPageOpensFrameAndPreview();
    void pageWithoutTitleIsNamedByItsPath_data();
    void pageWithoutTitleIsNamedByItsPath();
    void pageNamedInAnotherEncodingShows();
    void viewingAgainShowsTheNewContent();
    void laterLoadsNeverShowWorking();
    void reloadFollowsSavesOnlyWhileOpen();
    void closingThePreviewKeepsTheFrame();
    void closingTheFrameClosesThePreview();
    void emptyPathOpensBlank();
    void missingFileStopsThePoll();
    void browserFollowsTheResizeRule();
    void closeAllClosesBoth();
    void maximisedCaptionJoinsTheFrame();
    void viewingAgainBringsBackMinimised_data();
    void viewingAgainBringsBackMinimised();

private:
    QString writeFile(const QString &name, const QByteArray &content);
    static bool waitIdle(FrmBrowser *window);
    static QString plainText(QWebEngineView *view);
    static QList<qint64> engineProcesses();

    // Lives as long as the test object, so a file written by one test is still there for the next;
    // a test that needs certain content writes its file itself.
    QTemporaryDir m_dir;
    std::unique_ptr<PagePreview> m_preview;
};

void TstFrmBrowser::initTestCase()
{
    // Points the standard paths at test locations, so that nothing the run stores lands among the
    // user's own settings and data.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

// A new object for each test and each data row, so no frame or window is carried over.
void TstFrmBrowser::init() { m_preview = std::make_unique<PagePreview>(); }

void TstFrmBrowser::cleanup()
{
    m_preview.reset();
    // Objects given to deleteLater() go only when an event loop handles the request, and none runs
    // between the tests; sending these events by hand finishes the deletion here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A top-level widget that is left over is accepted as long as no window is active.
    QVERIFY(QApplication::topLevelWidgets().isEmpty() || !QApplication::activeWindow());
}

// Returns the full path, or a null string when the file cannot be opened or written in full; tests
// that write a file again compare the result with the old path and so catch a failure.
QString TstFrmBrowser::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // Truncate matters when a page is written again: a shorter page would otherwise keep the tail
    // of the old one. The file closes on return, before the caller shows it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        return {};
    return path;
}

// Idle takes both: the poll timer has stopped and the browser is not busy. Returns false if that
// has not come about within the 20 seconds waitUntil allows by default.
bool TstFrmBrowser::waitIdle(FrmBrowser *window)
{
    return EngineTest::waitUntil([window] { return !window->timTimer().isActive() && !window->Busy(); });
}

QString TstFrmBrowser::plainText(QWebEngineView *view)
{
    QString text;
    bool done = false;
    // The engine hands the text over later, through this callback, so the function turns the event
    // loop until the flag is set.
    view->page()->toPlainText([&](const QString &result) {
        text = result;
        done = true;
    });
    if (!EngineTest::waitUntil([&] { return done; }))
        return QStringLiteral("(no text in time)");
    return text.trimmed();
}

// Helper processes of the engine started by this program.
QList<qint64> TstFrmBrowser::engineProcesses()
{
    QList<qint64> found;
    const QString self = QString::number(getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        // A process may end between the listing and this open; it is then passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...
        const QString line = QString::fromLocal8Bit(stat.readAll());
        // The name in brackets may itself hold spaces or brackets, so the fields are counted from
        // the last closing one. For "812 (QtWebEngineProc) S 790 ..." the rest begins at "S",
        // which makes field 0 the state and field 1 the parent, 790.
        const qsizetype close = line.lastIndexOf(u')');
        const QStringList rest = line.mid(close + 2).split(u' ');
        // Only direct children of this process count, so an engine started by another program on
        // the machine does not disturb the result.
        if (rest.size() > 1 && rest.at(1) == self && line.contains(QStringLiteral("QtWebEngine")))
            found << entry.toLongLong();
    }
    return found;
}

void TstFrmBrowser::engineStartsWithFirstPreview()
{
    // Runs first: nothing in this process has touched the engine yet.
    const QString path = writeFile(QStringLiteral("start.html"), page("Start", "start"));
    // Checked before show() as well as after it: the second check alone would not tell an engine
    // started by the preview from one that was already running.
    QVERIFY2(engineProcesses().isEmpty(), "the engine ran before any preview");
    QVERIFY(!m_preview->frame());
    m_preview->show(path);
    QVERIFY(waitIdle(m_preview->browser()));
    QVERIFY(!engineProcesses().isEmpty());
}

void TstFrmBrowser::savedPageOpensFrameAndPreview()
{
    // The 400 ms hold keeps the page loading long enough for the poll, which ticks every 5 ms, to
    // see it busy and set the caption.
    const QString path = writeFile(QStringLiteral("titled.html"), page("My Home Page", "Hello there", 400));
    m_preview->show(path);

    MDIForm1 *frame = m_preview->frame();
    FrmBrowser *window = m_preview->browser();
    QVERIFY(frame && window);
    CaptionLog log(window);

    // No event loop has run since show(), so the preview has no caption yet and the frame shows
    // its own alone; later the two are joined, as maximisedCaptionJoinsTheFrame checks.
    QCOMPARE(frame->windowTitle(), QStringLiteral("Quillmere - Web Browser"));
    QVERIFY(frame->isMaximized());
    // No menu: a bar there holds no more than a maximised window's buttons.
    for (const QMenuBar *bar : frame->findChildren<QMenuBar *>())
        QVERIFY(bar->actions().isEmpty());
    QCOMPARE(frame->mdiArea()->background(), frame->mdiArea()->palette().brush(QPalette::Dark));
    const double dpi = Twips::dpiOf(frame);
    // The size the frame would be restored to, as it is maximised now. A twip is 1/1440 inch, so
    // at 96 dpi 15 twips make a pixel and 4680 by 3195 twips come to 312 by 213 pixels.
    QCOMPARE(frame->normalGeometry().size(), Twips::toPixels(QSize(4680, 3195), dpi));

    QCOMPARE(frame->mdiArea()->subWindowList(), QList<QMdiSubWindow *>{window});
    QVERIFY(window->isMaximized());
    QCOMPARE(window->StartingAddress, path);
    QCOMPARE(window->timTimer().interval(), 5);
    QVERIFY(window->timTimer().isActive());
    // The address strip is hidden but still has its place and height: 675 twips, or 45 pixels at
    // 96 dpi.
    QVERIFY(window->picAddress()->isHidden());
    QCOMPARE(window->picAddress()->y(), 0);
    QCOMPARE(window->picAddress()->height(), Twips::toPixels(675, dpi));

    QVERIFY(waitIdle(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("My Home Page"));
    QVERIFY2(log.captions.contains(QStringLiteral("Working...")), qPrintable(log.captions.join(u'|')));
    // Busy first, then the page's name, and never busy again after it.
    QCOMPARE(log.captions.value(0), QStringLiteral("Working..."));
    QCOMPARE(log.captions.value(log.captions.size() - 1), QStringLiteral("My Home Page"));
    QCOMPARE(window->brwWebBrowser()->url(), QUrl::fromLocalFile(path));
    QCOMPARE(plainText(window->brwWebBrowser()), QStringLiteral("Hello there"));
}

void TstFrmBrowser::pageWithoutTitleIsNamedByItsPath_data()
{
    // Named as the file manager shows it, never in the form of an address.
    QTest::addColumn<QString>("name");
    // The names hold characters that mean something else in an address. Taken as a URL, "#" would
    // start a fragment, "?" a query, and "%41" would turn into "A", so the wrong file would be
    // asked for or the wrong name shown.
    QTest::newRow("space") << QStringLiteral("no title.html");
    QTest::newRow("hash and space") << QStringLiteral("hash#test page.html");
    QTest::newRow("percent") << QStringLiteral("50%41 off.html");
    QTest::newRow("question mark") << QStringLiteral("a?b.html");
    QTest::newRow("apostrophe and ampersand") << QStringLiteral("it's & more.html");
    QTest::newRow("letters beyond ASCII") << QStringLiteral("\u00fcber caf\u00e9.html");
}

void TstFrmBrowser::pageWithoutTitleIsNamedByItsPath()
{
    QFETCH(QString, name);
    const QString path = writeFile(name, page({}, "untitled body"));
    m_preview->show(path);
    FrmBrowser *window = m_preview->browser();
    QVERIFY(waitIdle(window));
    QCOMPARE(window->windowTitle(), path);
    QCOMPARE(window->LocationName(), path);
    QCOMPARE(plainText(window->brwWebBrowser()), QStringLiteral("untitled body"));
}

// A page whose name is not UTF-8 (from an older system) is shown, and named
// as the file manager shows it.
void TstFrmBrowser::pageNamedInAnotherEncodingShows()
{
    // The byte E9 followed by a full stop is not valid UTF-8. The name is kept as bytes and the
    // file made with the system's own calls, because QFile takes its names as QString.
    const QByteArray bytes = QFile::encodeName(m_dir.path()) + "/caf\xE9.html";
    const int fd = ::open(bytes.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    const QByteArray content = page({}, "old name");
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
    // A failed check returns from the test at once; the guard removes the file on that way out
    // too.
    const auto removed = qScopeGuard([&] { ::unlink(bytes.constData()); });
    m_preview->show(NativePath::fromBytes(bytes));
    FrmBrowser *window = m_preview->browser();
    QVERIFY(waitIdle(window));
    QCOMPARE(plainText(window->brwWebBrowser()), QStringLiteral("old name"));
    // The byte that cannot be decoded is shown as U+FFFD, while the page itself was still found
    // and loaded under its real name.
    QCOMPARE(window->LocationName(), m_dir.path() + QStringLiteral("/caf\uFFFD.html"));
}

void TstFrmBrowser::viewingAgainShowsTheNewContent()
{
    const QString path = writeFile(QStringLiteral("edited.html"), page("Before", "old words"));
    m_preview->show(path);
    FrmBrowser *window = m_preview->browser();
    QVERIFY(waitIdle(window));
    QCOMPARE(plainText(window->brwWebBrowser()), QStringLiteral("old words"));

    // Written again under the same path while the preview is open; the hold makes the second load
    // slow enough for "Working..." to be seen.
    QCOMPARE(writeFile(QStringLiteral("edited.html"), page("After", "new words", 400)), path);
    CaptionLog log(window);
    m_preview->show(path);
    // The open window is used again, not replaced, so the log attached to it before show() hears
    // the whole of the second load.
    QCOMPARE(m_preview->browser(), window);
    QCOMPARE(m_preview->frame()->mdiArea()->activeSubWindow(), window);
    QVERIFY(waitIdle(window));
    QCOMPARE(log.captions.value(0), QStringLiteral("Working..."));
    QCOMPARE(window->windowTitle(), QStringLiteral("After"));
    QCOMPARE(plainText(window->brwWebBrowser()), QStringLiteral("new words"));

    // Saved under another name since: the preview follows the path of the last save.
    const QString other = writeFile(QStringLiteral("other.html"), page("Other", "other words"));
    m_preview->show(other);
    QVERIFY(waitIdle(window));
    QCOMPARE(window->StartingAddress, other);
    QCOMPARE(window->windowTitle(), QStringLiteral("Other"));
}

void TstFrmBrowser::laterLoadsNeverShowWorking()
{
    const QString first = writeFile(QStringLiteral("first.html"), page("First", "first"));
    // The hold gives a "Working..." caption ample time to appear, so its absence from the log
    // means something.
    const QString linked = writeFile(QStringLiteral("linked.html"), page("Linked", "linked", 300));
    m_preview->show(first);
    FrmBrowser *window = m_preview->browser();
    QVERIFY(waitIdle(window));

    // As when the user follows a link inside the page.
    CaptionLog log(window);
    // Loads straight into the view, past PagePreview::show(), so the poll timer is not started.
    window->brwWebBrowser()->load(QUrl::fromLocalFile(linked));
    // waitIdle() might return before this load has begun, as the timer is already stopped; the new
    // title is a sure sign that the linked page has arrived.
    QVERIFY(EngineTest::waitUntil([window] { return window->windowTitle() == QStringLiteral("Linked"); }));
    QVERIFY(!window->timTimer().isActive());
    QVERIFY2(!log.captions.contains(QStringLiteral("Working...")), qPrintable(log.captions.join(u'|')));
    // Following a link leaves the address the preview was opened with as it was.
    QCOMPARE(window->StartingAddress, first);
}

void TstFrmBrowser::reloadFollowsSavesOnlyWhileOpen()
{
    const QString path = writeFile(QStringLiteral("followed.html"), page("Before", "old words"));
    // No preview yet: a save opens nothing.
    m_preview->reload(path);
    QVERIFY(!m_preview->frame());

    m_preview->show(path);
    FrmBrowser *window = m_preview->browser();
    QVERIFY(waitIdle(window));
    QCOMPARE(writeFile(QStringLiteral("followed.html"), page("After", "new words", 300)), path);
    // Built before reload(), so the first caption it holds belongs to the reload and not to the
    // first load.
    CaptionLog log(window);
    m_preview->reload(path);
    QVERIFY(waitIdle(window));
    QCOMPARE(log.captions.value(0), QStringLiteral("Working..."));
    QCOMPARE(window->windowTitle(), QStringLiteral("After"));
    QCOMPARE(plainText(window->brwWebBrowser()), QStringLiteral("new words"));

    // Once the preview is closed, saves leave it closed.
    QVERIFY(m_preview->frame()->close());
    m_preview->reload(path);
    QVERIFY(!m_preview->frame());
}

void TstFrmBrowser::closingThePreviewKeepsTheFrame()
{
    const QString path = writeFile(QStringLiteral("page.html"), page("Page one", "one"));
    m_preview->show(path);
    // A QPointer turns null when its object is deleted, so the test can tell a window that was
    // deleted from one that was merely hidden.
    QPointer<MDIForm1> frame = m_preview->frame();
    QPointer<FrmBrowser> window = m_preview->browser();
    QVERIFY(waitIdle(window));

    QVERIFY(window->close());
    // close() returns before the window is deleted; without this the pointer check below would
    // come too early.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window);
    QVERIFY(frame && frame->isVisible());
    QVERIFY(frame->mdiArea()->subWindowList().isEmpty());
    QVERIFY(!m_preview->browser());

    QCOMPARE(writeFile(QStringLiteral("page.html"), page("Page two", "two")), path);
    m_preview->show(path);
    // The frame that stayed open takes the new preview; no second frame is made.
    QCOMPARE(m_preview->frame(), frame.data());
    FrmBrowser *reopened = m_preview->browser();
    QVERIFY(reopened);
    QCOMPARE(frame->mdiArea()->subWindowList(), QList<QMdiSubWindow *>{reopened});
    QVERIFY(reopened->isMaximized());
    QVERIFY(waitIdle(reopened));
    QCOMPARE(reopened->windowTitle(), QStringLiteral("Page two"));
}

void TstFrmBrowser::closingTheFrameClosesThePreview()
{
    const QString path = writeFile(QStringLiteral("framed.html"), page("Framed", "framed"));
    m_preview->show(path);
    QPointer<MDIForm1> frame = m_preview->frame();
    QPointer<FrmBrowser> window = m_preview->browser();
    QVERIFY(waitIdle(window));

    QVERIFY(frame->close());
    // Both are given up as soon as the frame closes, before the deferred deletion below has run,
    // so a show() in between would not pick up a dying window.
    QVERIFY(!m_preview->frame());
    QVERIFY(!m_preview->browser());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!frame);
    QVERIFY(!window);

    m_preview->show(path);
    QVERIFY(m_preview->frame());
    QVERIFY(m_preview->frame()->isMaximized());
    QVERIFY(m_preview->browser());
    QVERIFY(waitIdle(m_preview->browser()));
    QCOMPARE(m_preview->browser()->windowTitle(), QStringLiteral("Framed"));
}

void TstFrmBrowser::emptyPathOpensBlank()
{
    m_preview->show(QString());
    FrmBrowser *window = m_preview->browser();
    QVERIFY(window);
    CaptionLog log(window);
    QVERIFY(window->isMaximized());
    QVERIFY(!window->timTimer().isActive());
    // There is no event to wait for when nothing should happen, so the test lets a fixed 100 ms
    // pass and then checks that no caption came.
    EngineTest::waitUntil([] { return false; }, 100);
    QVERIFY(window->windowTitle().isEmpty());
    QVERIFY(log.captions.isEmpty());
    QVERIFY(window->StartingAddress.isEmpty());
    QVERIFY(window->brwWebBrowser()->url().isEmpty());
}

void TstFrmBrowser::missingFileStopsThePoll()
{
    const QString path = m_dir.filePath(QStringLiteral("never written.html"));
    m_preview->show(path);
    FrmBrowser *window = m_preview->browser();
    // A load that fails has to end the poll just as a good one does; if it did not, this wait
    // would run out and fail.
    QVERIFY(waitIdle(window));
    // The engine shows its own error page; the preview names the file it asked for.
    QCOMPARE(window->windowTitle(), path);
}

void TstFrmBrowser::browserFollowsTheResizeRule()
{
    m_preview->show(QString());
    FrmBrowser *window = m_preview->browser();
    QWidget *client = window->widget();
    const double dpi = Twips::dpiOf(window);
    // Works the rule out afresh from the client's present size on each call, since the test
    // resizes it: pixels to twips, the layout rule, and back to pixels. At 96 dpi a client 200
    // pixels wide is 3000 twips.
    auto expected = [&] {
        const QSize twips(int(std::lround(Twips::fromPixels(client->width(), dpi))),
                          int(std::lround(Twips::fromPixels(client->height(), dpi))));
        return Twips::toPixels(PreviewLayout::browserGeometry(twips), dpi);
    };

    QVERIFY(client->width() > 200);
    QCOMPARE(window->brwWebBrowser()->geometry(), expected());
    // Fully visible: 50 twips in from the left and right, 100 above the bottom.
    const QRect browser = window->brwWebBrowser()->geometry();
    // QRect::right() is the last column inside the rectangle, left + width - 1, so being less than
    // the client's width means that no column is cut off.
    QVERIFY(browser.right() < client->width());
    QVERIFY(browser.bottom() < client->height());

    window->showNormal();
    window->resize(300, 250);
    QVERIFY(EngineTest::waitUntil([&] { return window->brwWebBrowser()->geometry() == expected(); }, 5000));

    // Smaller than the margins: the browser shrinks to nothing rather than failing.
    window->resize(window->minimumSizeHint().width(), window->minimumSizeHint().height());
    // The window will not go below its minimum size, so the client is resized directly. At 96 dpi
    // 3 pixels are 45 twips, less than the 100 that the two side margins take together.
    client->resize(3, 20);
    QCOMPARE(window->brwWebBrowser()->size(), QSize(0, 0));
}

void TstFrmBrowser::closeAllClosesBoth()
{
    const QString path = writeFile(QStringLiteral("end.html"), page("End", "end"));
    m_preview->show(path);
    QPointer<MDIForm1> frame = m_preview->frame();
    QPointer<FrmBrowser> window = m_preview->browser();
    m_preview->closeAll();
    // No deferred deletes are sent here, unlike in the tests that call close(): closeAll() must
    // have deleted both by the time it returns.
    QVERIFY(!frame);
    QVERIFY(!window);
    QVERIFY(!m_preview->frame());
    // Nothing left to close: harmless.
    m_preview->closeAll();
}

// The frame's captions, in order.
struct FrameCaptions
{
    explicit FrameCaptions(MDIForm1 *frame)
    {
        QObject::connect(frame, &QWidget::windowTitleChanged, frame,
                         [this](const QString &title) { captions << title; });
    }
    QStringList captions;
};

// Whether the window shows a title bar of its own: its content then starts below it.
bool hasOwnTitleBar(FrmBrowser *window) { return window->widget()->geometry().top() > 0; }

void TstFrmBrowser::maximisedCaptionJoinsTheFrame()
{
    const QString path = writeFile(QStringLiteral("joined.html"), page("Joined Page", "joined", 400));
    m_preview->show(path);
    MDIForm1 *frame = m_preview->frame();
    FrmBrowser *window = m_preview->browser();
    // Built after show() but before the event loop runs, so the first entry is the caption joined
    // with "Working...".
    FrameCaptions log(frame);
    QVERIFY(waitIdle(window));

    const QString plain = QStringLiteral("Quillmere - Web Browser");
    const QString joined = QStringLiteral("Quillmere - Web Browser - [Joined Page]");
    QCOMPARE(log.captions.value(0), QStringLiteral("Quillmere - Web Browser - [Working...]"));
    QCOMPARE(log.captions.value(log.captions.size() - 1), joined);
    QCOMPARE(frame->windowTitle(), joined);
    QVERIFY(!hasOwnTitleBar(window));
    // The preview's buttons stay within reach, at the top of the frame.
    QMenuBar *bar = frame->findChild<QMenuBar *>();
    // A maximised subwindow has no title bar, and Qt puts its buttons in the corner of the menu
    // bar; a hidden bar would leave no way to restore or close the preview.
    QVERIFY(bar && bar->isVisible() && bar->cornerWidget(Qt::TopRightCorner));

    // Restored, each shows its own, and the buttons go back to the window.
    window->showNormal();
    QCOMPARE(frame->windowTitle(), plain);
    QCOMPARE(window->windowTitle(), QStringLiteral("Joined Page"));
    QVERIFY(hasOwnTitleBar(window));
    // The captions change at once, but the bar gives up its height only when the layout next runs,
    // hence the wait.
    QVERIFY(EngineTest::waitUntil([bar] { return bar->height() == 0; }, 5000));

    window->showMaximized();
    QCOMPARE(frame->windowTitle(), joined);
    QVERIFY(!hasOwnTitleBar(window));
    // A minimised preview no longer fills the frame, so its name leaves the frame's caption as it
    // does when restored, and comes back when it is maximised again.
    window->showMinimized();
    QCOMPARE(frame->windowTitle(), plain);
    window->showMaximized();
    QCOMPARE(frame->windowTitle(), joined);

    // No preview left in the frame: its own caption alone.
    QVERIFY(window->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(frame->windowTitle(), plain);
}

void TstFrmBrowser::viewingAgainBringsBackMinimised_data()
{
    QTest::addColumn<bool>("frameMinimised");
    QTest::addColumn<bool>("restoredFirst");
    QTest::newRow("the frame") << true << false;
    QTest::newRow("the preview inside the frame") << false << false;
    // Here the window was in its normal state before it was minimised, so merely undoing the
    // minimising would bring it back at normal size; the test still expects it maximised.
    QTest::newRow("the preview, restored before") << false << true;
}

void TstFrmBrowser::viewingAgainBringsBackMinimised()
{
    QFETCH(bool, frameMinimised);
    QFETCH(bool, restoredFirst);
    const QString path = writeFile(QStringLiteral("minimised.html"), page("Small", "small"));
    m_preview->show(path);
    MDIForm1 *frame = m_preview->frame();
    FrmBrowser *window = m_preview->browser();
    QVERIFY(waitIdle(window));
    if (restoredFirst) {
        window->showNormal();
        // Lets the change of state settle before the next one is asked for.
        EngineTest::pause(100);
    }
    if (frameMinimised)
        frame->showMinimized();
    else
        window->showMinimized();
    EngineTest::pause(100);
    // Makes sure that something really was minimised; otherwise the checks after show() would pass
    // without proving anything.
    QVERIFY(frame->isMinimized() || window->isMinimized());

    m_preview->show(path);
    QCOMPARE(m_preview->frame(), frame);
    QCOMPARE(m_preview->browser(), window);
    QVERIFY(!frame->isMinimized());
    QVERIFY(frame->isMaximized());
    QVERIFY(!window->isMinimized());
    QVERIFY(window->isMaximized());
    QVERIFY(!hasOwnTitleBar(window));
    QCOMPARE(frame->mdiArea()->activeSubWindow(), window);
    QVERIFY(waitIdle(window));
    QCOMPARE(frame->windowTitle(), QStringLiteral("Quillmere - Web Browser - [Small]"));
}

// EngineTest::main is used in place of QTEST_MAIN because the engine's environment and the shared
// OpenGL contexts have to be set before the QApplication is made.
int main(int argc, char *argv[]) { return EngineTest::main<TstFrmBrowser>(argc, argv); }

#include "tst_frmbrowser.moc"
