// The editor document's operations, on the real editor widget, in UTF-16 units
// with CR LF counted as two.
#include "core/page/pagetemplates.h"
#include "document/editoraccessibility.h"
#include "document/editordocument.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <new>
#include <sys/resource.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLMERE_HAS_ASAN 1
#endif
#endif
#ifndef QUILLMERE_HAS_ASAN
#define QUILLMERE_HAS_ASAN 0
#endif

class TestEditorDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_document = new EditorDocument(m_window.get());
    }
    void cleanup() { m_window.reset(); }

    void templates()
    {
        const QString q = QStringLiteral("\"");
        const QString generator = QStringLiteral("<META NAME=") + q + QStringLiteral("Generator") + q +
                                  QStringLiteral(" CONTENT=") + q + QStringLiteral("Quillmere") + q +
                                  QStringLiteral(">");
        QStringList startup{QStringLiteral("<HTML><HEAD>"),
                            QStringLiteral("<TITLE>ENTER YOUR PAGE TITLE HERE</TITLE>"),
                            generator,
                            QStringLiteral("</HEAD>"),
                            QString(),
                            QStringLiteral("<BODY>")};
        for (int i = 0; i < 8; ++i)
            startup << QString();
        startup << QStringLiteral("</BODY></HTML>");
        QCOMPARE(startup.size(), 15);
        QCOMPARE(PageTemplates::StartupPage(), startup.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

        QStringList fresh = startup;
        fresh.insert(2, QString());
        QCOMPARE(PageTemplates::NewPage(), fresh.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QCOMPARE(PageTemplates::NewPage().count(QStringLiteral("\r\n")), 16);
    }

    void setTextKeepsCrLfAndNonAscii_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("crlf") << QStringLiteral("a\r\nb\r\n");
        QTest::newRow("accents") << QStringLiteral("caf\u00e9\r\nna\u00efve");
        QTest::newRow("astral") << QStringLiteral("x\U0001F600y\r\n\u0416");
        QTest::newRow("nul") << QString::fromUtf16(u"a\0b", 3);
        QTest::newRow("startup page") << PageTemplates::StartupPage();
    }
    void setTextKeepsCrLfAndNonAscii()
    {
        QFETCH(QString, text);
        m_document->SetDocumentText(text);
        QCOMPARE(m_document->GetDocumentText(), text);
        QCOMPARE(m_document->textLength(), text.size());
        QCOMPARE(m_document->selectionStart(), 0);
        QCOMPARE(m_document->selectionLength(), 0);
    }

    // Selection positions round-trip through the editor's bytes on mixed text.
    void selectionInUtf16Units_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("selected");
        QTest::newRow("second letter after CR LF") << QStringLiteral("a\r\nb") << 3 << 1 << QStringLiteral("b");
        QTest::newRow("across CR LF") << QStringLiteral("a\r\nb") << 0 << 4 << QStringLiteral("a\r\nb");
        QTest::newRow("after accented letters")
            << QStringLiteral("\u00e9\u00e9\r\n\u00e9xyz") << 5 << 2 << QStringLiteral("xy");
        QTest::newRow("after surrogate pair") << QStringLiteral("\U0001F600ab") << 2 << 1 << QStringLiteral("a");
        QTest::newRow("cyrillic line") << QStringLiteral("\u0416\u0416\u0416\r\n\u0416\u0416q") << 7 << 1
                                       << QStringLiteral("q");
        QTest::newRow("cut at end") << QStringLiteral("abc") << 1 << 99 << QStringLiteral("bc");
        QTest::newRow("start past end") << QStringLiteral("abc") << 10 << 3 << QString();
    }
    void selectionInUtf16Units()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, selected);
        m_document->SetDocumentText(text);
        m_document->SetSelectionStart(start);
        QCOMPARE(m_document->selectionLength(), 0);
        m_document->SetSelectionLength(length);
        QCOMPARE(m_document->GetSelectedText(), selected);
        QCOMPARE(m_document->selectionStart(), std::min<qsizetype>(start, text.size()));
        QCOMPARE(m_document->selectionLength(), selected.size());
    }

    void replaceSelection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caret");
        QTest::newRow("five selected") << QStringLiteral("0123456789") << 2 << 5 << QStringLiteral("xy")
                                       << QStringLiteral("01xy789") << 4;
        QTest::newRow("insert at caret") << QStringLiteral("ab") << 1 << 0 << QStringLiteral("\u00e9\r\n")
                                         << QStringLiteral("a\u00e9\r\nb") << 4;
        QTest::newRow("empty deletes") << QStringLiteral("abcd") << 1 << 2 << QString() << QStringLiteral("ad") << 1;
        QTest::newRow("empty on caret") << QStringLiteral("abcd") << 2 << 0 << QString() << QStringLiteral("abcd") << 2;
        QTest::newRow("after astral") << QStringLiteral("\U0001F600z") << 2 << 1 << QStringLiteral("Q")
                                      << QStringLiteral("\U0001F600Q") << 3;
        // An edit that would part a CR from its LF keeps both line breaks
        // whole; one that brings them together again joins them.
        QTest::newRow("between CR and LF") << QStringLiteral("a\r\nb\r\nc") << 2 << 0 << QStringLiteral("\u00e9")
                                           << QStringLiteral("a\r\n\u00e9\r\nb\r\nc") << 4;
        QTest::newRow("joining CR and LF")
            << QStringLiteral("a\r\nx\r\nb\r\nc") << 2 << 3 << QString() << QStringLiteral("a\r\nb\r\nc") << 2;
        QTest::newRow("in the middle of a pair")
            << QStringLiteral("a\U0001F600b") << 2 << 0 << QStringLiteral("x") << QStringLiteral("a\U0001F600xb") << 4;
    }
    void replaceSelection()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, insert);
        QFETCH(QString, result);
        QFETCH(int, caret);
        m_document->SetDocumentText(text);
        m_document->SetSelectionStart(start);
        m_document->SetSelectionLength(length);
        m_document->ReplaceSelection(insert);
        QCOMPARE(m_document->GetDocumentText(), result);
        QCOMPARE(m_document->selectionStart(), caret);
        QCOMPARE(m_document->selectionLength(), 0);
        QCOMPARE(m_document->textLength(), result.size());
        m_document->SetSelectionStart(result.size() - 1);
        m_document->SetSelectionLength(1);
        QCOMPARE(m_document->GetSelectedText(), result.right(1));
    }

    void enterInsertsCrLf()
    {
        m_window->show();
        m_document->SetDocumentText(QStringLiteral("ab"));
        m_document->SetSelectionStart(1);
        m_document->FocusEditor();
        QTest::keyClick(m_document->Text1(), Qt::Key_Return);
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("a\r\nb"));
        QCOMPARE(m_document->selectionStart(), 3);
    }

    void editsAreUndoableAndTracked()
    {
        m_document->startDocumentText(QStringLiteral("start"));
        QVERIFY(!m_document->isModified());
        QVERIFY(!m_document->Text1()->isUndoAvailable());
        m_document->SetSelectionStart(5);
        m_document->ReplaceSelection(QStringLiteral(" more"));
        QVERIFY(m_document->isModified());
        m_document->SetDocumentText(QStringLiteral("replaced"));
        m_document->Text1()->undo();
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("start more"));
        m_document->Text1()->undo();
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("start"));
        QVERIFY(!m_document->isModified());
    }

    // Text brought back after a crash counts as unsaved, also after Undo
    // returns to it; a save point or a fresh start ends that. Every change of
    // the answer is signalled, once.
    void markedUnsavedUntilSaved()
    {
        QSignalSpy modified(m_document, &EditorDocument::modificationChanged);
        m_document->startDocumentText(QStringLiteral("restored"));
        m_document->markUnsaved();
        QVERIFY(m_document->isModified());
        m_document->SetSelectionStart(8);
        m_document->ReplaceSelection(QStringLiteral(" more"));
        m_document->Text1()->undo();
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("restored"));
        QVERIFY(m_document->isModified());
        QCOMPARE(modified.size(), 1);
        m_document->setSavePoint();
        QVERIFY(!m_document->isModified());
        QCOMPARE(modified.size(), 2);
        QCOMPARE(modified.last().first().toBool(), false);

        m_document->markUnsaved();
        m_document->startDocumentText(QStringLiteral("new page"));
        QVERIFY(!m_document->isModified());
        QCOMPARE(modified.size(), 4);
    }

    // The copy for the recovery file is the editor's bytes, read on both sides
    // of the editing gap without closing it (which would move the text).
    void utf8CopyLeavesTheGap()
    {
        using B = QsciScintillaBase;
        m_document->startDocumentText(QStringLiteral("caf\u00e9 one\r\ntwo \U0001F600 three"));
        m_document->SetSelectionStart(9);
        m_document->ReplaceSelection(QStringLiteral("\u0416"));
        const long gap = m_document->Text1()->SendScintilla(B::SCI_GETGAPPOSITION);
        QVERIFY(gap > 0 && gap < m_document->Text1()->SendScintilla(B::SCI_GETLENGTH));
        const QByteArray copy = m_document->utf8Copy();
        QCOMPARE(m_document->Text1()->SendScintilla(B::SCI_GETGAPPOSITION), gap);
        QCOMPARE(copy, m_document->GetDocumentText().toUtf8());
        m_document->SetDocumentText(QString());
        QCOMPARE(m_document->utf8Copy(), QByteArray());
    }

    // A large edit that runs out of memory fails before it changes anything:
    // the text, the undo history and its grouping stay as they were. Run
    // under an address-space limit, which sanitizer builds cannot take.
    void largeEditOutOfMemoryLeavesTheText()
    {
#if defined(__SANITIZE_ADDRESS__) || QUILLMERE_HAS_ASAN
        QSKIP("an address-space limit does not go with the sanitizer's shadow memory");
#else
        using B = QsciScintillaBase;
        QsciScintilla *text1 = m_document->Text1();
        m_document->startDocumentText(QStringLiteral("start"));
        m_document->SetSelectionStart(5);
        // Lines of mark-up length: one line of megabytes is slow to lay out.
        const QString line = QString(78, u'a') + QStringLiteral("\r\n");
        m_document->ReplaceSelection(line.repeated(250'000));
        const QByteArray page = m_document->utf8Text().toByteArray();
        const QString big = QString(78, u'b').append(QStringLiteral("\r\n")).repeated(250'000);

        struct rlimit before = {};
        QCOMPARE(::getrlimit(RLIMIT_AS, &before), 0);
        QFile status(QStringLiteral("/proc/self/status"));
        QVERIFY(status.open(QIODevice::ReadOnly));
        qint64 vmSize = 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                vmSize = line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        QVERIFY(vmSize > 0);
        // Room for the new text's UTF-8 (Qt asks for three bytes a
        // character first) and a little more, not for the editor's grown
        // buffers.
        struct rlimit limited = before;
        limited.rlim_cur = rlim_t(vmSize + 75'000'000);
        QCOMPARE(::setrlimit(RLIMIT_AS, &limited), 0);
        bool threw = false;
        try {
            m_document->replaceRange(5'000'000, 15'000'000, big);
        } catch (const std::bad_alloc &) {
            threw = true;
        }
        QCOMPARE(::setrlimit(RLIMIT_AS, &before), 0);
        QVERIFY(threw);

        QCOMPARE(m_document->byteLength(), qsizetype(20'000'005));
        QVERIFY(m_document->utf8Text() == page);
        // The undo group was closed: one Undo takes back the one earlier edit.
        QCOMPARE(text1->SendScintilla(B::SCI_GETUNDOCOLLECTION), 1L);
        text1->undo();
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("start"));
        QVERIFY(!text1->isUndoAvailable());
#endif
    }

    // Large pages get only the before-change notifications from the editor
    // component; small ones get them all, and the switch follows the text both
    // ways. Changes are counted either way.
    void largeTextsSkipChangeNotifications()
    {
        using B = QsciScintillaBase;
        QsciScintilla *text1 = m_document->Text1();
        QCOMPARE(text1->SendScintilla(B::SCI_GETMODEVENTMASK), long(B::SC_MODEVENTMASKALL));
        const QString big(EditorDocument::kLargeTextBytes + 10, QLatin1Char('x'));
        m_document->SetDocumentText(big);
        QVERIFY(m_document->isLargeText());
        // Changes to come, and the undo marks of a typing run.
        const long beforeOnly = B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE | B::SC_MOD_CONTAINER;
        QCOMPARE(text1->SendScintilla(B::SCI_GETMODEVENTMASK), beforeOnly);
        m_document->SetSelectionStart(big.size());
        quint64 changes = m_document->textChangeCount();
        m_document->ReplaceSelection(QStringLiteral("y"));
        QVERIFY(m_document->textChangeCount() > changes);
        QCOMPARE(m_document->GetDocumentText().size(), big.size() + 1);
        m_document->SetDocumentText(QStringLiteral("small"));
        QVERIFY(!m_document->isLargeText());
        QCOMPARE(text1->SendScintilla(B::SCI_GETMODEVENTMASK), long(B::SC_MODEVENTMASKALL));

        // Typing into a small page that a paste made large: the switch comes with the change.
        m_document->SetSelectionStart(5);
        text1->SendScintilla(B::SCI_ADDTEXT, static_cast<unsigned long>(big.size()), big.toLatin1().constData());
        QVERIFY(m_document->isLargeText());
        QCOMPARE(text1->SendScintilla(B::SCI_GETMODEVENTMASK), beforeOnly);
        changes = m_document->textChangeCount();
        text1->SendScintilla(B::SCI_DELETEBACK);
        QVERIFY(m_document->textChangeCount() > changes);
        changes = m_document->textChangeCount();
        text1->undo();
        QVERIFY(m_document->textChangeCount() > changes);
        // The save point still follows edits without the notifications.
        m_document->setSavePoint();
        QVERIFY(!m_document->isModified());
        text1->SendScintilla(B::SCI_ADDTEXT, 1UL, "z");
        QVERIFY(m_document->isModified());
    }

    // On a large page only the lines near the view are coloured: jumping to the
    // end does not colour the megabytes before it, and what is shown is coloured.
    void largePageColoursOnlyNearTheView()
    {
        using B = QsciScintillaBase;
        m_window->resize(800, 600);
        m_document->Text1()->setGeometry(0, 0, 800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QString page;
        const QString line = QStringLiteral("<P CLASS=\"x\">text</P>\r\n");
        while (page.size() < 3 * EditorDocument::kLargeTextBytes)
            page += line;
        m_document->startDocumentText(page);
        m_document->SetSelectionStart(page.size());
        m_document->Text1()->repaint();
        QsciScintilla *text1 = m_document->Text1();
        const long end = text1->SendScintilla(B::SCI_GETLENGTH);
        QCOMPARE(text1->SendScintilla(B::SCI_GETENDSTYLED), end);
        const long lastTag = end - line.size();
        QVERIFY(text1->SendScintilla(B::SCI_GETSTYLEAT, lastTag) != 0); // "<P" is coloured as a tag
        QCOMPARE(text1->SendScintilla(B::SCI_GETSTYLEAT, end / 2), 0L); // far above: left plain
    }

    // With no assistive technology running the editor gets a plain accessible,
    // whose upkeep costs nothing per keystroke; once one starts, the full text
    // bridge takes over.
    void accessibleFollowsAssistiveTechnology()
    {
        m_window->show();
        QsciScintilla *text1 = m_document->Text1();
        QAccessibleInterface *plain = QAccessible::queryAccessibleInterface(text1);
        QVERIFY(plain);
        QCOMPARE(plain->role(), QAccessible::EditableText);
        QCOMPARE(plain->text(QAccessible::Name), QStringLiteral("Page"));
        QVERIFY(!plain->textInterface());

        EditorAccessibility::assistiveTechnologyChanged(true);
        QAccessibleInterface *full = QAccessible::queryAccessibleInterface(text1);
        QVERIFY(full && full->textInterface());
        m_document->SetDocumentText(QStringLiteral("abc"));
        QCOMPARE(full->textInterface()->text(0, 3), QStringLiteral("abc"));
        EditorAccessibility::assistiveTechnologyChanged(false);
    }

private:
    std::unique_ptr<QWidget> m_window;
    EditorDocument *m_document = nullptr;
};

QTEST_MAIN(TestEditorDocument)
#include "tst_editordocument.moc"
