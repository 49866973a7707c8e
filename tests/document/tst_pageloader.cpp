// Open reads and builds the page on a worker while the window stays live:
// the page, its positions and its undo are as a plain Open leaves them, what
// the user types meanwhile lands in order, and Esc, Cancel or closing the
// window give the load up without touching the page.
#include "core/files/fileidentity.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "document/loadprogress.h"
#include "document/pageloader.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

using B = QsciScintillaBase;

class TestPageLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void loadedPageIsAPlainOpen();
    void pageKeepsTheDocumentSettings();
    void typingDuringTheLoadLandsInOrder();
    void shortcutDuringTheLoadWaitsItsTurn();
    void escapeGivesTheLoadUp();
    void cancelButtonGivesTheLoadUp();
    void closingTheWindowGivesTheLoadUpAndThenCloses();
    void failedReadKeepsThePage();
    void pageReadInPiecesKeepsItsBytes_data();
    void pageReadInPiecesKeepsItsBytes();
    void pageTooLargeForTheMemoryIsRefused_data();
    void pageTooLargeForTheMemoryIsRefused();

private:
    QString writePage(const QByteArray &bytes);
    void open(const QString &file);
    QString text() const { return m_document->GetDocumentText(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_host;
    EditorDocument *m_document = nullptr;
    ScriptedPrompts m_prompts;
    std::unique_ptr<FileCommands> m_files;
};

void TestPageLoader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_host = std::make_unique<QWidget>();
    m_host->resize(800, 600);
    m_document = new EditorDocument(m_host.get());
    m_document->Text1()->setGeometry(0, 0, 800, 600);
    m_prompts.clear();
    m_files = std::make_unique<FileCommands>(*m_document, m_prompts);
    m_document->startDocumentText(QStringLiteral("old page"));
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    m_host->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
    m_document->FocusEditor();
}

void TestPageLoader::cleanup()
{
    m_files.reset();
    m_host.reset();
    m_document = nullptr;
    m_dir.reset();
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QString TestPageLoader::writePage(const QByteArray &bytes)
{
    static int count = 0;
    const QString file = m_dir->filePath(QStringLiteral("page%1.html").arg(++count));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write the page");
    return file;
}

void TestPageLoader::open(const QString &file)
{
    m_prompts.files = {file};
    m_files->OpenDocument();
}

void TestPageLoader::loadedPageIsAPlainOpen()
{
    // Large enough to be taken in many pieces, with characters of every UTF-8 length.
    QByteArray bytes;
    for (int i = 0; bytes.size() < 9 * 1024 * 1024; ++i)
        bytes += "<P>line " + QByteArray::number(i) + " caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8C\xBB</P>\r\n";
    open(writePage(bytes + "\r\n"));
    QVERIFY(m_prompts.shown.isEmpty());
    const QString expected = QString::fromUtf8(bytes);
    QCOMPARE(text(), expected);
    QCOMPARE(m_document->textLength(), expected.size());
    QVERIFY(!m_document->isModified());
    QCOMPARE(m_document->selectionStart(), 0);
    QVERIFY(!m_document->Text1()->isUndoAvailable());

    // Positions count UTF-16 units through the whole new text.
    const qsizetype at = expected.lastIndexOf(QStringLiteral("\u20AC"));
    m_document->SetSelectionStart(at);
    m_document->SetSelectionLength(4);
    QCOMPARE(m_document->GetSelectedText(), QStringLiteral("\u20AC \U0001F33B"));
    QCOMPARE(m_document->selectionStart(), at);

    // An edit is one undo step back to the page as it was opened.
    m_document->ReplaceSelection(QStringLiteral("x"));
    QVERIFY(m_document->isModified());
    m_document->Text1()->undo();
    QCOMPARE(text(), expected);
    QVERIFY(!m_document->isModified());

    // The line numbers fit the new page's count, as after any other change of text.
    m_document->Text1()->repaint();
    QCoreApplication::processEvents();
    const long margin = m_document->Text1()->SendScintilla(B::SCI_GETMARGINWIDTHN, 0UL);
    m_document->startDocumentText(QStringLiteral("short"));
    QCoreApplication::processEvents();
    const long shortMargin = m_document->Text1()->SendScintilla(B::SCI_GETMARGINWIDTHN, 0UL);
    m_document->startDocumentText(expected);
    QCoreApplication::processEvents();
    QCOMPARE(margin, m_document->Text1()->SendScintilla(B::SCI_GETMARGINWIDTHN, 0UL));
    QVERIFY(margin > shortMargin);

    // The new page is coloured as mark-up where it is shown, by the program's own lexer.
    QCOMPARE(m_document->Text1()->SendScintilla(B::SCI_GETLEXER), long(QsciScintillaBase::SCLEX_CONTAINER));
    m_document->SetSelectionStart(0);
    m_document->Text1()->repaint();
    QVERIFY(m_document->Text1()->SendScintilla(B::SCI_GETSTYLEAT, 1UL) != 0);
}

void TestPageLoader::pageKeepsTheDocumentSettings()
{
    // What the editor keeps per document survives the swap to the loaded one.
    m_document->Text1()->setTabWidth(3);
    m_document->Text1()->setIndentationsUseTabs(false);
    open(writePage("\tx\r\n"));
    QCOMPARE(text(), QStringLiteral("\tx"));
    QCOMPARE(m_document->Text1()->tabWidth(), 3);
    QVERIFY(!m_document->Text1()->indentationsUseTabs());
    QCOMPARE(m_document->Text1()->eolMode(), QsciScintilla::EolWindows);
    m_document->SetSelectionStart(m_document->textLength());
    QTest::keyClick(m_document->Text1(), Qt::Key_Return);
    QCOMPARE(text(), QStringLiteral("\tx\r\n\t"));
}

void TestPageLoader::typingDuringTheLoadLandsInOrder()
{
    const QString file = writePage("<P>new</P>\r\n");
    connect(
        &m_files->loader(), &PageLoader::started, this,
        [this] { QTest::keyClicks(m_document->Text1(), QStringLiteral("ab")); }, Qt::SingleShotConnection);
    open(file);
    // Kept while loading, so the old page never saw them.
    QTRY_COMPARE(text(), QStringLiteral("ab<P>new</P>"));
    // A key while the kept ones are still being played back queues behind them.
    QTest::keyClick(m_document->Text1(), Qt::Key_C);
    QTRY_COMPARE(text(), QStringLiteral("abc<P>new</P>"));
}

void TestPageLoader::shortcutDuringTheLoadWaitsItsTurn()
{
    // A menu shortcut pressed between two letters acts between them, on the new page.
    QStringList seen;
    QAction action(QStringLiteral("Look"), m_host.get());
    action.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    m_host->addAction(&action);
    connect(&action, &QAction::triggered, this, [&] { seen << text(); });
    const QString file = writePage("new");
    connect(
        &m_files->loader(), &PageLoader::started, this,
        [this] {
            QTest::keyClick(m_document->Text1(), Qt::Key_A);
            QTest::keyClick(m_document->Text1(), Qt::Key_K, Qt::ControlModifier);
            QTest::keyClick(m_document->Text1(), Qt::Key_B);
        },
        Qt::SingleShotConnection);
    open(file);
    QVERIFY(seen.isEmpty());
    QTRY_COMPARE(text(), QStringLiteral("abnew"));
    QCOMPARE(seen, QStringList{QStringLiteral("anew")});
}

void TestPageLoader::escapeGivesTheLoadUp()
{
    m_files->Saved = kTrue;
    const QString file = writePage("<P>new</P>\r\n");
    connect(
        &m_files->loader(), &PageLoader::started, this,
        [this] {
            QTest::keyClick(m_document->Text1(), Qt::Key_X);
            QTest::keyClick(m_document->Text1(), Qt::Key_Escape);
        },
        Qt::SingleShotConnection);
    open(file);
    QVERIFY(m_prompts.shown.isEmpty());
    QCOMPARE(m_files->Saved, kTrue);
    // The load is given up as a cancelled dialog would be; what was typed goes into the page that stayed.
    QTRY_COMPARE(text(), QStringLiteral("xold page"));
    // Nor does Save now write to the file that was not opened.
    QCOMPARE(m_files->dialogFileName(), QString());
}

void TestPageLoader::cancelButtonGivesTheLoadUp()
{
    QByteArray bytes;
    while (bytes.size() < 40 * 1024 * 1024)
        bytes += "<P>a line of a large page</P>\r\n";
    const QString file = writePage(bytes);
    PageLoader &loader = m_files->loader();
    loader.setQuietTime(0);
    bool busy = false;
    connect(
        &loader, &PageLoader::progressShown, this,
        [&] {
            busy = QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::BusyCursor &&
                   loader.progress()->isVisible();
            QTest::mouseClick(loader.progress()->cancelButton(), Qt::LeftButton);
        },
        Qt::SingleShotConnection);
    open(file);
    QVERIFY(busy);
    QVERIFY(!loader.progress()->isVisible());
    QCOMPARE(text(), QStringLiteral("old page"));
    QVERIFY(m_prompts.shown.isEmpty());
}

void TestPageLoader::closingTheWindowGivesTheLoadUpAndThenCloses()
{
    const QString file = writePage("new");
    connect(
        &m_files->loader(), &PageLoader::started, this,
        [this] {
            QTest::keyClick(m_document->Text1(), Qt::Key_Z);
            m_host->windowHandle()->close();
        },
        Qt::SingleShotConnection);
    open(file);
    QVERIFY(m_host->isVisible()); // not while the load is unwinding
    QCOMPARE(text(), QStringLiteral("old page"));
    QTRY_VERIFY(!m_host->isVisible());
    QCOMPARE(text(), QStringLiteral("zold page"));
}

void TestPageLoader::failedReadKeepsThePage()
{
    const QString file = writePage("secret");
    QFile::setPermissions(file, QFileDevice::Permissions());
    QFile probe(file);
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("running with rights that read any file");
    open(file);
    QCOMPARE(m_prompts.texts(), QStringList{FileCommands::openError() + file});
    QCOMPARE(text(), QStringLiteral("old page"));
}

// Many pieces of every kind of page: read as it is (CR LF, LF, a mark) or
// decoded; saved untouched, each gives back the bytes it was read from, and the
// hash of the bytes read is the file's.
void TestPageLoader::pageReadInPiecesKeepsItsBytes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QString>("expectedLine");
    QTest::newRow("UTF-8, CR LF") << QByteArray("<P>caf\xC3\xA9 \xF0\x9F\x8C\xBB</P>\r\n") << QByteArray()
                                  << QStringLiteral("<P>caf\u00E9 \U0001F33B</P>\r\n");
    QTest::newRow("UTF-8, LF, marked") << QByteArray("<P>\xE2\x82\xAC and more text</P>\n")
                                       << QByteArray("\xEF\xBB\xBF")
                                       << QStringLiteral("<P>\u20AC and more text</P>\r\n");
    QTest::newRow("Windows-1252") << QByteArray("<P>caf\xE9 cr\xE8me br\xFB"
                                                "l\xE9"
                                                "e</P>\r\n")
                                  << QByteArray() << QStringLiteral("<P>caf\u00E9 cr\u00E8me br\u00FBl\u00E9e</P>\r\n");
}

void TestPageLoader::pageReadInPiecesKeepsItsBytes()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, start);
    QFETCH(QString, expectedLine);
    // Over two of the loader's pieces, with lines cut at the pieces' ends.
    const int lines = int(9 * 1024 * 1024 / line.size()) + 1;
    const QByteArray bytes = start + line.repeated(lines);
    const QString file = writePage(bytes);
    open(file);
    QVERIFY(m_prompts.shown.isEmpty());
    QString expected = expectedLine.repeated(lines);
    expected.chop(2);
    QCOMPARE(m_document->textLength(), expected.size());
    QVERIFY(text() == expected);
    QCOMPARE(m_files->pageFileHash(), FileIdentity::contentHash(bytes));

    const QString saved = m_dir->filePath(QStringLiteral("saved.html"));
    m_prompts.files = {saved};
    m_files->SaveDocumentAs();
    QFile back(saved);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QVERIFY(back.readAll() == bytes);
}

// A page the memory left cannot hold is refused before it is read, with a
// message that names its size and the memory; one that must be decoded needs
// more than one read as it is.
void TestPageLoader::pageTooLargeForTheMemoryIsRefused_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<qint64>("available");
    QTest::addColumn<bool>("opens");
    const QByteArray utf8 = "<P>caf\xC3\xA9</P>\r\n";
    const QByteArray latin = "<P>caf\xE9</P>\r\n";
    constexpr qint64 kMb = 1'000'000;
    QTest::newRow("UTF-8, room for it") << utf8 << 5 * kMb << true;
    QTest::newRow("UTF-8, too little") << utf8 << 4 * kMb << false;
    QTest::newRow("decoded, room for it") << latin << 11 * kMb << true;
    QTest::newRow("decoded, room only as it is") << latin << 5 * kMb << false;
}

void TestPageLoader::pageTooLargeForTheMemoryIsRefused()
{
    QFETCH(QByteArray, line);
    QFETCH(qint64, available);
    QFETCH(bool, opens);
    const QByteArray bytes = line.repeated(int(2'000'000 / line.size()) + 1);
    const QString file = writePage(bytes);
    m_files->loader().setMemoryAvailable([available] { return available; });
    open(file);
    if (opens) {
        QVERIFY(m_prompts.shown.isEmpty());
        QCOMPARE(m_document->textLength(),
                 (line.contains("\xC3") ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes)).size() - 2);
        return;
    }
    QCOMPARE(m_prompts.shown.size(), 1);
    const QString message = m_prompts.shown.first().text;
    QVERIFY2(message.contains(file) && message.contains(QLatin1String(" 2 MB")) &&
                 message.contains(QStringLiteral(" %1 MB").arg(available / 1'000'000)),
             qPrintable(message));
    QCOMPARE(text(), QStringLiteral("old page"));
    // Refused, the file is not the page Save writes to: Save asks for a name.
    m_prompts.files = {std::nullopt};
    m_files->SaveDocument();
    QCOMPARE(m_prompts.dialogs.size(), 2);
}

QTEST_MAIN(TestPageLoader)
#include "tst_pageloader.moc"
