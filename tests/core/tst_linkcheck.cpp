// The page's local addresses against a scratch site on the disk: what is
// found, what is not and why, and what is never looked at.
#include "core/check/linkcheck.h"
#include "core/files/nativepath.h"
#include "core/page/pagetemplates.h"
#include "core/wizard/pagegenerator.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

using Kind = PageProblem::Kind;
// Builds a small site in a temporary folder once, then hands pages as strings to LinkCheck::check
// and compares the problems with the expected ones. found turns each problem into its kind and the
// text at its position, so a wrong start or length fails a test just as a wrong kind does.
// initTestCase must have filled the shared tree first; watchedFolders later adds folders of its
// own to it.
Q_DECLARE_METATYPE(PageProblem::Kind)

namespace {

// A file by its bytes, which need not be UTF-8.
bool touch(const QByteArray &path)
{
    // Mode w creates an empty file. If fopen fails, the null pointer ends the expression before
    // fclose, which must not be given one.
    FILE *file = std::fopen(path.constData(), "w");
    return file && std::fclose(file) == 0;
}

// "kind address" for each problem, the address being the text it underlines.
QStringList found(const QString &page, const LinkCheck::Result &result)
{
    QStringList lines;
    for (const PageProblem &problem : result.problems) {
        // A kind without a name here comes out as "other", which no expected list holds, so it
        // shows up as a failure.
        const char *kind = problem.kind == Kind::MissingFile        ? "missing"
                           : problem.kind == Kind::CaseMismatch     ? "case"
                           : problem.kind == Kind::LocalOnlyAddress ? "local"
                           : problem.kind == Kind::MissingFragment  ? "fragment"
                                                                    : "other";
        lines << QString::fromLatin1(kind) + u' ' + page.mid(problem.start, problem.length);
    }
    return lines;
}

} // namespace

// The members describe the one scratch site the tests share. m_root removes its folder when
// destroyed, but the site inside has to be cleared before that, in cleanupTestCase.
class TestLinkCheck : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_site; // the page's folder
    QString m_page; // the page's file, which need not exist

    QString site(const QString &relative) const { return m_site + u'/' + relative; }

private Q_SLOTS:
    // QTemporaryDir cannot remove a name that is not UTF-8.
    void cleanupTestCase() { std::filesystem::remove_all(NativePath::toBytes(m_site).toStdString()); }

    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_site = m_root.path() + QStringLiteral("/site");
        const QByteArray s = NativePath::toBytes(m_site);
        // mkdir makes a single level, so the empty entry comes first: it creates the site folder
        // that the others go into.
        for (const char *folder : {"", "/img", "/sub", "/style", "/Pics"})
            QCOMPARE(::mkdir((s + folder).constData(), 0700), 0);
        // The names hold what addresses_data asks for, among them a blank, a hash, a percent sign,
        // and an accented e once as UTF-8 and once as the lone byte E9. Plain bytes carry that
        // last name to the disk unchanged.
        for (const QByteArray &file :
             {QByteArray("/img/garden.jpg"), QByteArray("/img/Photo.JPG"), QByteArray("/my page.html"),
              QByteArray("/a#b.html"), QByteArray("/caf\xc3\xa9.html"), QByteArray("/raw\xe9.html"),
              QByteArray("/sub/inner.html"), QByteArray("/other.html"), QByteArray("/style/bg.png"),
              QByteArray("/Pics/sun.png"), QByteArray("/100%.html")})
            QVERIFY(touch(s + file));
        // Beside the site folder, not in it, so that ../up.html has something to find.
        QVERIFY(touch(NativePath::toBytes(m_root.path()) + "/up.html"));
        m_page = site(QStringLiteral("page.html"));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QStringList>("expected");
        const QStringList none;
        auto row = [](const char *name, const QString &markup, const QStringList &expected) {
            QTest::newRow(name) << markup << expected;
        };
        row("present picture", QStringLiteral("<IMG SRC=\"img/garden.jpg\">"), none);
        row("missing picture", QStringLiteral("<IMG SRC=\"img/gardn.jpg\">"),
            {QStringLiteral("missing img/gardn.jpg")});
        row("unquoted and single-quoted", QStringLiteral("<IMG SRC=img/no.jpg><IMG SRC='img/garden.jpg'>"),
            {QStringLiteral("missing img/no.jpg")});
        row("file in other case", QStringLiteral("<IMG SRC=\"img/photo.jpg\">"),
            {QStringLiteral("case img/photo.jpg")});
        row("folder in other case", QStringLiteral("<IMG SRC=\"pics/sun.png\">"),
            {QStringLiteral("case pics/sun.png")});
        // The search goes on into Pics despite the case, finds no moon.png there and reports the
        // missing file, not the case.
        row("other case, then missing", QStringLiteral("<IMG SRC=\"pics/moon.png\">"),
            {QStringLiteral("missing pics/moon.png")});
        row("a folder is there", QStringLiteral("<A HREF=\"sub/\">s</A>"), none);
        row("up and back", QStringLiteral("<A HREF=\"sub/../other.html\">o</A><A HREF=\"../up.html\">u</A>"), none);
        row("above the root stays at the root",
            QStringLiteral("<A HREF=\"") + QStringLiteral("../").repeated(40) +
                QStringLiteral("nothing-here.html\">x</A>"),
            {QStringLiteral("missing ") + QStringLiteral("../").repeated(40) + QStringLiteral("nothing-here.html")});
        row("%20", QStringLiteral("<A HREF=\"my%20page.html\">p</A>"), none);
        row("space written as it is", QStringLiteral("<A HREF=\"my page.html\">p</A>"), none);
        row("%23 is part of the name", QStringLiteral("<A HREF=\"a%23b.html\">p</A>"), none);
        // A bare # starts the fragment, so the file looked for is "a", although a#b.html exists;
        // the problem still covers the address as written.
        row("# cuts the name", QStringLiteral("<A HREF=\"a#b.html\">p</A>"), {QStringLiteral("missing a#b.html")});
        row("%25", QStringLiteral("<A HREF=\"100%25.html\">p</A>"), none);
        row("UTF-8 letters", QStringLiteral("<A HREF=\"caf\u00e9.html\">c</A><A HREF=\"caf%C3%A9.html\">c</A>"), none);
        row("a byte that is not UTF-8", QStringLiteral("<A HREF=\"raw%E9.html\">r</A>"), none);
        // %E9 is a single byte and finds the file in the row before. The letter becomes C3 A9 in
        // UTF-8, a different name that is not in the folder.
        row("the byte is not the letter", QStringLiteral("<A HREF=\"raw\u00e9.html\">r</A>"),
            {QStringLiteral("missing raw\u00e9.html")});
        row("query and fragment cut",
            QStringLiteral("<A HREF=\"other.html?x=1#part\">o</A><A HREF=\"sub/inner.html#z\">i</A>"), none);
        // References are resolved before the address is looked up: number 47 and hex 2F are
        // slashes, hex 2e is the dot.
        row("character references",
            QStringLiteral("<A HREF=\"other.html?a=1&amp;b=2\">o</A><IMG SRC=\"img&#47;garden.jpg\"><IMG "
                           "SRC=\"img&#x2F;garden&#x2e;jpg\">"),
            none);
        row("back slashes", QStringLiteral("<IMG SRC=\"img\\garden.jpg\">"), none);
        row("white space around", QStringLiteral("<IMG SRC=\"  img/garden.jpg \n\">"), none);
        row("fragment into the page",
            QStringLiteral(
                "<A NAME=\"top2\"></A><H2 ID=\"intro\">x</H2><A HREF=\"#intro\">i</A><A HREF=\"#top2\">t</A>"),
            none);
        // The target follows the link, so the IDs of the whole page must be known before a
        // fragment is judged.
        row("fragment defined later", QStringLiteral("<A HREF=\"#end\">e</A><P ID=end>"), none);
        // Case counts in fragments, so the ID Nowhere does not answer #nowhere.
        row("missing fragment", QStringLiteral("<A HREF=\"#nowhere\">n</A><P ID=\"Nowhere\">"),
            {QStringLiteral("fragment #nowhere")});
        row("#top and # need nothing", QStringLiteral("<A HREF=\"#top\">t</A><A HREF=\"#\">t</A>"), none);
        row("percent-encoded fragment", QStringLiteral("<A HREF=\"#caf%C3%A9\">c</A><P ID=\"caf\u00e9\">"), none);
        row("fragment to another page is not read", QStringLiteral("<A HREF=\"other.html#nowhere\">o</A>"), none);
        row("fragment to a missing page", QStringLiteral("<A HREF=\"gone.html#x\">o</A>"),
            {QStringLiteral("missing gone.html#x")});
        row("remote addresses",
            QStringLiteral("<A HREF=\"http://example.invalid/x.html\">a</A><A HREF=\"https://h/\">b</A>"
                           "<A HREF=\"mailto:me@example.invalid\">m</A><IMG SRC=\"//cdn/x.png\">"
                           "<A HREF=\"javascript:void(0)\">j</A><IMG SRC=\"data:image/png;base64,AA\">"),
            none);
        // A file: address is reported even if its target exists, as other.html does, and the
        // scheme is recognised in capitals too.
        row("file: address", QStringLiteral("<IMG SRC=\"file:///etc/hostname\"><A HREF=\"FILE:other.html\">o</A>"),
            {QStringLiteral("local file:///etc/hostname"), QStringLiteral("local FILE:other.html")});
        // An absolute path is looked up first: one that is found works on this computer and is
        // reported as local, one that is not, as in the next row, is missing.
        row("absolute path that is here",
            QStringLiteral("<IMG SRC=\"%1\">").arg(site(QStringLiteral("img/garden.jpg"))),
            {QStringLiteral("local ") + site(QStringLiteral("img/garden.jpg"))});
        row("absolute path that is nowhere", QStringLiteral("<IMG SRC=\"/no/such/picture.jpg\">"),
            {QStringLiteral("missing /no/such/picture.jpg")});
        row("every attribute that loads a file",
            QStringLiteral(
                "<BODY BACKGROUND=\"b1.png\"><LINK REL=stylesheet HREF=\"s1.css\"><SCRIPT SRC=\"j1.js\"></SCRIPT>"
                "<FORM ACTION=\"f1.cgi\"></FORM><TD BACKGROUND=\"img/garden.jpg\"><IFRAME SRC=\"i1.html\">"),
            {QStringLiteral("missing b1.png"), QStringLiteral("missing s1.css"), QStringLiteral("missing j1.js"),
             QStringLiteral("missing f1.cgi"), QStringLiteral("missing i1.html")});
        // url( is accepted in capitals, with either kind of quote or none and with blanks inside
        // the brackets, while one in a CSS comment does not count.
        row("url() in a style sheet",
            QStringLiteral("<STYLE>/* url(c0.png) */ body { background: url(style/bg.png) }\n"
                           "p { background: url( 'p1.png' ) } h1 { background: URL(\"h1.png\") }</STYLE>"),
            {QStringLiteral("missing p1.png"), QStringLiteral("missing h1.png")});
        row("url() in style=",
            QStringLiteral("<P STYLE=\"background: url('img/gone.png')\"><P style='x: url(style/bg.png)'>"),
            {QStringLiteral("missing img/gone.png")});
        // Tags inside a comment, a script or a text area are plain content, and a < followed by a
        // blank opens no tag, so the last SRC is text.
        row("not mark-up",
            QStringLiteral("<!-- <IMG SRC=\"c1.png\"> --><SCRIPT>var s = '<IMG SRC=\"s1.png\">';</SCRIPT>"
                           "<TEXTAREA><IMG SRC=\"t1.png\"></TEXTAREA>a < b SRC=\"x.png\""),
            none);
        // Neither x.png nor y.png exists, so this row fails if SRC= is picked out of a value or
        // off the end of a longer name.
        row("SRC of other attributes' names",
            QStringLiteral("<IMG ALT=\"SRC=x.png\" SRC=\"img/garden.jpg\" DATA-SRC=y.png>"), none);
        row("empty addresses", QStringLiteral("<A HREF=\"\">a</A><FORM ACTION=\"\"></FORM><A HREF=\"?q=1\">q</A>"),
            none);
        // The quote is not closed, so the value would run on to the end of the page; such a tag is
        // passed over.
        row("unfinished tag", QStringLiteral("<IMG SRC=\"img/nothing.jpg"), none);
    }

    void addresses()
    {
        QFETCH(QString, markup);
        QFETCH(QStringList, expected);
        const QString page = QStringLiteral("<HTML><BODY>\r\n") + markup + QStringLiteral("\r\n</BODY></HTML>\r\n");
        QCOMPARE(found(page, LinkCheck::check(page, m_page)), expected);
    }

    void base_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a folder below") << QStringLiteral("img/")
                                        << QStringList{QStringLiteral("missing ../other.htm")};
        QTest::newRow("a file's folder") << QStringLiteral("img/index.html")
                                         << QStringList{QStringLiteral("missing ../other.htm")};
        QTest::newRow("absolute file:") << NativePath::toUrl(site(QStringLiteral("img/"))).toString()
                                        << QStringList{QStringLiteral("local ") +
                                                           NativePath::toUrl(site(QStringLiteral("img/"))).toString(),
                                                       QStringLiteral("missing ../other.htm")};
        // Relative addresses lead to the server, and so does "#part".
        QTest::newRow("remote") << QStringLiteral("http://example.invalid/") << QStringList();
    }

    void base()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, expected);
        const QString page = QStringLiteral("<HTML><HEAD><BASE HREF=\"%1\"></HEAD><BODY><IMG SRC=\"garden.jpg\">"
                                            "<A HREF=\"../other.html\">o</A><A HREF=\"../other.htm\">o</A>"
                                            "<A HREF=\"#nowhere\">n</A></BODY></HTML>")
                                 .arg(base);
        QCOMPARE(found(page, LinkCheck::check(page, m_page)), expected);
    }

    void messages()
    {
        const QString page = QStringLiteral("<P>\r\n\t<IMG SRC=\"img/gone.jpg\"> <IMG SRC=\"img/GARDEN.jpg\">\r\n"
                                            "<IMG SRC=\"file:///x.png\"><A HREF=\"#n\">n</A>");
        const LinkCheck::Result result = LinkCheck::check(page, m_page);
        QCOMPARE(result.problems.size(), 4);
        QCOMPARE(result.problems[0].message, QStringLiteral("There is no file `img/gone.jpg` here: looked for ") +
                                                 site(QStringLiteral("img/gone.jpg")));
        QCOMPARE(result.problems[0].line, 2);
        // Columns count from 1 and a tab is one character: it takes column 1, the ten characters
        // up to and including the opening quote take 2 to 11, and the address starts at 12.
        QCOMPARE(result.problems[0].column, 12);
        QCOMPARE(result.problems[1].message,
                 QStringLiteral("`GARDEN.jpg` differs in case from the file `garden.jpg`: it works here and fails on "
                                "most web servers"));
        QCOMPARE(result.problems[2].line, 3);
        QCOMPARE(result.problems[2].message,
                 QStringLiteral(
                     "`file:///x.png` names a file on this computer: it will not work once the page is published"));
        QCOMPARE(result.problems[3].message, QStringLiteral("There is no ID or NAME `n` in this page"));
        // A name that is not UTF-8 is shown as file managers show it.
        const QString raw = QStringLiteral("<IMG SRC=\"raw%E9.htm\">");
        // value(0) gives a default problem when the list is empty, so a missing report fails the
        // comparison instead of reading past the end. The address is quoted as written; the path
        // shows U+FFFD for byte E9.
        QCOMPARE(LinkCheck::check(raw, m_page).problems.value(0).message,
                 QStringLiteral("There is no file `raw%E9.htm` here: looked for ") +
                     site(QStringLiteral("raw\ufffd.htm")));
    }

    void unsavedPage()
    {
        // Relative addresses wait for a folder; the rest is checked.
        const QString page = QStringLiteral("<IMG SRC=\"garden.jpg\"><IMG SRC=\"file:///x.png\"><A HREF=\"#n\">n</A>");
        // An empty path stands for a page without a file. garden.jpg cannot be looked up then, and
        // sets unsaved instead of being reported as missing.
        const LinkCheck::Result result = LinkCheck::check(page, QString());
        QVERIFY(result.unsaved);
        QCOMPARE(found(page, result),
                 (QStringList{QStringLiteral("local file:///x.png"), QStringLiteral("fragment #n")}));
        QVERIFY(result.folders.isEmpty());
        QVERIFY(!LinkCheck::check(QStringLiteral("<A HREF=\"http://x.invalid/\">x</A>"), QString()).unsaved);
        QVERIFY(!LinkCheck::check(page, m_page).unsaved);
    }

    void watchedFolders()
    {
        const QString page =
            QStringLiteral("<IMG SRC=\"img/garden.jpg\"><IMG SRC=\"img/x.jpg\"><IMG SRC=\"no/deep/x.jpg\">"
                           "<A HREF=\"sub/inner.html\">i</A><A HREF=\"http://x.invalid/a/\">r</A>");
        // img is used twice but listed once, in order of first use. The folder "no" does not
        // exist, so no/deep leads back to the page's own folder, and the remote address adds
        // nothing.
        const LinkCheck::Result result = LinkCheck::check(page, m_page);
        // A missing folder is watched through the nearest one that is there.
        QCOMPARE(result.folders, (QStringList{site(QStringLiteral("img")), m_site, site(QStringLiteral("sub"))}));
        QString many;
        for (int i = 0; i < 200; ++i)
            many += QStringLiteral("<IMG SRC=\"f%1/x.png\">").arg(i);
        // The 200 folders do not exist and all lead back to the site folder, which with img makes
        // two entries, so missing folders do not use up the limit.
        QCOMPARE(LinkCheck::check(QStringLiteral("<IMG SRC=\"img/a.png\">") + many, m_page).folders.size(), 2);
        QString folders;
        for (int i = 0; i < 200; ++i) {
            const QString folder = QStringLiteral("w%1").arg(i);
            // These folders exist, so each would be an entry of its own, and the list is cut at
            // kMaxWatchedFolders. They stay in the site until cleanupTestCase.
            QVERIFY(::mkdir(NativePath::toBytes(site(folder)).constData(), 0700) == 0);
            folders += QStringLiteral("<IMG SRC=\"%1/x.png\">").arg(folder);
        }
        QCOMPARE(LinkCheck::check(folders, m_page).folders.size(), LinkCheck::kMaxWatchedFolders);
    }

    void programsPagesAreClean()
    {
        WizardAnswers answered;
        answered.TxtName = QStringLiteral("Ann");
        answered.TxtEmail = QStringLiteral("ann@example.invalid");
        answered.TxtLink1 = QStringLiteral("http://example.invalid/");
        answered.TxtPic = QStringLiteral("https://example.invalid/me.jpg");
        for (const QString &page : {PageTemplates::StartupPage(), PageTemplates::NewPage(),
                                    PageGenerator::buildPage(WizardAnswers()), PageGenerator::buildPage(answered)}) {
            for (const QString &file : {QString(), m_page}) {
                const LinkCheck::Result result = LinkCheck::check(page, file);
                QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.value(0).message));
                // unsaved must be false without a file as well: a relative address waiting for a
                // folder would set it, so these pages may hold none.
                QVERIFY(!result.unsaved);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestLinkCheck)
#include "tst_linkcheck.moc"
