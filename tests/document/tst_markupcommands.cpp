// Tag pairs, clipboard commands and the message commands.
#include "document/editordocument.h"
#include "document/markupcommands.h"
#include "support/editorfixture.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

using namespace MarkupCommands;

// Calls the tag, clipboard and message commands as plain functions and compares the text, the
// caret and the clipboard afterwards. A new editor is built before every test function and before
// each row of tagPairs, and the clipboard, which outlives the editor, is set back to a known word.
// Tests place the selection in two steps, start and then length, before they call a command. The
// message test uses no document and reads back what a scripted prompt object recorded.
class TestMarkupCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Switched on before the first editor is built, so that paths asked of QStandardPaths lead to
    // test locations and not to the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_editor = std::make_unique<EditorFixture>();
        m_document = m_editor->document;
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    // m_document is borrowed from the fixture, so it may be used only between init and cleanup.
    void cleanup() { m_editor.reset(); }

    void tagPairs_data()
    {
        // An index into the commands array in tagPairs: a new row needs its function at the same
        // place there.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("piece");
        QTest::newRow("bold") << 0 << QStringLiteral("<B>\r\n</B>\r\n");
        QTest::newRow("italics") << 1 << QStringLiteral("<I>\r\n</I>\r\n");
        QTest::newRow("centre") << 2 << QStringLiteral("<CENTER>\r\n</CENTER>\r\n");
    }
    // The selection is replaced, not wrapped, and the caret follows the piece.
    void tagPairs()
    {
        QFETCH(int, which);
        QFETCH(QString, piece);
        m_document->SetDocumentText(QStringLiteral("one word here"));
        m_document->SetSelectionStart(4);
        m_document->SetSelectionLength(4);
        const std::array<void (*)(EditorDocument &), 3> commands{InsertBold, InsertItalics, InsertCentre};
        commands[std::size_t(which)](*m_document);
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("one ") + piece + QStringLiteral(" here"));
        // For bold the piece has 3 + 2 + 4 + 2 = 11 characters, so the caret stands at 4 + 11 =
        // 15, behind the final line break.
        QCOMPARE(m_document->selectionStart(), 4 + piece.size());
        QCOMPARE(m_document->selectionLength(), 0);
    }

    void boldInEmptyEditor()
    {
        m_document->SetDocumentText(QString());
        InsertBold(*m_document);
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("<B>\r\n</B>\r\n"));
        QCOMPARE(m_document->selectionStart(), 11);
    }

    void cutAndCopy()
    {
        QClipboard &clipboard = *QApplication::clipboard();
        m_document->SetDocumentText(QStringLiteral("abcdef"));
        m_document->SetSelectionStart(2);
        CutText(*m_document, clipboard); // nothing selected: nothing changes
        CopyText(*m_document, clipboard);
        // The word set in init is still there, which shows that neither command emptied or
        // overwrote the clipboard when there was nothing to take.
        QCOMPARE(clipboard.text(), QStringLiteral("before"));
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("abcdef"));

        m_document->SetSelectionLength(3);
        CopyText(*m_document, clipboard);
        QCOMPARE(clipboard.text(), QStringLiteral("cde"));
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("abcdef"));

        // The copy above left "cde" on the clipboard. Another text is put there first, so that
        // finding "cde" again proves the cut wrote it.
        clipboard.setText(QStringLiteral("x"));
        CutText(*m_document, clipboard);
        QCOMPARE(clipboard.text(), QStringLiteral("cde"));
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("abf"));
        QCOMPARE(m_document->selectionStart(), 2);
    }

    void pasteAndDelete()
    {
        QClipboard &clipboard = *QApplication::clipboard();
        m_document->SetDocumentText(QStringLiteral("abcdef"));
        m_document->SetSelectionStart(1);
        m_document->SetSelectionLength(3);
        clipboard.setText(QStringLiteral("one\ntwo"));
        PasteText(*m_document, clipboard);
        // The selection "bcd" gives way to the pasted text, whose lone line feed arrives as CR LF.
        // That makes 8 characters from position 1, hence the caret at 9.
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("aone\r\ntwoef"));
        QCOMPARE(m_document->selectionStart(), 9);

        clipboard.clear();
        m_document->SetSelectionStart(0);
        m_document->SetSelectionLength(3);
        PasteText(*m_document, clipboard); // no text on the clipboard: the selection just goes
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("e\r\ntwoef"));

        m_document->SetSelectionStart(0);
        DeleteText(*m_document); // nothing selected: unlike the Delete key, nothing goes
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("e\r\ntwoef"));
        // Three characters from the start are "e", CR and LF, so the line break goes as a whole.
        m_document->SetSelectionLength(3);
        DeleteText(*m_document);
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("twoef"));
    }

    // A rectangle (Alt+drag): the commands take its columns, never the text
    // between its corners that lies outside it.
    void rectangleSelection()
    {
        using B = QsciScintillaBase;
        QClipboard &clipboard = *QApplication::clipboard();
        // The same letters on each line: a rectangle's columns are where its
        // corners stand on the screen.
        const QString page = QStringLiteral("abcd\r\nabcd\r\nabcd");
        auto selectRectangle = [this] {
            // From column 1 of the first line to column 3 of the last.
            m_document->Text1()->SendScintilla(B::SCI_SETRECTANGULARSELECTIONANCHOR, 1);
            // Each line takes 6 positions with its CR LF, so the last line begins at 12 and its
            // column 3 is 12 + 3 = 15. Columns 1 to 3 hold "bc" on each line.
            m_document->Text1()->SendScintilla(B::SCI_SETRECTANGULARSELECTIONCARET, 15);
            QVERIFY(m_document->Text1()->SendScintilla(B::SCI_SELECTIONISRECTANGLE));
        };
        m_document->SetDocumentText(page);
        selectRectangle();
        CopyText(*m_document, clipboard);
        // Only the beginning is compared, which leaves room for a line end after the last row. A
        // failure prints the bytes in hex, where CR and LF can be told apart.
        QVERIFY2(clipboard.text().startsWith(QStringLiteral("bc\r\nbc\r\nbc")),
                 qPrintable(clipboard.text().toUtf8().toHex()));
        QCOMPARE(m_document->GetDocumentText(), page);

        CutText(*m_document, clipboard);
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("ad\r\nad\r\nad"));
        // A single undo must bring back all three rows, so the cut has to be one undo step.
        m_document->Text1()->undo();
        QCOMPARE(m_document->GetDocumentText(), page);

        selectRectangle();
        DeleteText(*m_document);
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("ad\r\nad\r\nad"));
        m_document->Text1()->undo();

        clipboard.setText(QStringLiteral("X"));
        selectRectangle();
        PasteText(*m_document, clipboard);
        // The check is loose on purpose of scope: it fixes the start and the end of the text and
        // that no line break is damaged, but not what the rows between look like.
        QVERIFY2(m_document->GetDocumentText().startsWith(QStringLiteral("aX")),
                 qPrintable(m_document->GetDocumentText()));
        QVERIFY(m_document->GetDocumentText().endsWith(QStringLiteral("d")));
        QCOMPARE(m_document->lineBreakProblem(), QByteArray());
    }

    void messages()
    {
        ScriptedPrompts prompts;
        SelectAllMessage(prompts);
        ShowHelp(prompts);
        AboutMessage(prompts);
        // The prompts are recorded in call order, so the indexes below follow the three calls
        // above.
        QCOMPARE(prompts.shown.size(), 3);
        QCOMPARE(prompts.shown[0].text, QStringLiteral("Don't know"));
        QCOMPARE(prompts.shown[0].title, QString());
        QCOMPARE(prompts.shown[1].text, QStringLiteral("Still needs to be done"));
        QCOMPARE(prompts.shown[1].title, QStringLiteral("Error...."));
        QVERIFY(prompts.shown[2].text.startsWith(QStringLiteral("Quillmere\r\n")));
        QVERIFY(prompts.shown[2].text.contains(QStringLiteral("2026")));
        QCOMPARE(prompts.shown[2].title, QString());
        for (const auto &shown : prompts.shown)
            QCOMPARE(shown.buttons, UserPrompts::Buttons::Ok);
    }

private:
    std::unique_ptr<EditorFixture> m_editor;
    EditorDocument *m_document = nullptr;
};

// Supplies main with the application object that the widgets and the clipboard need. The moc
// output is included below it because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestMarkupCommands)
#include "tst_markupcommands.moc"
