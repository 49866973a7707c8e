// The addresses the file panel inserts, checked where they count: the page is
// saved by the main window and loaded in the browser engine, and every picture
// and every link target must load. Also which file the addresses are made
// relative to as the page is started afresh, saved elsewhere and opened.
#include "core/check/linkcheck.h"
#include "core/files/nativepath.h"
#include "core/page/pagefile.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "document/pagechecker.h"
#include "shell/filepanel.h"
#include "shell/frmcode.h"
#include "support/engineenvironment.h"
#include "support/mainwindowfixture.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using Answer = UserPrompts::Answer;

namespace {

// A picture of one pixel, so a loaded picture is told from a broken one.
const QByteArray kGif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c000000000100010000"
                                            "02024401003b");

// Files are made by their bytes: Qt's own file names are UTF-8 text.
bool writeRaw(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

template<typename Condition> bool waitUntil(Condition condition, int timeoutMs = 30000)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    loop.exec();
    return condition();
}

QtMessageHandler g_nextHandler = nullptr;

// What the engine says when run as root without graphics; the rest is reported.
void dropEngineNotices(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QStringList notices{QStringLiteral("Sandboxing disabled by user."),
                                     QStringLiteral("No suitable graphics backend found")};
    if (notices.contains(message.trimmed()))
        return;
    g_nextHandler(type, context, message);
}

struct Name
{
    QByteArray bytes; // as the file system holds it
    QString shown;    // as the list shows it
    QString src;      // the attribute as it stands in the page, beside the page
    QString text;     // a link's text as it stands in the page
};

// The names that broke before, each with what the page gets for it.
const QList<Name> &names()
{
    static const QList<Name> list{
        {"50%41.gif", "50%41.gif", "50%2541.gif", "50%41.gif"},
        {"a&copy.gif", "a&copy.gif", "a&amp;copy.gif", "a&amp;copy.gif"},
        {"a?b.gif", "a?b.gif", "a%3Fb.gif", "a?b.gif"},
        {"it's.gif", "it's.gif", "it's.gif", "it's.gif"},
        {"photo#1.gif", "photo#1.gif", "photo%231.gif", "photo#1.gif"},
        {"sp ace.gif", "sp ace.gif", "sp%20ace.gif", "sp ace.gif"},
        {"\xc3\xbc.gif", QString::fromUtf8("\xc3\xbc.gif"), QString::fromUtf8("\xc3\xbc.gif"),
         QString::fromUtf8("\xc3\xbc.gif")},
        {"line\nbreak.gif", "line break.gif", "line%0Abreak.gif", "line break.gif"},
        {"\xff.gif", QString::fromUtf8("\xef\xbf\xbd.gif"), "%FF.gif", QString::fromUtf8("\xef\xbf\xbd.gif")},
    };
    return list;
}

} // namespace

class TestPageAddresses : public QObject, private MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void everyNameIsListedAndInserted();
    void pagesOpenEveryPicture_data();
    void pagesOpenEveryPicture();
    void addressesFollowThePagesOwnFile();
    void folderNamedInAnotherEncoding();
    void firstSaveRewritesInsertedAddresses();
    void linksFollowThePageSavedElsewhere();

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    FilePanel &panel() const { return m_window->filePanel(); }
    // What a double-click on the named file inserts while tab `tab` is selected.
    QString insert(const QString &shown, int tab = 1);
    // Loads the page and gives, for each picture and each link target, its
    // address and whether it loaded.
    QStringList loadedInEngine(const QString &pagePath);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPageAddresses::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    g_nextHandler = qInstallMessageHandler(dropEngineNotices);
}

void TestPageAddresses::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const char *folder : {"pics", "site", "other"})
        QVERIFY(QDir(m_dir->path()).mkdir(QString::fromLatin1(folder)));
    const QByteArray pics = QFile::encodeName(path(QStringLiteral("pics")));
    for (const Name &name : names())
        QVERIFY2(writeRaw(pics + '/' + name.bytes, kGif), name.bytes.constData());
    makeMainWindow();
    m_window->files().setHomeDirectory(m_dir->path());
    loadMainWindow();
    panel().setDirPath(path(QStringLiteral("pics")));
}

void TestPageAddresses::cleanup()
{
    dropMainWindow();
    // Qt's own removal passes over the names that are not UTF-8.
    const QByteArray pics = QFile::encodeName(path(QStringLiteral("pics")));
    for (const Name &name : names())
        ::unlink((pics + '/' + name.bytes).constData());
    m_dir.reset();
}

QString TestPageAddresses::insert(const QString &shown, int tab)
{
    if (panel().selectedTab() != tab) {
        panel().TabStrip1()->setCurrentIndex(tab - 1);
        // A tab click returns to the home volume, which need not hold the pictures.
        panel().setDirPath(path(QStringLiteral("pics")));
    }
    if (!panel().selectFile(shown))
        return QStringLiteral("(not listed: %1)").arg(shown);
    EditorDocument &document = m_window->document();
    const qsizetype before = document.GetDocumentText().size();
    const qsizetype at = document.selectionStart();
    panel().File1_DblClick();
    return document.GetDocumentText().mid(at, document.GetDocumentText().size() - before);
}

QStringList TestPageAddresses::loadedInEngine(const QString &pagePath)
{
    QWebEnginePage page;
    bool finished = false;
    connect(&page, &QWebEnginePage::loadFinished, &page, [&finished] { finished = true; });
    page.load(QUrl::fromLocalFile(pagePath));
    if (!waitUntil([&] { return finished; }))
        return {QStringLiteral("(page did not load)")};
    // Each picture as the page has it, then a picture made from each link's
    // target, which opens only when the address names the very file.
    page.runJavaScript(QStringLiteral(R"((async () => {
        const loaded = src => new Promise(done => {
            const picture = new Image();
            picture.onload = () => done(picture.naturalWidth === 1);
            picture.onerror = () => done(false);
            picture.src = src;
        });
        const results = [];
        for (const picture of document.images)
            results.push('IMG ' + picture.getAttribute('src') + ' ' + await loaded(picture.src));
        for (const link of document.links)
            results.push('A ' + link.getAttribute('href') + ' ' + await loaded(link.href));
        window.checked = results;
    })())"));
    QVariant result;
    bool answered = false;
    const bool done = waitUntil([&] {
        if (!answered) {
            answered = true;
            page.runJavaScript(QStringLiteral("window.checked"), [&](const QVariant &value) {
                result = value;
                if (!value.isValid() || value.isNull())
                    answered = false;
            });
        }
        return result.isValid() && !result.isNull();
    });
    if (!done)
        return {QStringLiteral("(no answer from the page)")};
    return result.toStringList();
}

void TestPageAddresses::everyNameIsListedAndInserted()
{
    QStringList shown;
    for (const Name &name : names())
        shown << name.shown;
    QStringList listed = panel().fileNames();
    listed.sort();
    shown.sort();
    QCOMPARE(listed, shown);

    // The page has no file yet: each address is the name alone.
    m_window->document().startDocumentText(QString());
    for (const Name &name : names()) {
        QCOMPARE(insert(name.shown, 1), QStringLiteral("\r\n<IMG SRC=\"%1\">\r\n").arg(name.src));
        QCOMPARE(insert(name.shown, 3), QStringLiteral("\r\n<A HREF=\"%1\">%2</A>\r\n").arg(name.src, name.text));
    }
    // The page keeps CR LF as its only line break.
    const QString text = m_window->document().GetDocumentText();
    QCOMPARE(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));
    QCOMPARE(text.count(QLatin1Char('\r')), text.count(QStringLiteral("\r\n")));
}

void TestPageAddresses::pagesOpenEveryPicture_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("UTF-8 page beside the pictures") << "pics/index.html" << QByteArray() << "";
    QTest::newRow("UTF-8 page in another folder") << "site/index.html" << QByteArray() << "../pics/";
    // Not valid UTF-8, so the page stays in Windows-1252 and its addresses
    // percent-encode every letter beyond ASCII.
    QTest::newRow("Windows-1252 page") << "site/old.html" << QByteArray("<P>caf\xe9</P>") << "../pics/";
}

void TestPageAddresses::pagesOpenEveryPicture()
{
    QFETCH(QString, page);
    QFETCH(QByteArray, start);
    QFETCH(QString, prefix);
    const QString pagePath = path(page);
    if (start.isNull()) {
        m_prompts->files = {pagePath};
        m_window->SaveDocumentAs();
    } else {
        QVERIFY(writeRaw(QFile::encodeName(pagePath), start));
        m_prompts->files = {pagePath};
        m_window->OpenDocument();
    }
    QCOMPARE(m_window->files().pageFile(), pagePath);
    const bool utf8 = start.isNull();

    QStringList pictures;
    QStringList links;
    for (const Name &name : names()) {
        const QString src = prefix + (utf8 || name.bytes != "\xc3\xbc.gif" ? name.src : QStringLiteral("%C3%BC.gif"));
        QCOMPARE(insert(name.shown, 1), QStringLiteral("\r\n<IMG SRC=\"%1\">\r\n").arg(src));
        // The engine reports the attribute as it reads it, references resolved.
        const QString attribute = QString(src).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        pictures << QStringLiteral("IMG %1 true").arg(attribute);
        links << QStringLiteral("A %1 true").arg(attribute);
    }
    for (const Name &name : names())
        QVERIFY(insert(name.shown, 3).startsWith(QStringLiteral("\r\n<A HREF=\"")));
    m_prompts->files = {pagePath};
    m_window->SaveDocument();
    QVERIFY(m_prompts->shown.isEmpty());
    // The link check finds each file where the browser does.
    const LinkCheck::Result checked = LinkCheck::check(m_window->document().GetDocumentText(), pagePath);
    QVERIFY2(checked.problems.isEmpty(), qPrintable(checked.problems.value(0).message));
    const QByteArray bytes = readBytes(pagePath);
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    if (!utf8)
        QVERIFY(!PageFile::isValidUtf8(bytes));

    QCOMPARE(loadedInEngine(pagePath), pictures + links);
}

// A folder whose name is not UTF-8: the address carries its bytes, and the
// browser finds the picture by them.
void TestPageAddresses::folderNamedInAnotherEncoding()
{
    const QByteArray folder = QFile::encodeName(m_dir->path()) + "/p\xE9"
                                                                 "cs";
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    const auto removed = qScopeGuard([&] {
        ::unlink((folder + "/a.gif").constData());
        ::rmdir(folder.constData());
    });
    QVERIFY(writeRaw(folder + "/a.gif", kGif));
    const QString pagePath = path(QStringLiteral("site/index.html"));
    m_prompts->files = {pagePath};
    m_window->SaveDocumentAs();
    panel().setDirPath(NativePath::fromBytes(folder));
    QCOMPARE(panel().fileNames(), QStringList{"a.gif"});
    QCOMPARE(insert(QStringLiteral("a.gif")), QStringLiteral("\r\n<IMG SRC=\"../p%E9cs/a.gif\">\r\n"));
    m_window->SaveDocument();
    QVERIFY(m_prompts->shown.isEmpty());
    QVERIFY(LinkCheck::check(m_window->document().GetDocumentText(), pagePath).problems.isEmpty());
    QCOMPARE(loadedInEngine(pagePath), QStringList{"IMG ../p%E9cs/a.gif true"});
}

void TestPageAddresses::addressesFollowThePagesOwnFile()
{
    const QString name = QStringLiteral("sp ace.gif");
    // Saved in another folder: relative to it.
    m_prompts->files = {path(QStringLiteral("other/first.html"))};
    m_window->SaveDocumentAs();
    QCOMPARE(insert(name), QStringLiteral("\r\n<IMG SRC=\"../pics/sp%20ace.gif\">\r\n"));

    // New, not saving the old page: no file, the name alone.
    m_prompts->answers = {Answer::No};
    m_window->NewDocument();
    QCOMPARE(m_window->files().pageFile(), QString());
    QCOMPARE(insert(name), QStringLiteral("\r\n<IMG SRC=\"sp%20ace.gif\">\r\n"));

    // Saved as elsewhere: relative to the new file.
    m_prompts->files = {path(QStringLiteral("site/second.html"))};
    m_window->SaveDocumentAs();
    QCOMPARE(insert(name), QStringLiteral("\r\n<IMG SRC=\"../pics/sp%20ace.gif\">\r\n"));
    m_prompts->files = {path(QStringLiteral("pics/third.html"))};
    m_window->SaveDocumentAs();
    QCOMPARE(insert(name), QStringLiteral("\r\n<IMG SRC=\"sp%20ace.gif\">\r\n"));

    // A cancelled Save As and a failed one leave the page where it was.
    m_prompts->files = {std::nullopt, path(QStringLiteral("gone/fourth.html"))};
    m_window->SaveDocumentAs();
    m_window->SaveDocumentAs();
    QCOMPARE(m_prompts->texts().last(), FileCommands::saveError());
    QCOMPARE(insert(name), QStringLiteral("\r\n<IMG SRC=\"sp%20ace.gif\">\r\n"));

    // A failed Open in another folder changes nothing either.
    m_prompts->clear();
    m_prompts->answers = {Answer::No};
    m_prompts->files = {path(QStringLiteral("other/missing.html"))};
    m_window->OpenDocument();
    QCOMPARE(m_prompts->texts().size(), 2);
    QCOMPARE(m_window->files().pageFile(), path(QStringLiteral("pics/third.html")));
    QCOMPARE(insert(name), QStringLiteral("\r\n<IMG SRC=\"sp%20ace.gif\">\r\n"));

    // Opened from another folder: relative to the opened file.
    m_prompts->clear();
    m_prompts->answers = {Answer::No};
    m_prompts->files = {path(QStringLiteral("other/first.html"))};
    m_window->OpenDocument();
    QVERIFY(m_prompts->answers.isEmpty());
    QCOMPARE(insert(name), QStringLiteral("\r\n<IMG SRC=\"../pics/sp%20ace.gif\">\r\n"));
}

// Inserted while the page had no file, each address was the name alone; the
// first Save As makes those the user left alone relative to the page's file,
// in one undo step, before the bytes are written, so the browser finds every
// picture. What the user changed or typed stays, and the link check judges it.
void TestPageAddresses::firstSaveRewritesInsertedAddresses()
{
    m_prompts->answers = {Answer::No};
    m_window->NewDocument();
    m_prompts->clear();
    EditorDocument &document = m_window->document();
    for (const Name &name : names()) {
        insert(name.shown, 1);
        insert(name.shown, 3);
    }
    QString text = document.GetDocumentText();
    // Changed inside one address, and at the end of another (before its quote).
    const QString changed = QStringLiteral("SRC=\"it's.gif\"");
    document.replaceRange(text.indexOf(changed) + 7, text.indexOf(changed) + 7, QStringView(u"x"));
    text = document.GetDocumentText();
    const QString ended = QStringLiteral("SRC=\"photo%231.gif\"");
    const qsizetype endedAt = text.indexOf(ended) + ended.size() - 1;
    document.replaceRange(endedAt, endedAt, QStringView(u"x"));
    // Typed by hand, the same as an inserted one.
    document.replaceRange(document.textLength(), document.textLength(),
                          QStringView(u"<IMG SRC=\"sp%20ace.gif\"><IMG SRC=\"../pics/a%3Fb.gif\">"));
    text = document.GetDocumentText();
    document.SetSelectionStart(text.indexOf(QStringLiteral("<A HREF")));

    const QString pagePath = path(QStringLiteral("site/index.html"));
    m_prompts->files = {pagePath};
    QSignalSpy checked(&m_window->pageChecker(), &PageChecker::checked);
    m_window->SaveDocumentAs();
    QCOMPARE(m_prompts->texts(), QStringList());
    const QString saved = document.GetDocumentText();
    QCOMPARE(PageFile::decode(readBytes(pagePath)).text, saved);
    QVERIFY(!document.isModified());
    // The caret is still before the first link, which has moved.
    QCOMPARE(document.selectionStart(), saved.indexOf(QStringLiteral("<A HREF")));
    QVERIFY(document.selectionStart() != text.indexOf(QStringLiteral("<A HREF")));

    QStringList pictures;
    QStringList links;
    for (const Name &name : names()) {
        QString src = name.src;
        if (name.bytes == "it's.gif")
            src = QStringLiteral("itx's.gif");
        else if (name.bytes == "photo#1.gif")
            src = QStringLiteral("photo%231.gifx");
        else
            src.prepend(QStringLiteral("../pics/"));
        QVERIFY2(saved.contains(QStringLiteral("<IMG SRC=\"%1\">").arg(src)), qPrintable(src));
        const QString attribute = QString(src).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        pictures << QStringLiteral("IMG %1 %2").arg(attribute, src.startsWith(u'.') ? u"true" : u"false");
        links << QStringLiteral("A ../pics/%1 true").arg(QString(name.src).replace(QStringLiteral("&amp;"), u"&"_qs));
    }
    pictures << QStringLiteral("IMG sp%20ace.gif false") << QStringLiteral("IMG ../pics/a%3Fb.gif true");
    QCOMPARE(loadedInEngine(pagePath), pictures + links);

    // The link check finds the three the user made, and says where it looked.
    QVERIFY(checked.wait(5000) || !checked.isEmpty());
    const auto missing = [this] {
        QStringList messages;
        for (const PageProblem &problem : m_window->pageChecker().problems()) {
            if (problem.kind >= PageProblem::Kind::MissingFile)
                messages << problem.message;
        }
        return messages;
    };
    QTRY_COMPARE_WITH_TIMEOUT(missing().size(), 3, 5000);
    QCOMPARE(missing().last(),
             LinkCheck::missingText(QStringLiteral("sp%20ace.gif"), path(QStringLiteral("site/sp ace.gif"))));

    // One undo step takes the rewrite back; a second Save As finds nothing more to do.
    document.Text1()->undo();
    QCOMPARE(document.GetDocumentText(), text);
    document.Text1()->redo();
    QCOMPARE(document.GetDocumentText(), saved);
    QCOMPARE(m_window->files().insertedAddresses().count(), 0);
    m_prompts->files = {path(QStringLiteral("other/copy.html"))};
    m_window->SaveDocumentAs();
    QCOMPARE(document.GetDocumentText(), saved);
}

// Saved in another folder with no edit, the page's addresses are looked up
// from there.
void TestPageAddresses::linksFollowThePageSavedElsewhere()
{
    EditorDocument &document = m_window->document();
    document.startDocumentText(
        QStringLiteral("<HTML><BODY><IMG SRC=\"../pics/sp%20ace.gif\" ALT=\"x\"></BODY></HTML>"));
    PageChecker &checker = m_window->pageChecker();
    m_prompts->files = {path(QStringLiteral("site/index.html"))};
    m_window->SaveDocumentAs();
    QTRY_VERIFY_WITH_TIMEOUT(!checker.isChecking() && checker.problems().isEmpty() &&
                                 checker.watchedFolders().contains(path(QStringLiteral("pics"))),
                             5000);
    m_prompts->files = {path(QStringLiteral("index.html"))};
    m_window->SaveDocumentAs();
    QTRY_COMPARE_WITH_TIMEOUT(checker.problems().size(), 1, 5000);
    QCOMPARE(checker.problems()[0].kind, PageProblem::Kind::MissingFile);
    m_prompts->files = {path(QStringLiteral("other/index.html"))};
    m_window->SaveDocumentAs();
    QTRY_VERIFY_WITH_TIMEOUT(checker.problems().isEmpty(), 5000);
}

int main(int argc, char *argv[])
{
    prepareEngineEnvironment();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestPageAddresses test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pageaddresses.moc"
