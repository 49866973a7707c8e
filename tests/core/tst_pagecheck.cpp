// The page check on its own: one known mistake per page, found with its kind
// and its range in the editor's units; the pages and pieces the program writes
// itself report nothing; the limits; and nothing printed.
#include "core/check/pagecheck.h"
#include "core/filepanel/filepanelpieces.h"
#include "core/page/pagetemplates.h"
#include "core/wizard/pagegenerator.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <unistd.h>

using Kind = PageProblem::Kind;

// Kind is a column of the table in oneMistake_data, and addColumn and QFETCH carry their values by
// meta-type.
Q_DECLARE_METATYPE(PageProblem::Kind)

namespace {

// The start-up page with `body` in place of its empty body lines.
QString pageWith(const QString &body)
{
    QString page = PageTemplates::StartupPage();
    const QString bodyTag = QStringLiteral("<BODY>\r\n");
    page.insert(page.indexOf(bodyTag) + bodyTag.size(), body + QStringLiteral("\r\n"));
    return page;
}

// Text for a failed check, one line per problem: line:column, the kind's number, the text covered
// and the message. The last two strings go in with a single arg call, so that a %5 within the
// page's own text is not taken for a placeholder.
QString describe(const QList<PageProblem> &problems, const QString &text)
{
    QStringList lines;
    for (const PageProblem &p : problems)
        lines << QStringLiteral("%1:%2 [%3] \"%4\" %5")
                     .arg(p.line)
                     .arg(p.column)
                     .arg(int(p.kind))
                     .arg(text.mid(p.start, p.length), p.message);
    return lines.join(QLatin1Char('\n'));
}

// Needs the variable that initTestCase checks; without it the path would start at the root folder.
QString goldenDir() { return qEnvironmentVariable("QUILLMERE_SOURCE_DIR") + QStringLiteral("/tests/wizard/golden"); }

} // namespace

// Feeds pages to PageCheck::check and compares the problems it returns. Most tests come in pairs,
// a _data slot that fills a table and a slot of the same name that Qt Test runs once per row.
// Pages with a mistake are mostly built by pageWith, so the rest of the page has to be free of
// problems for the counts to hold. The later tests cover size and depth limits, the stack a check
// needs, the wording of messages and silence on the output streams.
class TstPageCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other tests and skips them if it fails. Test mode moves the
    // standard paths away from the user's own settings and data.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(!qEnvironmentVariableIsEmpty("QUILLMERE_SOURCE_DIR"));
    }

    // Each body holds one mistake; `range` is the text the problem covers and
    // `occurrence` which of its occurrences in the page (from 0) it is.
    void oneMistake_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("occurrence");

        // An element left open is reported at its start tag, not at the end of the page where the
        // lack shows.
        QTest::newRow("table never closed")
            << u"<TABLE BORDER=\"1\"><TR><TD>cell"_qs << Kind::UnclosedElement << u"<TABLE BORDER=\"1\">"_qs << 0;
        QTest::newRow("bold never closed") << u"<B>bold text"_qs << Kind::UnclosedElement << u"<B>"_qs << 0;
        QTest::newRow("bold never closed, over paragraphs")
            << u"<B>bold<P>one</P><P>two</P>"_qs << Kind::UnclosedElement << u"<B>"_qs << 0;
        // A second link cannot sit inside the first, so its start tag is where the first should
        // have ended. The problem still covers the first link.
        QTest::newRow("link left open before the next link") << u"<A HREF=\"a.html\">one <A HREF=\"b.html\">two</A>"_qs
                                                             << Kind::UnclosedElement << u"<A HREF=\"a.html\">"_qs << 0;
        QTest::newRow("end tags out of order") << u"<B><I>both</B></I>"_qs << Kind::MisnestedElement << u"<I>"_qs << 0;
        QTest::newRow("end tag with nothing to close")
            << u"text</DIV>"_qs << Kind::MisnestedElement << u"</DIV>"_qs << 0;
        // Occurrence 1 is the second <B>, the one typed by mistake. The first must not be reported
        // as unclosed as well.
        QTest::newRow("start tag typed for the end tag")
            << u"<B>bold<B> plain"_qs << Kind::MisnestedElement << u"<B>"_qs << 1;
        QTest::newRow("form inside a form")
            << u"<FORM><FORM>x</FORM></FORM>"_qs << Kind::MisnestedElement << u"<FORM>"_qs << 1;
        QTest::newRow("unknown element") << u"<BLINKY>x</BLINKY>"_qs << Kind::UnknownElement << u"<BLINKY>"_qs << 0;
        QTest::newRow("unknown attribute")
            << u"<P FOO=\"1\">x</P>"_qs << Kind::UnknownAttribute << u"FOO=\"1\""_qs << 0;
        // An unquoted value ends at the space: HREF gets "my", and page.html is read as an
        // attribute of its own.
        QTest::newRow("unquoted value with a space in it")
            << u"<A HREF=my page.html>x</A>"_qs << Kind::UnknownAttribute << u"page.html"_qs << 0;
        // With only the opening quote missing, the range is the one attribute. In the next row the
        // closing quote is missing, the value runs on into ALT, and the range is the whole tag.
        QTest::newRow("value without its opening quote")
            << u"<A HREF=x.html\">link</A>"_qs << Kind::AttributeSyntax << u"HREF=x.html\""_qs << 0;
        QTest::newRow("value without its closing quote")
            << u"<IMG SRC=\"a.gif ALT=\"x\">\r\n<P>more</P>"_qs << Kind::AttributeSyntax
            << u"<IMG SRC=\"a.gif ALT=\"x\">"_qs << 0;
        QTest::newRow("a stray quote mark")
            << u"<P ALIGN=\"left\"\">x</P>"_qs << Kind::AttributeSyntax << u"<P ALIGN=\"left\"\">"_qs << 0;
        // The range stops where <B> begins, as there is no > to include.
        QTest::newRow("tag without its >")
            << u"<P CLASS=\"a\"<B>x</B></P>"_qs << Kind::AttributeSyntax << u"<P CLASS=\"a\""_qs << 0;
        QTest::newRow("attribute twice") << u"<P ALIGN=\"left\" ALIGN=\"right\">x</P>"_qs << Kind::RepeatedAttribute
                                         << u"ALIGN=\"right\""_qs << 0;
        QTest::newRow("ID used twice") << u"<P ID=\"top\">x</P>\r\n<P ID=\"top\">y</P>"_qs << Kind::DuplicateId
                                       << u"ID=\"top\""_qs << 1;
        QTest::newRow("anchor name used twice")
            << u"<A NAME=\"end\">x</A> <A NAME=\"end\">y</A>"_qs << Kind::DuplicateId << u"NAME=\"end\""_qs << 1;
        QTest::newRow("picture without ALT") << u"<IMG SRC=\"me.jpg\" WIDTH=\"20\">"_qs << Kind::MissingAlt
                                             << u"<IMG SRC=\"me.jpg\" WIDTH=\"20\">"_qs << 0;
        // Only the four opening characters are covered, not the rest of the page that the comment
        // swallows.
        QTest::newRow("comment never closed")
            << u"<P>x</P>\r\n<!-- a note"_qs << Kind::UnclosedComment << u"<!--"_qs << 0;
        // Positions are UTF-16 code units: the flower is two, the tab one.
        QTest::newRow("after tabs, accents and a character outside the BMP")
            << u"\t<P>caf\u00e9 \U0001F33B \u65e5\u672c\t<BLINKY>x</BLINKY></P>"_qs << Kind::UnknownElement
            << u"<BLINKY>"_qs << 0;
        QTest::newRow("after LF and CR line breaks")
            << u"<P>one\ntwo\rthree\r\n\n\r<BLINKY>x</BLINKY></P>"_qs << Kind::UnknownElement << u"<BLINKY>"_qs << 0;
        // Eleven characters stand before the tag, and NUL, U+0001 and the form feed take no
        // column. Eight are left, so the column is 9, while the offset still counts all eleven.
        QTest::newRow("after a NUL and other control characters")
            << QStringLiteral("<P>a") + QChar(0) + QStringLiteral("b\u0001\u007f\u0085\u000c <BLINKY>x</BLINKY></P>")
            << Kind::UnknownElement << u"<BLINKY>"_qs << 0;
    }

    void oneMistake()
    {
        QFETCH(QString, body);
        QFETCH(Kind, kind);
        QFETCH(QString, range);
        QFETCH(int, occurrence);
        const QString page = pageWith(body);
        // Starting from -1 makes the first search begin at 0. Each further round begins one past
        // the last match, so occurrence 1 takes two rounds.
        qsizetype start = -1;
        for (int i = 0; i <= occurrence; ++i)
            start = page.indexOf(range, start + 1);
        QVERIFY(start >= 0);

        const PageCheck::Result result = PageCheck::check(page);
        QCOMPARE(result.status, PageCheck::Status::Checked);
        // Exactly one problem: the mistake must not set off others further on, and the start-up
        // page around it must add none.
        QVERIFY2(result.problems.size() == 1, qPrintable(describe(result.problems, page)));
        const PageProblem &problem = result.problems.first();
        QVERIFY2(problem.kind == kind, qPrintable(describe(result.problems, page)));
        QCOMPARE(page.mid(problem.start, problem.length), range);
        // Equal text is not enough where the range occurs twice, as with the second <B>, so the
        // offset is compared too.
        QCOMPARE(problem.start, start);
        QVERIFY(!problem.message.isEmpty());
        // Line and column name the same place, 1-based; a column counts characters.
        const QString before = page.left(problem.start);
        // On the first line both searches give -1, and adding 1 makes the line start at 0. After a
        // CRLF the LF is the later of the two and wins.
        const qsizetype lineStart = std::max(before.lastIndexOf(u'\n'), before.lastIndexOf(u'\r')) + 1;
        // A CRLF is in both counts and must be taken off once: "a\r\nb" gives 1 + 1 - 1, one
        // break.
        const int lines = int(before.count(u'\n') + before.count(u'\r') - before.count(QStringLiteral("\r\n")));
        QCOMPARE(problem.line, lines + 1);
        // Control characters but the tab take no column.
        int columns = 0;
        // Going through UCS-4 makes a surrogate pair one column. In the row with the flower, 15
        // UTF-16 units before the tag are 14 characters, so the column is 15. DEL and U+0085 lie
        // above 0x20 and do count here.
        for (const char32_t c : page.mid(lineStart, problem.start - lineStart).toUcs4())
            columns += c >= 0x20 || c == u'\t' ? 1 : 0;
        QCOMPARE(problem.column, columns + 1);
    }

    void byteOrderMark()
    {
        const QString page = u"\uFEFF<HTML><BODY><BLINKY>x</BLINKY></BODY></HTML>"_qs;
        const PageCheck::Result result = PageCheck::check(page);
        QCOMPARE(result.problems.size(), 1);
        QCOMPARE(result.problems[0].start, page.indexOf(u"<BLINKY>"_qs));
        // The mark counts in the offset but not in the column. It and the two six-character tags
        // put <BLINKY> at offset 13; without the mark, 12 characters stand before it, which makes
        // column 13.
        QCOMPARE(result.problems[0].column, 13);
    }

    void severalMistakesInTextOrder()
    {
        const QString page =
            pageWith(u"<P FOO=\"1\">a</P>\r\n<BLINKY>b</BLINKY>\r\n<IMG SRC=\"x.gif\" BORDER=\"0\">"_qs);
        // Three different kinds, so a list grouped by kind instead of by position would show up
        // here.
        const PageCheck::Result result = PageCheck::check(page);
        QCOMPARE(result.problems.size(), 3);
        QCOMPARE(result.problems[0].kind, Kind::UnknownAttribute);
        QCOMPARE(result.problems[1].kind, Kind::UnknownElement);
        QCOMPARE(result.problems[2].kind, Kind::MissingAlt);
        QVERIFY(result.problems[0].start < result.problems[1].start);
        QVERIFY(result.problems[1].start < result.problems[2].start);
        // Messages name elements in lower case, however the page spells them.
        QCOMPARE(result.problems[1].message, QStringLiteral("<blinky> is not an HTML element"));
    }

    // What the program writes itself must never be underlined, nor the older
    // and the newer HTML that people write by hand.
    void cleanPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("start page") << PageTemplates::StartupPage();
        QTest::newRow("new page") << PageTemplates::NewPage();
        const QStringList golden = QDir(goldenDir()).entryList({QStringLiteral("*.html")}, QDir::Files);
        // Without a lower bound, a wrong folder or a renamed extension would leave no wizard rows,
        // and the test would pass having checked none of them.
        QVERIFY(golden.size() >= 10);
        for (const QString &name : golden) {
            QFile file(goldenDir() + u'/' + name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QTest::newRow(qPrintable(u"wizard: "_qs + name)) << QString::fromUtf8(file.readAll());
        }
        // Fills in the answers so that the optional parts of the page are written. Spaces, an
        // ampersand and a letter outside ASCII are there because the generator has to quote or
        // escape them properly for the page to stay free of problems.
        WizardAnswers everything;
        everything.CboBkColour = QStringLiteral("Black");
        everything.CboLinkColour = QStringLiteral("Yellow");
        everything.TxtBkImg = QStringLiteral("my paper.gif");
        everything.TxtName = QStringLiteral("Zo\u00eb");
        everything.TxtPic = QStringLiteral("pictures/me & you.jpg");
        everything.TxtAge = QStringLiteral("41");
        everything.TxtCity = QStringLiteral("York");
        everything.TxtPro = QStringLiteral("Yorkshire");
        everything.TxtCountry = QStringLiteral("England");
        everything.TxtHobbies = QStringLiteral("knitting");
        everything.TxtLink1 = QStringLiteral("a.html");
        everything.TxtLink2 = QStringLiteral("http://example.org/b c.html");
        everything.TxtLink3 = QStringLiteral("c.html");
        everything.TxtLink4 = QStringLiteral("d.html");
        everything.TxtEmail = QStringLiteral("zoe@example.org");
        QTest::newRow("wizard: every part") << PageGenerator::buildPage(everything);
        // Names that are awkward in an attribute: a space, quote marks, angle brackets and a
        // character outside the BMP. Each is used for a picture, which would be reported if it
        // lacked an ALT, and for a link, where the name is also the visible text.
        const QStringList names = {u"me.jpg"_qs, u"my picture.jpg"_qs, u"a \"quoted\" <name>.gif"_qs,
                                   u"caf\u00e9 \U0001F33B.gif"_qs};
        for (const QString &name : names) {
            QTest::newRow(qPrintable(u"file panel picture: "_qs + name)) << pageWith(FilePanelPieces::imagePiece(name));
            QTest::newRow(qPrintable(u"file panel link: "_qs + name))
                << pageWith(FilePanelPieces::linkPiece(name, name));
        }
        // The older HTML this program and its users write: presentational, not wrong.
        QTest::newRow("older presentational mark-up")
            << (u"<HTML><HEAD><TITLE>t</TITLE></HEAD>\r\n"_qs +
                u"<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"black\" LINK=\"blue\" VLINK=\"purple\" ALINK=\"red\" "
                "BACKGROUND=\"paper.gif\" LEFTMARGIN=\"0\" TOPMARGIN=\"0\">\r\n"
                "<CENTER><FONT FACE=\"Arial\" SIZE=\"+1\" COLOR=\"red\">Welcome</FONT></CENTER>\r\n"
                "<TABLE BORDER=\"1\" ALIGN=\"center\" BGCOLOR=\"silver\" WIDTH=\"80%\" CELLPADDING=\"2\" "
                "CELLSPACING=0 BORDERCOLOR=\"navy\">\r\n<TR><TD ALIGN=\"left\" VALIGN=\"top\" NOWRAP "
                "BACKGROUND=\"c.gif\">cell</TD></TR></TABLE>\r\n"
                "<P ALIGN=\"center\"><IMG SRC=\"a.gif\" ALT=\"\" ALIGN=\"left\" BORDER=\"0\" HSPACE=\"4\"></P>\r\n"
                "<HR NOSHADE SIZE=\"2\" WIDTH=\"50%\"><BR CLEAR=\"all\"><BASEFONT SIZE=3>\r\n"
                "<STRIKE>old</STRIKE> <U>under</U> <TT>type</TT> <BIG>big</BIG> <MARQUEE>news</MARQUEE> "
                "<BLINK>new</BLINK> <NOBR>no break</NOBR> <A HREF=\"a.html\" TARGET=\"_blank\">a</A>\r\n"
                "<P>Fish &amp; chips & peas, <A HREF=\"my page.html\">spaces</A>, an empty <P></P>"
                "<LI>a stray item\r\n<P data-note=\"x\" aria-label=\"y\" onclick=\"go()\">own attributes</P>\r\n</BODY></HTML>\r\n"_qs);
        // End tags that HTML lets people leave out (TD, TR, LI, OPTION) and unquoted values such
        // as 100% must pass. The <B> inside the TEXTAREA is plain text, so its lack of an end tag
        // is no mistake.
        QTest::newRow("a FONT round the whole page, a B round paragraphs")
            << (u"<HTML><BODY><FONT FACE=Arial SIZE=2>\r\n<H1 ALIGN=CENTER>Mine</H1><B><P>bold</P><P>too</P></B>\r\n"
                "<TABLE WIDTH=100% BORDER=0><TR><TD WIDTH=50%>a<TD>b\r\n<TR><TD COLSPAN=2>c\r\n</TABLE>\r\n"
                "<UL><LI>one<LI>two</UL><I>a<DIV>b</DIV>c</I><A HREF=page2.htm>Next</A><A NAME=bottom></A>\r\n"
                "<EMBED SRC=\"music.mid\" AUTOSTART=true LOOP=true HIDDEN=true><BGSOUND SRC=\"music.mid\">\r\n"
                "<MAP NAME=\"m\"><AREA SHAPE=rect COORDS=\"0,0,10,10\" HREF=\"a.htm\" ALT=\"a\"></MAP>\r\n"
                "<FORM ACTION=\"x\" METHOD=post><INPUT TYPE=text NAME=q SIZE=20><SELECT NAME=s><OPTION>a"
                "<OPTION SELECTED>b</SELECT><TEXTAREA ROWS=3 COLS=20 WRAP=virtual><B>typed</TEXTAREA></FORM>\r\n"
                "</FONT></BODY></HTML>\r\n"_qs);
        // The </div> and the a < b in the script are script text, not mark-up. An element with a
        // hyphen in its name, my-widget, is a custom element and passes, where BLINKY would be
        // reported as unknown.
        QTest::newRow("HTML5")
            << (u"<!DOCTYPE html>\r\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>New</title>\r\n"
                "<style>p > a { color: red; }</style><script>if (a < b) document.write(\"</div>\");</script>"
                "</head>\r\n<body><header><nav><ul><li><a href=\"/\">Home</a></li></ul></nav></header><main>\r\n"
                "<section id=\"s1\"><h1>Title</h1><p>Text<br/><img src=\"a.png\" alt=\"a\" /> &copy; &#x2014;</p>\r\n"
                "<a href=\"x\"><div>block in a link</div></a><figure><img src=\"b.png\" alt=\"\"><figcaption>c"
                "</figcaption></figure>\r\n<video controls src=\"v.mp4\"></video><input type=\"email\" required>"
                "<svg width=\"10\" height=\"10\"><circle cx=\"5\" cy=\"5\" r=\"4\"/></svg>\r\n"
                "<details><summary>s</summary>d</details><my-widget>custom</my-widget><p>open<p>paragraphs\r\n"
                "</section></main></body></html>\r\n"_qs);
    }

    void cleanPages()
    {
        QFETCH(QString, page);
        const PageCheck::Result result = PageCheck::check(page);
        // An empty list means something only if the page was really checked, so the status comes
        // first.
        QCOMPARE(result.status, PageCheck::Status::Checked);
        QVERIFY2(result.problems.isEmpty(), qPrintable(describe(result.problems, page)));
    }

    // A title is text: tags typed into the wizard's name stay there.
    void titleIsText()
    {
        // The unknown element in the body shows that checking goes on after the title, and that
        // the tags in the title do not shift the offsets behind it.
        const QString page = u"<HTML><HEAD><TITLE><B>Ann</B>'s page</TITLE></HEAD>\r\n<BODY><BLINKY>x</BLINKY>"
                             "</BODY></HTML>\r\n"_qs;
        const PageCheck::Result result = PageCheck::check(page);
        QCOMPARE(result.problems.size(), 1);
        QCOMPARE(result.problems[0].kind, Kind::UnknownElement);
        QCOMPARE(page.mid(result.problems[0].start, result.problems[0].length), QStringLiteral("<BLINKY>"));
    }

    void limits()
    {
        QString big = pageWith(u"<BLINKY>x</BLINKY>"_qs);
        // A space is one byte in UTF-8, so kMaxBytes of them on top of a page go over the limit
        // whatever the template's size.
        big.append(QString(PageCheck::kMaxBytes, u' '));
        QCOMPARE(PageCheck::check(big).status, PageCheck::Status::TooLarge);

        // Deep nesting would take Tidy long, and a stack of its own.
        QCOMPARE(PageCheck::check(pageWith(u"<DIV>"_qs.repeated(PageCheck::kMaxDepth + 10))).status,
                 PageCheck::Status::TooDeep);
        // What HTML closes by itself does not count as nesting: a long page of
        // unclosed paragraphs and items is checked.
        const PageCheck::Result sloppy =
            PageCheck::check(pageWith(u"<P>para <UL><LI>one<LI>two</UL>\r\n"_qs.repeated(PageCheck::kMaxDepth)));
        QCOMPARE(sloppy.status, PageCheck::Status::Checked);
        // The page is left out of the failure text, so the quoted ranges would be empty there.
        QVERIFY2(sloppy.problems.isEmpty(), qPrintable(describe(sloppy.problems, {})));
        // Ten levels under the limit leave room for the elements of the page around the DIVs. The
        // DIVs are never closed and are problems themselves, which is why only a list that isn't
        // empty is asked for, not a count.
        const PageCheck::Result deepButChecked =
            PageCheck::check(pageWith(u"<DIV>"_qs.repeated(PageCheck::kMaxDepth - 10) + u"<BLINKY>x</BLINKY>"_qs));
        QCOMPARE(deepButChecked.status, PageCheck::Status::Checked);
        QVERIFY(!deepButChecked.problems.isEmpty());
    }

    // The quick count can be fooled (an end tag that Tidy ignores, here 12000
    // elements deep); Tidy then recurses deeper, within the stack per byte of
    // page that the header allows for (here with less than the fixed part).
    void foolingTheCountNeedsOnlyTheStatedStack()
    {
        // Each repeat is 23 bytes, so the body comes to 92,000 bytes. Every </B> arrives inside a
        // table cell that was opened after its <B>.
        const QString page = pageWith(u"<B><TABLE><TR><TD>x</B>"_qs.repeated(4000));
        const qsizetype bytes = page.toUtf8().size();
        PageCheck::Result result;
        // The lambda holds references to page and result, so both must outlive the thread. The
        // result is read only after wait has returned, and so needs no lock.
        QThread *thread = QThread::create([&] { result = PageCheck::check(page); });
        // Must come before start, as a running thread keeps its stack. The size is the header's
        // sum for a page of this length: kStackBytes without its fixed 8 MiB, shared out over
        // kMaxBytes, times the page's bytes. Only 256 KiB is added back, so a check that needs
        // more per byte than stated overruns the stack here.
        thread->setStackSize(
            uint((PageCheck::kStackBytes - 8 * 1024 * 1024) / PageCheck::kMaxBytes * bytes + 256 * 1024));
        thread->start();
        QVERIFY(thread->wait(QDeadlineTimer(240'000)));
        delete thread;
        QCOMPARE(result.status, PageCheck::Status::Checked);
        QVERIFY(!result.problems.isEmpty());
    }

    // Shapes that send Tidy round without end are kept from it: every seed
    // of the fuzzer, the faults it found among them, checks in this process,
    // on the stack the helper gives a check.
    void fuzzerSeedsCheck()
    {
        const QDir seeds(qEnvironmentVariable("QUILLMERE_SOURCE_DIR") + u"/tests/fuzz/seeds-pagecheck"_qs);
        const QStringList names = seeds.entryList(QDir::Files);
        // Guards against a missing or empty seed folder, with which the loop would check nothing
        // and still pass.
        QVERIFY(names.size() >= 8);
        for (const QString &name : names) {
            QFile file(seeds.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Seeds may hold any bytes. The round trip turns invalid UTF-8 into U+FFFD, so the
            // check gets well-formed text.
            const QByteArray page = QString::fromUtf8(file.readAll()).toUtf8();
            PageCheck::Result result;
            std::unique_ptr<QThread> thread(QThread::create([&] { result = PageCheck::check(page); }));
            thread->setStackSize(uint(PageCheck::kStackBytes));
            thread->start();
            // Twenty seconds stand for "without end". The message is the seed's file name, as the
            // loop has no data rows to tell the seeds apart.
            QVERIFY2(thread->wait(QDeadlineTimer(20'000)), qPrintable(name));
            QVERIFY2(result.status == PageCheck::Status::Checked, qPrintable(name));
        }
    }

    // A DOCTYPE past the start is ignored, as browsers do; an end tag </TABLE>
    // with no table open is reported where it stands, as Tidy would, though
    // Tidy never sees it (its line and column past a byte-order mark and
    // control characters, which take none).
    void keptFromTidy_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        // An empty range says there is no stray end tag to locate, so the two zeros after it are
        // not compared.
        QTest::newRow("DOCTYPE in a button")
            << pageWith(u"<BUTTON><!DOCTYPE html PUBLIC \"x\">x</BUTTON>"_qs) << QStringList() << QString() << 0 << 0;
        QTest::newRow("second DOCTYPE")
            << u"<!DOCTYPE html>\r\n<!DOCTYPE html><HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>x</BODY></HTML>"_qs
            << QStringList() << QString() << 0 << 0;
        QTest::newRow("table end with no table")
            << u"\uFEFF<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY>\r\n<P>caf\u00e9\u0001</P></TABLE>\r\n</BODY></HTML>"_qs
            << QStringList{u"</table> is not expected here"_qs} << u"</TABLE>"_qs << 2 << 12;
        QTest::newRow("row and list, then a table end")
            << pageWith(u"<TR><DL></TABLE>"_qs)
            << QStringList{u"<dl> isn't allowed in <tr> elements"_qs, u"</table> is not expected here"_qs,
                           u"</body> isn't allowed in <dl> elements"_qs}
            << u"</TABLE>"_qs << 7 << 9;
    }
    void keptFromTidy()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, messages);
        QFETCH(QString, range);
        QFETCH(int, line);
        QFETCH(int, column);
        const PageCheck::Result result = PageCheck::check(page);
        QCOMPARE(result.status, PageCheck::Status::Checked);
        QStringList found;
        for (const PageProblem &problem : result.problems)
            found << problem.message;
        // Compares number, wording and order at once. The lookup below depends on it: an index
        // found in messages is used on result.problems.
        QVERIFY2(found == messages, qPrintable(found.join(u'\n')));
        if (range.isEmpty())
            return;
        const PageProblem &stray = result.problems[messages.indexOf(u"</table> is not expected here"_qs)];
        QCOMPARE(page.mid(stray.start, stray.length), range);
        QCOMPARE(stray.kind, Kind::MisnestedElement);
        QCOMPARE(stray.line, line);
        QCOMPARE(stray.column, column);
    }

    // A message about an element names it; one about an element left open
    // says where it was opened.
    void messagesNameTheElement_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown attribute") << u"<P FOO=\"1\">x</P>"_qs << u"<p> has no attribute \"foo\""_qs;
        // The name is quoted as typed, in lower case but with &amp; left undecoded.
        QTest::newRow("attribute name not valid")
            << u"<P ONCLICK&amp;=\"1\">x</P>"_qs << u"<p> has no attribute \"onclick&amp;\""_qs;
        QTest::newRow("value without its opening quote")
            << u"<A HREF=x.html\">link</A>"_qs << u"the value of \"href\" in <a> has no opening quote mark"_qs;
        QTest::newRow("ID used twice") << u"<P ID=\"top\">x</P>\r\n<DIV ID=\"top\">y</DIV>"_qs
                                       << u"\"top\" on <div> is already the ID or name of an element above"_qs;
        QTest::newRow("end tag missing") << u"\r\n\r\n<TABLE><TR><TD>x"_qs
                                         << u"<table> opened on line 9 is not closed: </table> is missing"_qs;
        QTest::newRow("end tag missing before another")
            << u"<B>bold\r\n<P>x</P>"_qs << u"<b> opened on line 7 is not closed before <p>: </b> is missing"_qs;
    }
    void messagesNameTheElement()
    {
        QFETCH(QString, body);
        QFETCH(QString, message);
        const PageCheck::Result result = PageCheck::check(pageWith(body));
        QStringList found;
        for (const PageProblem &problem : result.problems)
            found << problem.message;
        // Looks for the one message and lets others stand beside it, as the count of problems is
        // the business of oneMistake.
        QVERIFY2(found.contains(message), qPrintable(found.join(u'\n')));
    }

    void tooManyProblemsAreCut()
    {
        // One problem per line and 50 more than the limit, so the list has to be cut.
        const PageCheck::Result result =
            PageCheck::check(pageWith(u"<P FOO=\"1\">x</P>\r\n"_qs.repeated(PageCheck::kMaxProblems + 50)));
        QCOMPARE(result.problems.size(), PageCheck::kMaxProblems);
        // The cut list must still run in text order.
        QVERIFY(result.problems.first().start < result.problems.last().start);
    }

    // Tidy prints nothing of its own, on either stream.
    void silent()
    {
        QTemporaryFile capture;
        QVERIFY(capture.open());
        // Text already waiting in the buffers belongs to the real streams. Flushed later, it would
        // end up in the capture file and look like Tidy's.
        std::fflush(stdout);
        std::fflush(stderr);
        // Duplicates of the real streams, kept because dup2 closes descriptors 1 and 2 when it
        // points them at the file.
        const int savedOut = dup(1);
        const int savedErr = dup(2);
        dup2(capture.handle(), 1);
        dup2(capture.handle(), 2);
        // Several mistakes at once, to give Tidy plenty to report.
        const PageCheck::Result result =
            PageCheck::check(pageWith(u"<B><I>x</B></I><BLINKY><!-- <TABLE><IMG SRC=\"a\" WIDTH=1>"_qs));
        // Must come before the streams are put back: output still in the buffers would otherwise
        // go to the real streams and be missed by the test.
        std::fflush(stdout);
        std::fflush(stderr);
        // Put back ahead of the checks below, since a failing check returns at once and its
        // message needs the real output.
        dup2(savedOut, 1);
        dup2(savedErr, 2);
        ::close(savedOut);
        ::close(savedErr);
        // An empty capture proves something only if there were problems that could have been
        // printed.
        QVERIFY(!result.problems.isEmpty());
        // A second handle on the same file, which reads from the beginning whatever position the
        // capturing one has reached.
        QFile written(capture.fileName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray());
    }
};

// The check works on text alone, so an application object without a window system is enough.
QTEST_GUILESS_MAIN(TstPageCheck)
#include "tst_pagecheck.moc"
