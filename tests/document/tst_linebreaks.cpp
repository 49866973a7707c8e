// Every line break the editor shows is one of the text: whatever path puts
// text into the page (our operations, the component's own keys and drops,
// an input method), the saved file, the clipboard and GetDocumentText hold
// every line break the editor shows, and the editor's only lone LFs are its
// display breaks.
#include "core/search/findcommands.h"
#include "core/text/pagelinebreaks.h"
#include "document/filecommands.h"
#include "document/markupcommands.h"
#include "support/filebytes.h"
#include "support/findeditor.h"
#include "support/scriptedprompts.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using B = QsciScintillaBase;

const DisplayBreaks::Limits kSmallLimits{40, 120};

// Line breaks as the component shows them: CR LF, a lone CR or a lone LF.
qsizetype shownBreaks(QByteArrayView bytes)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && !(i + 1 < bytes.size() && bytes[i + 1] == '\n')))
            ++count;
    }
    return count;
}

QByteArrayView editorBuffer(const FindEditor &editor)
{
    QsciScintilla *text1 = editor.text1();
    const auto *data = static_cast<const char *>(text1->SendScintillaPtrResult(B::SCI_GETCHARACTERPOINTER));
    return {data, text1->SendScintilla(B::SCI_GETLENGTH)};
}

// The editor's buffer holds the text's line breaks as CR LF, its lone LFs
// are exactly the display breaks it records, and the text lacks none of
// the line breaks the editor shows.
QByteArray breakProblem(const FindEditor &editor)
{
    const QByteArray problem = editor.document->lineBreakProblem();
    if (!problem.isEmpty())
        return problem;
    const QByteArray text = editor.document->GetDocumentText().toUtf8();
    if (!PageLineBreaks::onlyCrLf(text))
        return "the text holds a line break other than CR LF";
    if (shownBreaks(editorBuffer(editor)) - editor.document->displayBreakCount() != shownBreaks(text))
        return "the text lacks a line break the editor shows";
    return {};
}

void sendKey(QWidget *widget, int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(widget, Qt::Key(key), modifiers);
}

// Minified mark-up on one line, so the small limits give it display breaks.
QString longLine()
{
    return QStringLiteral("<P>one price two</P><TD ALIGN=\"left\">caf\u00e9 garden</TD>").repeated(12);
}

} // namespace

class TestLineBreaks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // A replacement with a lone LF, then the component's lower-case key on
    // a selection across it, then Save: the file holds the line break.
    void replacementThenLowerCaseKeepsTheBreak()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.html"));
        QVERIFY(writeBytes(path, "<p>one price two</p>"));
        FindEditor editor;
        ScriptedPrompts prompts;
        FileCommands files(*editor.document, prompts);
        prompts.files = {path, path};
        prompts.answers = {UserPrompts::Answer::Yes};
        files.OpenDocument();
        editor.press(Search::FindButton_Click, QStringLiteral("price"), QStringLiteral("X\nY"));
        editor.press(Search::ReplaceAllButton_Click, QStringLiteral("price"), QStringLiteral("X\nY"));
        QVERIFY(files.SaveDocument());
        QCOMPARE(readBytes(path), QByteArray("<p>one X\r\nY two</p>\r\n"));

        QsciScintilla *text1 = editor.text1();
        text1->setFocus();
        sendKey(text1, Qt::Key_Home, Qt::ControlModifier);
        sendKey(text1, Qt::Key_Down, Qt::ShiftModifier);
        sendKey(text1, Qt::Key_Right, Qt::ShiftModifier);
        sendKey(text1, Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(breakProblem(editor), QByteArray());
        QVERIFY(files.SaveDocument());
        QCOMPARE(readBytes(path), QByteArray("<p>one x\r\ny two</p>\r\n"));
    }

    // Each path that puts text into the page, with each kind of line break
    // in what it puts there, on a short page and on one with display
    // breaks; then each of the component's keys that copy text around what
    // went in.
    void everyInsertionPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("broken");
        const QStringList paths = {QStringLiteral("ReplaceSelection"),
                                   QStringLiteral("SetDocumentText"),
                                   QStringLiteral("Edit menu paste"),
                                   QStringLiteral("component paste"),
                                   QStringLiteral("drop"),
                                   QStringLiteral("input method"),
                                   QStringLiteral("Replace"),
                                   QStringLiteral("Replace All")};
        const QList<std::pair<const char *, QString>> texts = {{"lone LF", QStringLiteral("X\nY")},
                                                               {"lone CR", QStringLiteral("X\rY")},
                                                               {"CR LF", QStringLiteral("X\r\nY")}};
        for (const QString &path : paths) {
            for (const auto &[name, text] : texts) {
                for (const bool broken : {false, true}) {
                    QTest::addRow("%s, %s, %s", qPrintable(path), name, broken ? "display breaks" : "short page")
                        << path << text << broken;
                }
            }
        }
    }
    void everyInsertionPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, inserted);
        QFETCH(bool, broken);
        FindEditor editor(broken ? kSmallLimits : DisplayBreaks::Limits{});
        EditorDocument &document = *editor.document;
        QsciScintilla *text1 = editor.text1();
        const QString page = QStringLiteral("<HTML>\r\n") +
                             (broken ? longLine() : QStringLiteral("<P>one price two</P>")) +
                             QStringLiteral("\r\n</HTML>\r\n");
        document.startDocumentText(page);
        QCOMPARE(document.displayBreakCount() > 0, broken);
        const qsizetype at = page.indexOf(QStringLiteral("price"));
        document.SetSelectionStart(at);
        document.SetSelectionLength(5);
        text1->setFocus();
        QClipboard &clipboard = *QApplication::clipboard();

        if (path == QStringLiteral("ReplaceSelection")) {
            document.ReplaceSelection(inserted);
        } else if (path == QStringLiteral("SetDocumentText")) {
            document.SetDocumentText(page.left(at) + inserted + page.mid(at + 5));
        } else if (path == QStringLiteral("Edit menu paste")) {
            clipboard.setText(inserted);
            MarkupCommands::PasteText(document, clipboard);
        } else if (path == QStringLiteral("component paste")) {
            clipboard.setText(inserted);
            sendKey(text1, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (path == QStringLiteral("drop")) {
            QMimeData data;
            data.setText(inserted);
            const QPoint point = text1->viewport()->rect().center();
            QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(text1->viewport(), &enter);
            QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(text1->viewport(), &drop);
        } else if (path == QStringLiteral("input method")) {
            QInputMethodEvent event;
            event.setCommitString(inserted);
            QApplication::sendEvent(text1, &event);
        } else if (path == QStringLiteral("Replace")) {
            editor.press(Search::FindButton_Click, QStringLiteral("price"), inserted);
            editor.press(Search::ReplaceButton_Click, QStringLiteral("price"), inserted);
        } else {
            editor.press(Search::ReplaceAllButton_Click, QStringLiteral("price"), inserted);
        }
        QVERIFY2(document.GetDocumentText().contains(QStringLiteral("X\r\nY")), qPrintable(path));
        QCOMPARE(breakProblem(editor), QByteArray());

        // The component's own keys, each on a selection around what went in.
        const qsizetype x = document.GetDocumentText().indexOf(QStringLiteral("X\r\nY"));
        const QList<std::pair<int, Qt::KeyboardModifiers>> keys = {
            {Qt::Key_U, Qt::ControlModifier},
            {Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier},
            {Qt::Key_D, Qt::ControlModifier},
            {Qt::Key_T, Qt::ControlModifier},
            {Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier},
        };
        for (const auto &[key, modifiers] : keys) {
            document.SetSelectionStart(x - 2);
            document.SetSelectionLength(7);
            sendKey(text1, key, modifiers);
            QVERIFY2(breakProblem(editor).isEmpty(),
                     (QKeySequence(key | modifiers).toString() + QStringLiteral(": ") + breakProblem(editor))
                         .toUtf8()
                         .constData());
            // A copy carries every line break of what it copies.
            document.SetSelectionStart(x - 2);
            document.SetSelectionLength(7);
            sendKey(text1, Qt::Key_Insert, Qt::ControlModifier);
            QCOMPARE(clipboard.text(), document.GetSelectedText());
            QVERIFY(PageLineBreaks::onlyCrLf(clipboard.text().toUtf8()));
        }

        // What is saved holds every line break the editor shows.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("saved.html"));
        ScriptedPrompts prompts;
        FileCommands files(document, prompts);
        prompts.files = {file};
        files.SaveDocumentAs();
        const QByteArray saved = readBytes(file);
        QCOMPARE(shownBreaks(saved), shownBreaks(editorBuffer(editor)) - document.displayBreakCount() + 1);
    }

    // Edits whose ends fall between the CR and the LF of a line break (a
    // selection set by position, a find text that starts or ends inside one)
    // leave whole line breaks, through our operations and the component's.
    void editsInsideALineBreak_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("expected");
        // "ab" CR LF "cd": the CR is at 2, the LF at 3.
        QTest::newRow("insert between CR and LF") << 3 << 0 << QStringLiteral("x") << QStringLiteral("ab\r\nx\r\ncd");
        QTest::newRow("delete the LF") << 3 << 1 << QString() << QStringLiteral("ab\r\ncd");
        QTest::newRow("delete the CR") << 2 << 1 << QString() << QStringLiteral("ab\r\ncd");
        QTest::newRow("replace the CR") << 1 << 2 << QStringLiteral("Z") << QStringLiteral("aZ\r\ncd");
        QTest::newRow("replace the LF") << 3 << 2 << QStringLiteral("Z") << QStringLiteral("ab\r\nZd");
        QTest::newRow("the whole break") << 2 << 2 << QString() << QStringLiteral("abcd");
    }
    void editsInsideALineBreak()
    {
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, inserted);
        QFETCH(QString, expected);
        FindEditor editor;
        EditorDocument &document = *editor.document;
        document.startDocumentText(QStringLiteral("ab\r\ncd"));
        document.SetSelectionStart(start);
        document.SetSelectionLength(length);
        document.ReplaceSelection(inserted);
        QCOMPARE(document.GetDocumentText(), expected);
        QCOMPARE(breakProblem(editor), QByteArray());
        // The caret stands after what was inserted, outside any line break.
        const qsizetype caret = document.selectionStart();
        QVERIFY(!(expected.mid(caret - 1, 2) == QStringLiteral("\r\n")));
        editor.text1()->undo();
        QCOMPARE(document.GetDocumentText(), QStringLiteral("ab\r\ncd"));
    }

    // The component's keys on a selection that starts or ends inside a line
    // break (which only a position set by the program can make).
    void componentKeysOnASelectionInsideALineBreak_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        const QList<std::tuple<const char *, int, Qt::KeyboardModifiers>> keys = {
            {"duplicate", Qt::Key_D, Qt::ControlModifier},
            {"lower case", Qt::Key_U, Qt::ControlModifier},
            {"upper case", Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier},
            {"transpose", Qt::Key_T, Qt::ControlModifier},
            {"typing", Qt::Key_Q, Qt::NoModifier},
            {"delete", Qt::Key_Delete, Qt::NoModifier},
            {"backspace", Qt::Key_Backspace, Qt::NoModifier},
            {"enter", Qt::Key_Return, Qt::NoModifier},
            {"cut line", Qt::Key_L, Qt::ControlModifier},
        };
        // "ab" CR LF "cd" CR LF "ef": CRs at 2 and 6.
        const QList<std::tuple<const char *, int, int>> selections = {
            {"caret between CR and LF", 3, 0},
            {"from between CR and LF", 3, 3},
            {"up to between CR and LF", 1, 2},
            {"from one break into the next", 3, 4},
        };
        for (const auto &[keyName, key, modifiers] : keys) {
            for (const auto &[selectionName, start, length] : selections)
                QTest::addRow("%s, %s", keyName, selectionName) << key << int(modifiers) << start << length;
        }
    }
    void componentKeysOnASelectionInsideALineBreak()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, start);
        QFETCH(int, length);
        for (const bool broken : {false, true}) {
            FindEditor editor(broken ? kSmallLimits : DisplayBreaks::Limits{});
            EditorDocument &document = *editor.document;
            const QString tail = broken ? longLine() : QStringLiteral("ef");
            document.startDocumentText(QStringLiteral("ab\r\ncd\r\n") + tail);
            QCOMPARE(document.displayBreakCount() > 0, broken);
            document.SetSelectionStart(start);
            document.SetSelectionLength(length);
            editor.text1()->setFocus();
            sendKey(editor.text1(), key, Qt::KeyboardModifiers(modifiers));
            QCOMPARE(breakProblem(editor), QByteArray());
        }
    }

    // The component's duplicate command reached without a key (so nothing
    // widened the selection first), on a selection from between one CR and
    // its LF to between the next: the copy it inserts starts with that LF,
    // right after a CR, and ends with a CR; both breaks stay whole.
    void componentDuplicateFromInsideALineBreak()
    {
        for (const bool broken : {false, true}) {
            FindEditor editor(broken ? kSmallLimits : DisplayBreaks::Limits{});
            EditorDocument &document = *editor.document;
            const QString tail = broken ? longLine() : QStringLiteral("z");
            document.startDocumentText(QStringLiteral("x\r\ny\r\n") + tail);
            document.SetSelectionStart(2);
            document.SetSelectionLength(3);
            editor.text1()->SendScintilla(B::SCI_SELECTIONDUPLICATE);
            QCOMPARE(breakProblem(editor), QByteArray());
            QCOMPARE(document.GetDocumentText(), QStringLiteral("x\r\ny\r\ny\r\n") + tail);
            editor.text1()->undo();
            QCOMPARE(document.GetDocumentText(), QStringLiteral("x\r\ny\r\n") + tail);
        }
    }
};

QTEST_MAIN(TestLineBreaks)
#include "tst_linebreaks.moc"
