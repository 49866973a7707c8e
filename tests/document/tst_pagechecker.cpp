// The page check on the real editor: underlines, margin markers and tool
// tips where the problems are, nothing written into the text, stale results
// dropped, the F8 walk, and the note for pages too large to check.
#include "core/filepanel/filepanelpieces.h"
#include "core/page/pagetemplates.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "document/linenumbermargin.h"
#include "document/markupcommands.h"
#include "document/pagechecker.h"
#include "support/filebytes.h"
#include "support/pagecheckfixture.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

#include <csignal>

Q_DECLARE_METATYPE(PageCheckProcess::Failure)

namespace {

// What a tool tip's label shows of its text: rich text where Qt takes it for
// that (as the label does), read back as the words the user sees.
QString shownText(const QString &toolTip)
{
    if (!Qt::mightBeRichText(toolTip))
        return toolTip;
    QTextDocument document;
    document.setHtml(toolTip);
    // Less the word joiners, which keep an end tag's "</" and name on one line and show nothing.
    return document.toPlainText().remove(QChar(0x2060));
}

} // namespace

class TstPageChecker : public QObject, private PageCheckFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    // A stand-in for the helper program: a script that does `body`.
    QString standInHelper(const QString &name, const QByteArray &body)
    {
        const QString path = m_scripts.filePath(name);
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\n" + body + "\n") < 0)
            return {};
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // The underline covers the problem's range exactly, the margin marks its
    // line and no other, and neither the text, nor its modified state, nor the
    // undo history know of it.
    void shownWhereTheProblemIs()
    {
        const QString page = pageWith(u"<P>caf\u00e9 \U0001F33B <BLINKY>x</BLINKY></P>"_qs);
        openAndWait(page);
        QCOMPARE(m_checker->status(), PageCheck::Status::Checked);
        QCOMPARE(m_checker->problems().size(), 1);
        const qsizetype start = page.indexOf(u"<BLINKY>"_qs);
        QVERIFY(!underlined(start - 1));
        QVERIFY(underlined(start));
        QVERIFY(underlined(start + 7));
        QVERIFY(!underlined(start + 8));
        const long line = send(B::SCI_LINEFROMPOSITION, long(m_document->bytePosition(start)));
        QVERIFY(marked(line));
        QVERIFY(!marked(line - 1));
        QVERIFY(!marked(line + 1));
        QCOMPARE(m_document->GetDocumentText(), page);
        QVERIFY(!m_document->isModified());
        QVERIFY(!send(B::SCI_CANUNDO));
        QVERIFY(m_document->Text1()->marginWidth(PageChecker::kMarkerMargin) > 0);
        QCOMPARE(m_document->Text1()->marginWidth(PageChecker::kNoteMargin), 0);
    }

    // A typed mistake is found after the pause, and one undo takes the typing
    // back: the check added no step of its own.
    void typedMistakeAndUndo()
    {
        const QString page = PageTemplates::StartupPage();
        openAndWait(page);
        QVERIFY(m_checker->problems().isEmpty());
        m_document->SetSelectionStart(page.indexOf(u"</BODY>"_qs));
        QSignalSpy checked(m_checker.get(), &PageChecker::checked);
        m_document->Text1()->setFocus();
        QTest::keyClicks(m_document->Text1(), QStringLiteral("<FONTT>"));
        QVERIFY(checked.wait(5000));
        QCOMPARE(m_checker->problems().size(), 1);
        QCOMPARE(m_checker->problems()[0].kind, PageProblem::Kind::UnknownElement);
        QVERIFY(m_document->isModified());
        while (send(B::SCI_CANUNDO))
            m_document->Text1()->undo();
        QCOMPARE(m_document->GetDocumentText(), page);
        QVERIFY(!m_document->isModified());
    }

    // Whatever the commands put into the program's own page is never underlined.
    void insertedPiecesStayClean()
    {
        openAndWait(PageTemplates::StartupPage());
        const qsizetype body = PageTemplates::StartupPage().indexOf(u"<BODY>\r\n"_qs) + 8;
        m_document->SetSelectionStart(body);
        MarkupCommands::InsertBold(*m_document);
        MarkupCommands::InsertItalics(*m_document);
        MarkupCommands::InsertCentre(*m_document);
        m_document->ReplaceSelection(FilePanelPieces::pieceFor(1, QStringLiteral("/home/u"), "my picture.jpg", {}));
        m_document->ReplaceSelection(FilePanelPieces::pieceFor(2, QStringLiteral("/home/u"), "caf\xc3\xa9.html", {}));
        m_document->ReplaceSelection(
            FilePanelPieces::pieceFor(3, QStringLiteral("/home/u"), "a \"b\" <c>\x01.txt", {}));
        QSignalSpy checked(m_checker.get(), &PageChecker::checked);
        QVERIFY(checked.wait(5000));
        QVERIFY2(m_checker->problems().isEmpty(), qPrintable(m_checker->problems().value(0).message));
        for (qsizetype i = 0; i < m_document->textLength(); ++i)
            QVERIFY(!underlined(i));
    }

    // An edit made while a check runs: its result is for a page that no
    // longer exists, so it is never shown, and the check of the new text follows.
    void editDuringACheck()
    {
        openAndWait(pageWith(u"<BLINKY>old</BLINKY>"_qs));
        QCOMPARE(m_checker->problems().size(), 1);
        QStringList shown;
        connect(m_checker.get(), &PageChecker::checked, this, [this, &shown] {
            shown << (m_checker->problems().isEmpty() ? QString() : m_checker->problems()[0].message);
        });
        // A mistake of its own for the copy being checked, then an edit before
        // its result can arrive (it comes through the event loop).
        m_document->SetSelectionStart(m_document->GetDocumentText().indexOf(u"<BLINKY>"_qs));
        m_document->ReplaceSelection(QStringLiteral("<P FOO=\"1\">x</P>"));
        m_checker->checkNow();
        QVERIFY(m_checker->isChecking());
        m_document->SetDocumentText(pageWith(u"<TABLE BORDER=\"1\"><TR><TD>x"_qs));
        QSignalSpy checked(m_checker.get(), &PageChecker::checked);
        QVERIFY(checked.wait(5000));
        const QString text = m_document->GetDocumentText();
        const qsizetype line = text.left(text.indexOf(u"<TABLE"_qs)).count(u'\n') + 1;
        QCOMPARE(shown,
                 QStringList{QStringLiteral("<table> opened on line %1 is not closed: </table> is missing").arg(line)});
        QVERIFY(!m_checker->isChecking());
        QCOMPARE(m_checker->problems()[0].kind, PageProblem::Kind::UnclosedElement);
    }

    // F8 and Shift+F8 go from one problem to the next and round, from where
    // the underlines are now: text typed above them moves them along.
    void walkThroughProblems()
    {
        const QString body = u"<P FOO=\"1\">a</P>\r\n<BLINKY>b</BLINKY>\r\n<IMG SRC=\"x.gif\" BORDER=\"0\">"_qs;
        openAndWait(pageWith(body));
        QCOMPARE(m_checker->problems().size(), 3);
        m_document->SetSelectionStart(0);
        const QString typed = QStringLiteral("<!-- \U0001F33B -->\r\n");
        m_document->ReplaceSelection(typed); // no pause: the next check has not come yet
        const QString text = m_document->GetDocumentText();
        const QList<qsizetype> starts{text.indexOf(u"FOO=\"1\""_qs), text.indexOf(u"<BLINKY>"_qs),
                                      text.indexOf(u"<IMG"_qs)};
        m_document->SetSelectionStart(0);
        for (const qsizetype expected : {starts[0], starts[1], starts[2], starts[0]}) {
            m_checker->NextProblem();
            QCOMPARE(m_document->selectionStart(), expected);
            QCOMPARE(m_document->selectionLength(), 0);
        }
        for (const qsizetype expected : {starts[2], starts[1], starts[0], starts[2]}) {
            m_checker->PreviousProblem();
            QCOMPARE(m_document->selectionStart(), expected);
        }
        // From inside a problem, the next one and the start of this one.
        m_document->SetSelectionStart(starts[1] + 3);
        m_checker->NextProblem();
        QCOMPARE(m_document->selectionStart(), starts[2]);
        m_document->SetSelectionStart(starts[1] + 3);
        m_checker->PreviousProblem();
        QCOMPARE(m_document->selectionStart(), starts[1]);
        QVERIFY(m_document->Text1()->hasFocus());
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(shownText(QToolTip::text()), QStringLiteral("<blinky> is not an HTML element"));
    }

    // A one-line page held in display lines: each problem far along the line
    // is told at the page's own line and column, F8 goes to it, and its marker
    // stands beside it, on a display line numbered as the page's line.
    void problemsFarAlongALongLine()
    {
        QString filler;
        while (filler.size() < 30000)
            filler += u"<P>caf\u00e9 \U0001F33B</P>"_qs;
        const QString line = filler + u"<BLINKY>x</BLINKY>"_qs + filler + u"<TABLE><TR><TD>x"_qs;
        const QString page = pageWith(line);
        openAndWait(page);
        QVERIFY(m_document->displayBreakCount() > 10);
        const int pageLine = int(page.left(page.indexOf(line)).count(QStringLiteral("\r\n"))) + 1;
        const QString blinkyMessage = QStringLiteral("<blinky> is not an HTML element");
        const QString tableMessage =
            QStringLiteral("<table> opened on line %1 is not closed: </table> is missing").arg(pageLine);
        const qsizetype lineStart = page.indexOf(line);
        struct Expected
        {
            QString message;
            qsizetype start;
        };
        const Expected expected[] = {{blinkyMessage, page.indexOf(u"<BLINKY>"_qs)},
                                     {tableMessage, page.indexOf(u"<TABLE>"_qs)}};
        QCOMPARE(m_checker->problems().size(), 2);
        const auto *margin = m_document->Text1()->findChild<LineNumberMargin *>();
        QVERIFY(margin);
        m_document->SetSelectionStart(0);
        for (int i = 0; i < 2; ++i) {
            const PageProblem &problem = m_checker->problems()[i];
            QCOMPARE(problem.message, expected[i].message);
            QCOMPARE(problem.start, expected[i].start);
            QCOMPARE(problem.line, pageLine);
            // Columns count characters: the flowers are one each.
            QCOMPARE(problem.column, int(page.mid(lineStart, problem.start - lineStart).toUcs4().size()) + 1);

            m_checker->NextProblem();
            QCOMPARE(m_document->selectionStart(), expected[i].start);
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(shownText(QToolTip::text()), expected[i].message);
            QToolTip::hideText();

            const long displayLine = send(B::SCI_LINEFROMPOSITION, long(m_document->bytePosition(problem.start)));
            QVERIFY(displayLine > pageLine);
            QVERIFY(marked(displayLine));
            QVERIFY(!marked(displayLine - 1));
            QCOMPARE(margin->label(displayLine), QString(QChar(LineNumberMargin::kContinuation)));
            QCOMPARE(margin->label(pageLine - 1), QString::number(pageLine));
            for (long between = pageLine; between < displayLine; ++between)
                QCOMPARE(margin->label(between), QString(QChar(LineNumberMargin::kContinuation)));
            const int y = int(send(B::SCI_POINTYFROMPOSITION, 0, send(B::SCI_POSITIONFROMLINE, displayLine))) +
                          int(send(B::SCI_TEXTHEIGHT, 0)) / 2;
            QsciScintilla *editor = m_document->Text1();
            QCOMPARE(m_checker->toolTipAt(editor->marginWidth(0) + 2, y), expected[i].message);
        }
    }

    void walkWithoutProblems()
    {
        openAndWait(PageTemplates::StartupPage());
        m_document->SetSelectionStart(30);
        m_checker->NextProblem();
        QCOMPARE(m_document->selectionStart(), 30);
        m_checker->PreviousProblem();
        QCOMPARE(m_document->selectionStart(), 30);
    }

    // The message over the underline and over its line's marker; nothing elsewhere.
    void toolTips()
    {
        const QString page = pageWith(u"<P>one</P>\r\n<P FOO=\"1\">two</P>"_qs);
        openAndWait(page);
        QsciScintilla *editor = m_document->Text1();
        const long at = long(m_document->bytePosition(page.indexOf(u"FOO"_qs) + 1));
        const int x = int(send(B::SCI_POINTXFROMPOSITION, 0, at)) + 2;
        const int y = int(send(B::SCI_POINTYFROMPOSITION, 0, at)) + int(send(B::SCI_TEXTHEIGHT, 0)) / 2;
        const QString message = QStringLiteral("<p> has no attribute \"foo\"");
        QCOMPARE(m_checker->toolTipAt(x, y), message);
        QCOMPARE(m_checker->toolTipAt(editor->marginWidth(0) + 2, y), message);
        const int lineAbove = y - int(send(B::SCI_TEXTHEIGHT, 0));
        QCOMPARE(m_checker->toolTipAt(x, lineAbove), QString());
        QCOMPARE(m_checker->toolTipAt(editor->marginWidth(0) + 2, lineAbove), QString());

        // The pointer resting there shows it.
        QTest::mouseMove(editor->viewport(), QPoint(x, y));
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible() && shownText(QToolTip::text()) == message, 5000);
    }

    // Too large to check: nothing underlined, and a note in the margin, once;
    // back under the limit, the note goes and the check comes back.
    void tooLargeToCheck()
    {
        QString page = pageWith(u"<BLINKY>x</BLINKY>"_qs);
        const QString filler = QStringLiteral("<P>%1</P>\r\n").arg(QString(70, u'x'));
        QString large = page;
        large.insert(large.indexOf(u"</BODY>"_qs), filler.repeated(PageCheck::kMaxBytes / filler.size() + 1));
        openAndWait(large);
        QCOMPARE(m_checker->status(), PageCheck::Status::TooLarge);
        QVERIFY(m_checker->problems().isEmpty());
        QVERIFY(!underlined(large.indexOf(u"<BLINKY>"_qs)));
        QsciScintilla *editor = m_document->Text1();
        const int noteWidth = editor->marginWidth(PageChecker::kNoteMargin);
        QVERIFY(noteWidth > 0);
        char note[64] = {};
        QVERIFY(send(B::SCI_MARGINGETTEXT, 0, long(reinterpret_cast<quintptr>(note))) > 0);
        QCOMPARE(QString::fromUtf8(note), PageChecker::notCheckedText());
        QCOMPARE(send(B::SCI_MARGINGETTEXT, 1, 0), 0);
        const int noteX = editor->marginWidth(0) + editor->marginWidth(PageChecker::kMarkerMargin) + 2;
        QCOMPARE(m_checker->toolTipAt(noteX, 2), PageChecker::tooLargeText());
        QVERIFY(!m_document->isModified());

        openAndWait(page);
        QCOMPARE(m_checker->status(), PageCheck::Status::Checked);
        QCOMPARE(m_checker->problems().size(), 1);
        QCOMPARE(editor->marginWidth(PageChecker::kNoteMargin), 0);
        QCOMPARE(send(B::SCI_MARGINGETTEXT, 0, 0), 0);

        // Nested too deeply: the same note, with its own reason.
        openAndWait(pageWith(u"<DIV>"_qs.repeated(PageCheck::kMaxDepth + 10)));
        QCOMPARE(m_checker->status(), PageCheck::Status::TooDeep);
        QVERIFY(editor->marginWidth(PageChecker::kNoteMargin) > 0);
        QCOMPARE(m_checker->toolTipAt(noteX, 2), PageChecker::tooDeepText());
    }

    // Pages that sent HTML Tidy round without end (recursion to a crash,
    // memory to exhaustion) are checked like any other, and the next check
    // follows as ever.
    void hostilePages_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("found");
        QTest::newRow("DOCTYPE in a button") << u"<BUTTON><!DOCTYPE html PUBLIC \"x\"><DIV>"_qs << u"<BUTTON>"_qs;
        QTest::newRow("declaration in a button") << u"<BUTTON><!D l \"\"><ARTICLE>"_qs << u"<BUTTON>"_qs;
        QTest::newRow("list in a row without its table") << u"<TR><DL></TABLE>"_qs << u"</TABLE>"_qs;
    }
    void hostilePages()
    {
        QFETCH(QString, body);
        QFETCH(QString, found);
        const QString page = pageWith(body);
        openAndWait(page);
        QCOMPARE(m_checker->status(), PageCheck::Status::Checked);
        QVERIFY(underlined(page.indexOf(found)));
        openAndWait(pageWith(u"<BLINKY>x</BLINKY>"_qs));
        QCOMPARE(m_checker->problems().size(), 1);
    }

    // Whatever becomes of the helper, the page is "Not checked" with the
    // reason in the margin's tool tip, nothing is underlined, and the next
    // check starts a new helper. The helper is a stand-in here that fails as
    // the real one would.
    void helperFails_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<PageCheckProcess::Failure>("failure");
        QTest::newRow("crashes") << QByteArray("kill -SEGV $$") << PageCheckProcess::Failure::Crashed;
        QTest::newRow("out of memory") << QByteArray("exit 3") << PageCheckProcess::Failure::OutOfMemory;
        QTest::newRow("ends without an answer") << QByteArray("exit 0") << PageCheckProcess::Failure::Crashed;
        QTest::newRow("answers nonsense")
            << QByteArray("printf 'xxxxxxxxxxxx'; sleep 5") << PageCheckProcess::Failure::Crashed;
        QTest::newRow("runs away") << QByteArray("exec sleep 60") << PageCheckProcess::Failure::TimedOut;
        QTest::newRow("is not there") << QByteArray() << PageCheckProcess::Failure::NotStarted;
    }
    void helperFails()
    {
        QFETCH(QByteArray, script);
        QFETCH(PageCheckProcess::Failure, failure);
        PageCheckProcess &process = m_checker->process();
        const QString realHelper = process.helperPath();
        QVERIFY(QFileInfo(realHelper).isExecutable());
        process.setHelperPath(script.isEmpty() ? m_scripts.filePath(u"missing"_qs)
                                               : standInHelper(QString::fromLatin1(QTest::currentDataTag()), script));
        process.setTimeLimitMs(300);
        const QString page = pageWith(u"<BLINKY>x</BLINKY>"_qs);
        openAndWait(page);
        QCOMPARE(m_checker->status(), PageCheck::Status::Failed);
        QVERIFY(m_checker->problems().isEmpty());
        QVERIFY(!underlined(page.indexOf(u"<BLINKY>"_qs)));
        QVERIFY(m_document->Text1()->marginWidth(PageChecker::kNoteMargin) > 0);
        char note[64] = {};
        QVERIFY(send(B::SCI_MARGINGETTEXT, 0, long(reinterpret_cast<quintptr>(note))) > 0);
        QCOMPARE(QString::fromUtf8(note), PageChecker::notCheckedText());
        QCOMPARE(noteToolTip(), PageChecker::failureText(failure, process));
        QVERIFY(!m_checker->isChecking());

        // The next check, by the real helper, finds the mistake, and the note goes.
        process.setHelperPath(realHelper);
        QSignalSpy checked(m_checker.get(), &PageChecker::checked);
        m_document->SetSelectionStart(0);
        m_document->ReplaceSelection(u" "_qs);
        QVERIFY(checked.wait(5000));
        QCOMPARE(m_checker->status(), PageCheck::Status::Checked);
        QCOMPARE(m_checker->problems().size(), 1);
        QCOMPARE(m_document->Text1()->marginWidth(PageChecker::kNoteMargin), 0);
        QCOMPARE(noteToolTip(), QString());
    }

    // The real helper's limits, on HTML Tidy itself: a helper built to run
    // Tidy without the check's pre-scan crashes on a page that makes Tidy
    // recurse and runs out of memory on one it allocates for without end;
    // each is shown as not checked, and the next check works.
    void helperLimitsOnTidy_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<PageCheckProcess::Failure>("failure");
        QTest::newRow("recursion") << u"<BUTTON><!D l \"\"><ARTICLE>"_qs << PageCheckProcess::Failure::Crashed;
        QTest::newRow("memory") << u"<TR><DL></TABLE>"_qs << PageCheckProcess::Failure::OutOfMemory;
    }
    void helperLimitsOnTidy()
    {
        QFETCH(QString, body);
        QFETCH(PageCheckProcess::Failure, failure);
        PageCheckProcess &process = m_checker->process();
        const QString realHelper = process.helperPath();
        const QString unguarded =
            qEnvironmentVariable("QUILLMERE_BINARY_DIR") + u"/tests/helper/quillmere-pagecheck-unguarded"_qs;
        QVERIFY2(QFileInfo(unguarded).isExecutable(), qPrintable(unguarded));
        process.setHelperPath(unguarded);
        // Time enough for the memory to run out first, even in a sanitizer's build.
        process.setTimeLimitMs(30000);
        QSignalSpy checked(m_checker.get(), &PageChecker::checked);
        m_document->startDocumentText(pageWith(body));
        QVERIFY(checked.wait(40000));
        QCOMPARE(m_checker->status(), PageCheck::Status::Failed);
        QCOMPARE(noteToolTip(), PageChecker::failureText(failure, process));
        QCOMPARE(process.helperId(), 0);

        process.setHelperPath(realHelper);
        openAndWait(pageWith(u"<BLINKY>x</BLINKY>"_qs));
        QCOMPARE(m_checker->status(), PageCheck::Status::Checked);
        QCOMPARE(m_checker->problems().size(), 1);
    }

    // The reasons name the limits, and each says the page is not checked.
    void failureTexts()
    {
        using Failure = PageCheckProcess::Failure;
        const PageCheckProcess &process = m_checker->process();
        QVERIFY(PageChecker::failureText(Failure::TimedOut, process).contains(u"longer than 5 seconds"_qs));
        QVERIFY(PageChecker::failureText(Failure::OutOfMemory, process).contains(u"more than 256 MB"_qs));
        QVERIFY(PageChecker::failureText(Failure::NotStarted, process).contains(process.helperPath()));
        for (const Failure failure : {Failure::TimedOut, Failure::OutOfMemory, Failure::Crashed, Failure::NotStarted})
            QVERIFY(PageChecker::failureText(failure, process).contains(u"not checked for mistakes"_qs));
    }

    // Going away during a check that never ends waits for nothing: the
    // helper is killed at once.
    void closingNeverWaits()
    {
        PageCheckProcess &process = m_checker->process();
        process.setHelperPath(standInHelper(u"runaway"_qs, "exec sleep 60"));
        m_checker->checkNow();
        QVERIFY(m_checker->isChecking());
        QTRY_VERIFY(process.helperId() > 0);
        const qint64 helper = process.helperId();
        QElapsedTimer timer;
        timer.start();
        m_checker.reset();
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(::kill(pid_t(helper), 0), -1);
    }

    // A page opened with File > Open is checked at once, without an edit.
    void openedPageIsChecked()
    {
        openAndWait(PageTemplates::StartupPage());
        QTemporaryDir dir;
        const QString path = dir.filePath(u"page.html"_qs);
        writeBytes(path, pageWith(u"<P FOO=\"1\">x</P>"_qs).toUtf8());
        ScriptedPrompts prompts;
        FileCommands files(*m_document, prompts);
        QSignalSpy checked(m_checker.get(), &PageChecker::checked);
        QVERIFY(files.OpenFile(path));
        QVERIFY(checked.wait(5000));
        QCOMPARE(m_checker->problems().size(), 1);
        const qsizetype at = m_document->GetDocumentText().indexOf(u"FOO"_qs);
        QVERIFY(underlined(at));
        m_document->SetSelectionStart(0);
        m_checker->NextProblem();
        QCOMPARE(m_document->selectionStart(), at);
    }

    // Messages whose words look like mark-up read as they are, in the tool
    // tip over the underline, over the margin's marker, and after F8.
    void messagesArePlainText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("message");
        QTest::newRow("picture without ALT") << u"<IMG SRC=\"a.gif\" WIDTH=\"2\">"_qs << u"<IMG"_qs
                                             << u"<img> has no ALT text for those who cannot see the picture"_qs;
        QTest::newRow("table never closed") << u"<TABLE><TR><TD>x"_qs << u"<TABLE"_qs
                                            << u"<table> opened on line 7 is not closed: </table> is missing"_qs;
        QTest::newRow("end tags out of order")
            << u"<B><I>both</B></I>"_qs << u"<I>"_qs
            << u"<I> is still open where </b> comes: end tags close in the reverse order"_qs;
        QTest::newRow("unknown attribute")
            << u"<P ONCLICK&amp;=\"1\">x</P>"_qs << u"ONCLICK"_qs << u"<p> has no attribute \"onclick&amp;\""_qs;
        QTest::newRow("entity-like unknown element") << u"<X&lt;B>x"_qs << u"<X"_qs << u"<x> is not an HTML element"_qs;
    }
    void messagesArePlainText()
    {
        QFETCH(QString, body);
        QFETCH(QString, at);
        QFETCH(QString, message);
        const QString page = pageWith(body);
        openAndWait(page);
        QStringList messages;
        for (const PageProblem &problem : m_checker->problems())
            messages << problem.message;
        QVERIFY2(messages.contains(message), qPrintable(messages.join(u'\n')));
        const long position = long(m_document->bytePosition(page.indexOf(at) + 1));
        const int x = int(send(B::SCI_POINTXFROMPOSITION, 0, position)) + 2;
        const int y = int(send(B::SCI_POINTYFROMPOSITION, 0, position)) + int(send(B::SCI_TEXTHEIGHT, 0)) / 2;
        QsciScintilla *editor = m_document->Text1();
        QTest::mouseMove(editor->viewport(), QPoint(x, y));
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible() && shownText(QToolTip::text()) == message, 5000);
        QToolTip::hideText();
        QTest::mouseMove(editor->viewport(), QPoint(editor->marginWidth(0) + 2, y));
        QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible() && shownText(QToolTip::text()).contains(message), 5000);
        QToolTip::hideText();
        m_document->SetSelectionStart(page.indexOf(at) - 1);
        m_checker->NextProblem();
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(shownText(QToolTip::text()), message);
    }

private:
    QTemporaryDir m_scripts;
};

QTEST_MAIN(TstPageChecker)
#include "tst_pagechecker.moc"
