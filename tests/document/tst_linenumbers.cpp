// The line numbers number the page's lines: a long line held in display
// lines shows its number once and marks its continuations.
#include "document/linenumbermargin.h"
#include "support/editorfixture.h"

#include <Qsci/qsciscintilla.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

namespace {

using B = QsciScintillaBase;

QString longLine(int pieces) { return QStringLiteral("<P>caf\u00e9 garden</P>").repeated(pieces); }

} // namespace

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
        document.StartDocumentText(QStringLiteral("<HTML>\r\n") + longLine(40) + QStringLiteral("\r\n<P>end</P>\r\n"));
        QCoreApplication::processEvents();
        QsciScintilla *text1 = document.Text1();
        const auto *margin = text1->findChild<LineNumberMargin *>();
        QVERIFY(margin);
        const long displayLines = text1->SendScintilla(B::SCI_GETLINECOUNT);
        QVERIFY(displayLines > 6);
        QStringList labels;
        for (long line = 0; line < displayLines; ++line)
            labels << margin->label(line);
        const QString continuation = QString(QChar(LineNumberMargin::kContinuation));
        QStringList expected = {QStringLiteral("1"), QStringLiteral("2")};
        for (long line = 2; line < displayLines - 2; ++line)
            expected << continuation;
        expected << QStringLiteral("3") << QStringLiteral("4");
        QCOMPARE(labels, expected);
        // The margin is as wide as four lines need, drawn by the program.
        QCOMPARE(text1->SendScintilla(B::SCI_GETMARGINTYPEN, LineNumberMargin::kMargin), long(B::SC_MARGIN_COLOUR));
        QCOMPARE(text1->SendScintilla(B::SCI_GETMARGINWIDTHN, LineNumberMargin::kMargin),
                 text1->SendScintilla(B::SCI_TEXTWIDTH, B::STYLE_LINENUMBER, "99"));

        // Without display breaks the component numbers the lines itself.
        document.StartDocumentText(QStringLiteral("<P>a</P>\r\n").repeated(120));
        QCoreApplication::processEvents();
        QCOMPARE(text1->SendScintilla(B::SCI_GETMARGINTYPEN, LineNumberMargin::kMargin), long(B::SC_MARGIN_NUMBER));
        QCOMPARE(text1->SendScintilla(B::SCI_GETMARGINWIDTHN, LineNumberMargin::kMargin),
                 text1->SendScintilla(B::SCI_TEXTWIDTH, B::STYLE_LINENUMBER, "9999"));
        QCOMPARE(margin->label(99), QStringLiteral("100"));
    }

    // Typing that breaks a line, and an undo that takes the breaks away,
    // switch the margin over.
    void followsBreaksComingAndGoing()
    {
        EditorFixture fixture;
        EditorDocument &document = *fixture.document;
        document.setDisplayLimits({40, 120});
        document.StartDocumentText(QStringLiteral("<P>a</P>\r\n"));
        QsciScintilla *text1 = document.Text1();
        document.SetSelectionStart(3);
        document.ReplaceSelection(longLine(20));
        QVERIFY(document.displayBreakCount() > 0);
        QCoreApplication::processEvents();
        QCOMPARE(text1->SendScintilla(B::SCI_GETMARGINTYPEN, LineNumberMargin::kMargin), long(B::SC_MARGIN_COLOUR));
        text1->undo();
        QCOMPARE(document.displayBreakCount(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(text1->SendScintilla(B::SCI_GETMARGINTYPEN, LineNumberMargin::kMargin), long(B::SC_MARGIN_NUMBER));
    }
};

QTEST_MAIN(TestLineNumbers)
#include "tst_linenumbers.moc"
