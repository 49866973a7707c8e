// A large page behaves as a small one where the user looks: it is coloured
// where it is shown, without colouring everything above first.
#include "core/writing/markupcolouring.h"
#include "document/editordocument.h"

#include <Qsci/qsciscintilla.h>

#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <memory>

using B = QsciScintillaBase;

namespace {

// Ordinary hand-written mark-up: tags with attributes, entities, a comment
// and a short script now and then, each closed within a few lines.
QString page(qsizetype bytes)
{
    QString text;
    for (int i = 0; text.size() < bytes; ++i) {
        text += QStringLiteral("<P CLASS=\"row\">Line %1 with &amp; and <B>caf\u00e9</B></P>\r\n").arg(i);
        if (i % 97 == 0)
            text += QStringLiteral("<!-- a note -->\r\n<SCRIPT>\r\nvar x = \"%1\";\r\n</SCRIPT>\r\n").arg(i);
    }
    return text;
}

struct Shown
{
    long start = 0;
    long end = 0;
};

} // namespace

class TestLargePage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { m_window.reset(); }

    void jumpToTheEndColoursOnlyNearTheView();
    void everyViewIsColouredAsAWholeColouringWould();
    void editsAboveColouredLinesLeaveThemAsAWholeColouringWould_data();
    void editsAboveColouredLinesLeaveThemAsAWholeColouringWould();

private:
    Shown shown() const;
    // Each byte's colour in the range, in one editor and in the reference.
    QByteArray styles(QsciScintilla *editor, Shown range) const;
    void show(long line);

    std::unique_ptr<QWidget> m_window;
    EditorDocument *m_document = nullptr;
    QWidget m_referenceWindow;
    EditorDocument *m_reference = nullptr;
    QString m_text;
};

void TestLargePage::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_text = page(3 * 1024 * 1024);
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_document = new EditorDocument(m_window.get());
    m_document->Text1()->setGeometry(0, 0, 800, 600);
    m_document->startDocumentText(m_text);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(m_document->isLargeText());

    // The same text coloured from the top to the end, as a small page is.
    m_reference = new EditorDocument(&m_referenceWindow);
    m_reference->startDocumentText(m_text);
    m_reference->Text1()->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
}

Shown TestLargePage::shown() const
{
    QsciScintilla *editor = m_document->Text1();
    const long first = editor->SendScintilla(B::SCI_GETFIRSTVISIBLELINE);
    const long last = first + editor->SendScintilla(B::SCI_LINESONSCREEN);
    return {editor->SendScintilla(B::SCI_POSITIONFROMLINE, first),
            editor->SendScintilla(B::SCI_GETLINEENDPOSITION, last)};
}

QByteArray TestLargePage::styles(QsciScintilla *editor, Shown range) const
{
    QByteArray result;
    for (long at = range.start; at < range.end; ++at)
        result += char(editor->SendScintilla(B::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
    return result;
}

void TestLargePage::show(long line)
{
    m_document->Text1()->SendScintilla(B::SCI_SETFIRSTVISIBLELINE, line);
    m_document->Text1()->repaint();
}

void TestLargePage::jumpToTheEndColoursOnlyNearTheView()
{
    m_document->Text1()->repaint();
    m_document->FocusEditor();
    QTest::keyClick(m_document->Text1(), Qt::Key_End, Qt::ControlModifier);
    m_document->Text1()->repaint();
    const Shown end = shown();
    QCOMPARE(end.end, m_document->Text1()->SendScintilla(B::SCI_GETLENGTH));
    // What a paint has no time for is coloured as soon as the program is idle.
    QTRY_VERIFY(styles(m_document->Text1(), end) == styles(m_reference->Text1(), end));
    // The colouring's line states are kept by the lexer: the component's own
    // would have room for every line of the page by now.
    QCOMPARE(m_document->Text1()->SendScintilla(B::SCI_GETMAXLINESTATE), 0L);
    // The middle of the page was passed over, not coloured on the way.
    const long middle = m_document->Text1()->SendScintilla(B::SCI_GETLENGTH) / 2;
    const long tag = long(m_text.toUtf8().indexOf("<B>", middle));
    QCOMPARE(m_document->Text1()->SendScintilla(B::SCI_GETSTYLEAT, static_cast<unsigned long>(tag)), 0L);
    QVERIFY(m_reference->Text1()->SendScintilla(B::SCI_GETSTYLEAT, static_cast<unsigned long>(tag)) != 0);
}

void TestLargePage::everyViewIsColouredAsAWholeColouringWould()
{
    // Up and down through stretches passed over, and across an edit that
    // makes the colouring start again from there.
    const long lines = m_document->Text1()->SendScintilla(B::SCI_GETLINECOUNT);
    for (const long line : {lines / 2, lines / 2 - 40, lines / 2 + 3000, lines / 4, 0L, lines - 30, lines / 3}) {
        show(line);
        const Shown view = shown();
        QTRY_VERIFY2(styles(m_document->Text1(), view) == styles(m_reference->Text1(), view),
                     qPrintable(QStringLiteral("line %1").arg(line)));
    }
    const qsizetype at = m_text.indexOf(QStringLiteral("<P"), m_text.size() / 5);
    m_document->replaceRange(at, at, QStringLiteral("<I>new</I>"));
    m_reference->replaceRange(at, at, QStringLiteral("<I>new</I>"));
    m_reference->Text1()->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
    for (const long line : {lines / 5, lines / 2, lines - 30}) {
        show(line);
        const Shown view = shown();
        QTRY_VERIFY2(styles(m_document->Text1(), view) == styles(m_reference->Text1(), view),
                     qPrintable(QStringLiteral("after the edit, line %1").arg(line)));
    }
}

// Lines put in or taken out above lines already coloured (near the view, or
// in a stretch passed over far above it) move what follows: the view at the
// end is coloured again as the core colours the edited page from its top.
void TestLargePage::editsAboveColouredLinesLeaveThemAsAWholeColouringWould_data()
{
    QTest::addColumn<long>("linesAboveTheView"); // where the edit starts
    QTest::addColumn<int>("linesRemoved");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("lines put in") << 20L << 0 << QStringLiteral("<B>one</B>\r\n<I>two</I>\r\n");
    QTest::newRow("lines taken out") << 20L << 3 << QString();
    QTest::newRow("a comment opened above") << 12L << 0 << QStringLiteral("<!-- opened\r\nstill\r\n");
    QTest::newRow("its opening taken out") << 12L << 2 << QString();
    QTest::newRow("a tag left open over lines") << 8L << 0 << QStringLiteral("<P CLASS=\r\n\"x\"\r\nTITLE=\"");
    QTest::newRow("lines joined") << 8L << 3 << QStringLiteral("<P>joined ");
    QTest::newRow("a script opened above the view") << 2L << 0 << QStringLiteral("<SCRIPT>\r\nvar s = '\r\n");
    QTest::newRow("lines put in far above") << 30000L << 0 << QStringLiteral("<B>far</B>\r\n\r\n\r\n");
    QTest::newRow("lines taken out far above") << 25000L << 40 << QString();
}

void TestLargePage::editsAboveColouredLinesLeaveThemAsAWholeColouringWould()
{
    QFETCH(long, linesAboveTheView);
    QFETCH(int, linesRemoved);
    QFETCH(QString, inserted);
    QsciScintilla *editor = m_document->Text1();
    auto viewLine = [editor] { return editor->SendScintilla(B::SCI_GETLINECOUNT) - 30; };
    show(viewLine());
    const long line = viewLine() - linesAboveTheView;
    QVERIFY(line > 0);
    const long startByte = editor->SendScintilla(B::SCI_POSITIONFROMLINE, line);
    const long endByte = editor->SendScintilla(B::SCI_POSITIONFROMLINE, line + linesRemoved);
    const qsizetype start = m_document->positions().indexOfBytePosition(startByte);
    const qsizetype end = m_document->positions().indexOfBytePosition(endByte);
    for (EditorDocument *document : {m_document, m_reference})
        document->replaceRange(start, end, inserted);
    m_reference->Text1()->SendScintilla(B::SCI_COLOURISE, 0UL, -1L);
    // Fresh, as no editor's kept states can make it.
    const QByteArray bytes = m_document->utf8Copy();
    QCOMPARE(bytes.size(), editor->SendScintilla(B::SCI_GETLENGTH)); // no display breaks
    QByteArray fresh(bytes.size(), '\0');
    MarkupColouring::styleLines(bytes, MarkupColouring::kStartOfPage, fresh.data());
    show(viewLine());
    const Shown view = shown();
    QTRY_COMPARE(styles(editor, view), fresh.sliced(view.start, view.end - view.start));
}

QTEST_MAIN(TestLargePage)
#include "tst_largepage.moc"
