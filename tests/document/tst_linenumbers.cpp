// A long line held in display lines reads as one line: the line numbers
// number the page's lines, showing a number once and marking continuations,
// and Home and End go to the display line's ends first, then the line's.
#include "document/linenumbermargin.h"
#include "support/editorfixture.h"

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

namespace {

using B = QsciScintillaBase;

// A piece is 18 characters but 19 bytes in UTF-8, because é takes two, so text indexes and the
// component's byte positions drift apart along the line. Forty pieces make 720 characters with no
// line end, far over the limit of 120 the tests set.
QString longLine(int pieces) { return QStringLiteral("<P>caf\u00e9 garden</P>").repeated(pieces); }

} // namespace

// The three tests make their own fixture and set small display limits before the text goes in, so
// that a few hundred characters are enough to be broken and nothing carries over from one test to
// the next.
class TestLineNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void numbersThePagesLines()
    {
        EditorFixture fixture;
        EditorDocument &document = *fixture.document;
        document.setDisplayLimits({40, 120});
        document.startDocumentText(QStringLiteral("<HTML>\r\n") + longLine(40) + QStringLiteral("\r\n<P>end</P>\r\n"));
        QCoreApplication::processEvents();
        QsciScintilla *text1 = document.Text1();
        const auto *margin = text1->findChild<LineNumberMargin *>();
        QVERIFY(margin);
        // The component counts display lines. The page has four lines of its own, the last one
        // empty after the final line end, so more than six means that the long line takes at least
        // four.
        const long displayLines = text1->SendScintilla(B::SCI_GETLINECOUNT);
        QVERIFY(displayLines > 6);
        QStringList labels;
        for (long line = 0; line < displayLines; ++line)
            labels << margin->label(line);
        const QString continuation = QString(QChar(LineNumberMargin::kContinuation));
        QStringList expected = {QStringLiteral("1"), QStringLiteral("2")};
        // With seven display lines the labels are 1, 2, three continuation marks, 3 and 4: the
        // long line shows its number on its first display line, and the last two places belong to
        // the short line and the empty one.
        for (long line = 2; line < displayLines - 2; ++line)
            expected << continuation;
        expected << QStringLiteral("3") << QStringLiteral("4");
        QCOMPARE(labels, expected);
        // The margin is as wide as four lines need, drawn by the program.
        QCOMPARE(text1->SendScintilla(B::SCI_GETMARGINTYPEN, LineNumberMargin::kMargin), long(B::SC_MARGIN_COLOUR));
        QCOMPARE(text1->SendScintilla(B::SCI_GETMARGINWIDTHN, LineNumberMargin::kMargin),
                 text1->SendScintilla(B::SCI_TEXTWIDTH, B::STYLE_LINENUMBER, "99"));

        // Without display breaks the component numbers the lines itself.
        document.startDocumentText(QStringLiteral("<P>a</P>\r\n").repeated(120));
        QCoreApplication::processEvents();
        QCOMPARE(text1->SendScintilla(B::SCI_GETMARGINTYPEN, LineNumberMargin::kMargin), long(B::SC_MARGIN_NUMBER));
        // 120 line ends make 121 lines, three digits, and the width is that of four; the four
        // lines above needed one digit and got two. Measuring the text in the line number style
        // keeps the test independent of the font.
        QCOMPARE(text1->SendScintilla(B::SCI_GETMARGINWIDTHN, LineNumberMargin::kMargin),
                 text1->SendScintilla(B::SCI_TEXTWIDTH, B::STYLE_LINENUMBER, "9999"));
        // Lines are counted from 0 and labels from 1. The margin still answers here, though the
        // component now draws the numbers.
        QCOMPARE(margin->label(99), QStringLiteral("100"));
    }

    // Typing that breaks a line, and an undo that takes the breaks away,
    // switch the margin over.
    void followsBreaksComingAndGoing()
    {
        EditorFixture fixture;
        EditorDocument &document = *fixture.document;
        document.setDisplayLimits({40, 120});
        document.startDocumentText(QStringLiteral("<P>a</P>\r\n"));
        QsciScintilla *text1 = document.Text1();
        // Index 3 is just after the opening tag, so the 360 characters go into a line of 8 and
        // take it to 368.
        document.SetSelectionStart(3);
        document.ReplaceSelection(longLine(20));
        QVERIFY(document.displayBreakCount() > 0);
        // The break count is right as soon as the edit returns, while the margin's type is read
        // after pending events have run.
        QCoreApplication::processEvents();
        QCOMPARE(text1->SendScintilla(B::SCI_GETMARGINTYPEN, LineNumberMargin::kMargin), long(B::SC_MARGIN_COLOUR));
        // One undo must take back the text together with its breaks; a break left in the history
        // as its own step would keep the count above 0.
        text1->undo();
        QCOMPARE(document.displayBreakCount(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(text1->SendScintilla(B::SCI_GETMARGINTYPEN, LineNumberMargin::kMargin), long(B::SC_MARGIN_NUMBER));
    }

    // Home and End twice, with and without Shift, in the middle of a
    // continuation line.
    void homeAndEndTwice()
    {
        EditorFixture fixture;
        EditorDocument &document = *fixture.document;
        document.setDisplayLimits({40, 120});
        const QString line = longLine(40);
        document.startDocumentText(QStringLiteral("<HTML>\r\n") + line + QStringLiteral("\r\n<P>end</P>\r\n"));
        QsciScintilla *text1 = document.Text1();
        // The first line is 6 characters and its line end 2. The long line therefore runs from 8
        // to 728, and the middle is 8 + 360 + 5 = 373, inside a word.
        const qsizetype lineStart = 8;
        const qsizetype lineEnd = lineStart + line.size();
        const qsizetype middle = lineStart + line.size() / 2 + 5;
        auto displayLineOf = [&](qsizetype index) {
            return text1->SendScintilla(B::SCI_LINEFROMPOSITION,
                                        static_cast<unsigned long>(document.bytePosition(index)));
        };
        const long display = displayLineOf(middle);
        // Scintilla answers in bytes with the breaks counted; the document turns that into a text
        // index, which leaves them out.
        const qsizetype displayStart =
            document.indexOfBytePosition(text1->SendScintilla(B::SCI_POSITIONFROMLINE, display));
        const qsizetype displayEnd =
            document.indexOfBytePosition(text1->SendScintilla(B::SCI_GETLINEENDPOSITION, display));
        // The caret must start on a display line that is neither the first nor the last of its
        // line. Otherwise the first key would already reach the line's own end and the second
        // would prove nothing.
        QVERIFY(displayStart > lineStart && displayStart < middle && displayEnd > middle && displayEnd < lineEnd);
        text1->setFocus();

        document.SetSelectionStart(middle);
        QTest::keyClick(text1, Qt::Key_Home);
        QCOMPARE(document.selectionStart(), displayStart);
        QTest::keyClick(text1, Qt::Key_Home);
        QCOMPARE(document.selectionStart(), lineStart);

        document.SetSelectionStart(middle);
        QTest::keyClick(text1, Qt::Key_End);
        QCOMPARE(document.selectionStart(), displayEnd);
        // This index is also where the next display line starts, yet the key must go on to the end
        // of the whole line, not to the end of that display line.
        QTest::keyClick(text1, Qt::Key_End);
        QCOMPARE(document.selectionStart(), lineEnd);
        // At the line's end End stays there.
        QTest::keyClick(text1, Qt::Key_End);
        QCOMPARE(document.selectionStart(), lineEnd);

        document.SetSelectionStart(middle);
        QTest::keyClick(text1, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClick(text1, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(document.selectionStart(), lineStart);
        // The anchor stays at the middle through both keys, so the selection is 373 - 8 = 365
        // characters, and its text must match the line with no break character in it.
        QCOMPARE(document.selectionLength(), middle - lineStart);
        QCOMPARE(document.GetSelectedText(), line.left(middle - lineStart));
    }
};

QTEST_MAIN(TestLineNumbers)
#include "tst_linenumbers.moc"
