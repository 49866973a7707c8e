// Find and Find Again search the editor's own bytes: the answer is the text
// search's, whatever the characters, the lines and the edits in between, on
// an editor that holds long lines broken into display lines and on one that
// holds them whole.
#include "document/editordocument.h"
#include "document/findreplace.h"

#include "core/search/findcommands.h"
#include "core/text/displaybreaks.h"
#include "support/stringeditor.h"

#include <Qsci/qsciscintilla.h>

#include <QKeyEvent>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

Q_DECLARE_METATYPE(DisplayBreaks::Limits)

namespace {

// A text of `count` pieces picked at random.
QString randomText(QRandomGenerator &random, const QStringList &pieces, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += pieces[random.bounded(int(pieces.size()))];
    return text;
}

// The real editor with the find controller on it, holding long lines whole or
// broken into display lines by `limits`.
struct FindOnEditor
{
    explicit FindOnEditor(const DisplayBreaks::Limits &limits) { document.setDisplayLimits(limits); }

    // The buttons' side of the controller, which is what its dialog is made with.
    Search::Editor &buttons()
    {
        find.ShowFind();
        find.dialog()->hide();
        return *buttonsSide;
    }

    QWidget host;
    EditorDocument &document = *new EditorDocument(&host);
    Search::Editor *buttonsSide = nullptr;
    FindReplace find{document,
                     [this](Search::State &, Search::Editor &editor) {
                         buttonsSide = &editor;
                         return new QWidget;
                     },
                     {}};
};

} // namespace

class TestFindReplace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void searchAgreesWithTheTextSearch_data() { displayLimits(); }
    void searchAgreesWithTheTextSearch();
    void searchLeavesTheEditingGapWhereItIs_data();
    void searchLeavesTheEditingGapWhereItIs();
    void replaceAllAgreesWithTheTextReplaceAll_data() { displayLimits(); }
    void replaceAllAgreesWithTheTextReplaceAll();
    void buttonsAgreeWithTheTextEditor_data() { displayLimits(); }
    void buttonsAgreeWithTheTextEditor();
    void inputDuringAReplaceAllStartedByHeldInputWaits();
    void escapeDuringAReplaceAllIsKept();
    void replaceAllOnALargePage_data() { displayLimits(); }
    void replaceAllOnALargePage();

private:
    static void displayLimits()
    {
        QTest::addColumn<DisplayBreaks::Limits>("limits");
        QTest::newRow("lines whole") << DisplayBreaks::Limits{};
        // A break every few characters: matches, selections and edits meet them.
        QTest::newRow("small display limit") << DisplayBreaks::Limits{6, 18};
    }
};

void TestFindReplace::searchAgreesWithTheTextSearch()
{
    QFETCH(DisplayBreaks::Limits, limits);
    FindOnEditor editor(limits);
    EditorDocument &document = editor.document;
    FindReplace &find = editor.find;

    // Characters of every UTF-8 length, pairs, line breaks, and letters whose
    // case partners differ in length (Kelvin sign, long s).
    const QStringList pieces = {QStringLiteral("a"),      QStringLiteral("A"),      QStringLiteral("\u00E9"),
                                QStringLiteral("\u00C9"), QStringLiteral("\u20AC"), QStringLiteral("\U0001F33B"),
                                QStringLiteral("\r\n"),   QStringLiteral("k"),      QStringLiteral("\u212A"),
                                QStringLiteral("s"),      QStringLiteral("\u017F"), QStringLiteral("<P>"),
                                QStringLiteral("garden"), QStringLiteral("GARDEN"), QStringLiteral(" ")};
    QRandomGenerator random(20261222);
    int found = 0;
    qsizetype breaks = 0;
    for (int round = 0; round < 150; ++round) {
        QString text = randomText(random, pieces, int(random.bounded(1, 120)));
        document.startDocumentText(text);
        breaks += document.displayBreakCount();
        for (int edit = 0; edit < 2; ++edit) {
            for (int search = 0; search < 20; ++search) {
                QString findText;
                if (random.bounded(4) != 0) {
                    findText = text.mid(random.bounded(int(text.size())), random.bounded(1, 6));
                    if (random.bounded(2))
                        findText = findText.toUpper();
                } else {
                    findText = randomText(random, pieces, int(random.bounded(0, 3)));
                }
                const qsizetype start = random.bounded(-1, int(text.size()) + 3);
                // A page with breaks is searched in pieces: down to a byte each.
                find.setPieceLimits({random.bounded(1, 12), 0});
                for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                    const qsizetype expected = Search::search(start, text, findText, cs);
                    QCOMPARE(find.search(start, findText, cs), expected);
                    found += expected > 0 ? 1 : 0;
                }
            }
            // An edit anywhere (between a CR and its LF too), as a Find Again
            // right after typing meets it.
            const qsizetype at = random.bounded(int(text.size()) + 1);
            const QString inserted = randomText(random, pieces, 2);
            document.SetSelectionStart(at);
            document.ReplaceSelection(inserted);
            text = document.GetDocumentText();
        }
    }
    QVERIFY(found > 2000);
    QCOMPARE(breaks > 0, limits.longest < DisplayBreaks::Limits{}.longest);
}

// After an edit the editor's bytes lie in two pieces, either side of the
// place typed at (the editing gap); a search from the page's start reads them
// there, without making them one piece, and finds what the text search finds
// before, after and across that place. The page is long enough for the
// lookups of positions, which read a few kilobytes around the search's start
// and the page's end, to leave the gap where it is.
void TestFindReplace::searchLeavesTheEditingGapWhereItIs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("at"); // where `typed` goes in
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<Qt::CaseSensitivity>("cs");
    const QString filler = QStringLiteral("<P>filler line</P>\r\n").repeated(300);
    auto row = [&](const char *name, const QString &middle, int at, const QString &typed, const QString &findText,
                   Qt::CaseSensitivity cs) {
        QTest::newRow(name) << filler + middle + filler << int(filler.size()) + at << typed << findText << cs;
    };
    row("before the gap", QStringLiteral("the den and the garden path"), 20, QStringLiteral("x"), QStringLiteral("den"),
        Qt::CaseSensitive);
    row("after the gap", QStringLiteral("the path and the lawn"), 3, QStringLiteral("x"), QStringLiteral("lawn"),
        Qt::CaseSensitive);
    row("across the gap, case on", QStringLiteral("the den path"), 4, QStringLiteral("gar"), QStringLiteral("garden"),
        Qt::CaseSensitive);
    row("across the gap, case off", QStringLiteral("the DEN path"), 4, QStringLiteral("Gar"), QStringLiteral("gARden"),
        Qt::CaseInsensitive);
    row("non-ASCII across the gap", QStringLiteral("x \u00E9 au lait \u65E5\u672C"), 2, QStringLiteral("caf"),
        QStringLiteral("CAF\u00C9"), Qt::CaseInsensitive);
    row("a look-alike of three bytes across the gap", QStringLiteral("a \u212A b"), 2, QStringLiteral("k"),
        QStringLiteral("KK"), Qt::CaseInsensitive);
    row("none", QStringLiteral("the den path"), 4, QStringLiteral("gar"), QStringLiteral("lawn"), Qt::CaseInsensitive);
    QTest::newRow("at the page's start") << QStringLiteral("zephyrine ") + filler + filler << int(filler.size()) + 10
                                         << QStringLiteral("x") << QStringLiteral("zephyrine") << Qt::CaseSensitive;
    QTest::newRow("at the page's end") << filler + filler + QStringLiteral("zephyrine") << int(filler.size())
                                       << QStringLiteral("x") << QStringLiteral("zephyrine") << Qt::CaseSensitive;
}

void TestFindReplace::searchLeavesTheEditingGapWhereItIs()
{
    QFETCH(QString, text);
    QFETCH(int, at);
    QFETCH(QString, typed);
    QFETCH(QString, findText);
    QFETCH(Qt::CaseSensitivity, cs);
    FindOnEditor editor(DisplayBreaks::Limits{});
    EditorDocument &document = editor.document;
    QsciScintilla *text1 = document.Text1();
    auto gap = [text1] { return text1->SendScintilla(QsciScintillaBase::SCI_GETGAPPOSITION); };
    document.startDocumentText(text);
    document.SetSelectionStart(at);
    document.ReplaceSelection(typed);
    const QString edited = text.first(at) + typed + text.sliced(at);
    QCOMPARE(gap(), long(edited.first(at + typed.size()).toUtf8().size()));
    QCOMPARE(editor.find.search(1, findText, cs), Search::search(1, edited, findText, cs));
    QVERIFY(gap() < text1->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
}

namespace {

struct QuietDialog : Search::Dialog
{
    QStringList messages;
    void showMessage(const QString &text) override { messages.append(text); }
    void setReplaceButtonsEnabled(bool) override { }
    void hideDialog() override { }
};

// The text with every line break made CR LF: a lone CR or LF is one.
QString crLfOnly(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// Where `index` of `text` lands in crLfOnly(text): between a CR and its LF
// it stays there.
qsizetype crLfIndex(const QString &text, qsizetype index)
{
    const qsizetype at = crLfOnly(text.first(index)).size();
    return index > 0 && index < text.size() && text[index - 1] == u'\r' && text[index] == u'\n' ? at - 1 : at;
}

// Replace All pressed on the editor, which holds `text`: the page and the
// caret are the text's own Replace All's, one Undo goes back to `text` and
// Redo forward again. The page after it goes to `replaced`.
void checkReplaceAll(EditorDocument &document, Search::Editor &buttons, const QString &text, Search::State state,
                     const Search::Press &press, QString *replaced)
{
    const Search::TextEdit expected =
        Search::replaceAllEdit(text, document.selectionStart(), document.selectionLength(), state.SearchPos,
                               press.findText, press.replacement, press.cs);
    QuietDialog dialog;
    Search::ReplaceAllButton_Click(state, buttons, dialog, press);
    const QString context =
        QStringLiteral("text \"%1\" find \"%2\" replacement \"%3\"").arg(text, press.findText, press.replacement);
    // A find text may start or end between a CR and its LF: the editor
    // keeps every line break whole, as CR LF.
    const QString result = QString(text).replace(expected.start, expected.end - expected.start, expected.text);
    *replaced = crLfOnly(result);
    QVERIFY2(document.GetDocumentText() == *replaced, qPrintable(context));
    QVERIFY2(document.selectionStart() == crLfIndex(result, expected.caret), qPrintable(context));
    QCOMPARE(dialog.messages, QStringList{Search::Texts::doneReplacing()});
    // One step back, and forward again to the same page.
    document.Text1()->undo();
    QVERIFY2(document.GetDocumentText() == text, qPrintable(context));
    document.Text1()->redo();
    QVERIFY2(document.GetDocumentText() == *replaced, qPrintable(context));
    QVERIFY2(document.lineBreakProblem().isEmpty(), qPrintable(context));
}

} // namespace

// Replace All runs on the editor's bytes where it can: the page, the caret and
// the one undo step are what the text's own Replace All gives, whatever the
// selection, SearchPos and characters.
void TestFindReplace::replaceAllAgreesWithTheTextReplaceAll()
{
    QFETCH(DisplayBreaks::Limits, limits);
    FindOnEditor editor(limits);
    EditorDocument &document = editor.document;
    Search::Editor &buttons = editor.buttons();

    const QStringList pieces = {QStringLiteral("a"),      QStringLiteral("A"),      QStringLiteral("\u00E9"),
                                QStringLiteral("\u00C9"), QStringLiteral("\u20AC"), QStringLiteral("\U0001F33B"),
                                QStringLiteral("\r\n"),   QStringLiteral("\u212A"), QStringLiteral("k"),
                                QStringLiteral("\u017F"), QStringLiteral("s"),      QStringLiteral(" ")};
    const QStringList replacementPieces = pieces + QStringList{QStringLiteral("\n"), QStringLiteral("\r")};
    QRandomGenerator random(20261223);
    qsizetype breaks = 0;
    for (int round = 0; round < 300; ++round) {
        const QString text = randomText(random, pieces, int(random.bounded(1, 60)));
        document.startDocumentText(text);
        breaks += document.displayBreakCount();
        const qsizetype selStart = random.bounded(int(text.size()) + 1);
        document.SetSelectionStart(selStart);
        document.SetSelectionLength(random.bounded(int(text.size() - selStart) + 1));
        Search::Press press;
        press.findText = random.bounded(3) != 0 ? text.mid(random.bounded(int(text.size())), random.bounded(1, 4))
                                                : randomText(random, replacementPieces, 1);
        // Half a pair cannot be typed, and a page cannot hold what replacing it leaves.
        if (QString::fromUtf8(press.findText.toUtf8()) != press.findText)
            continue;
        // A replacement may bring a lone CR or LF, which the editor makes CR LF.
        press.replacement = randomText(random, replacementPieces, int(random.bounded(3)));
        press.cs = random.bounded(2) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        Search::State state{qsizetype(random.bounded(int(text.size()) + 3))};
        // In pieces down to a few bytes, as a large page takes it.
        editor.find.setPieceLimits({random.bounded(1, 16), random.bounded(0, 8)});
        QString replaced;
        checkReplaceAll(document, buttons, text, state, press, &replaced);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(breaks > 0, limits.longest < DisplayBreaks::Limits{}.longest);
}

namespace {

// Between a CR and its LF, or the halves of a pair: the editor keeps a
// selection out of either, where the string editor does not.
bool partsCharacter(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() &&
           ((text[at - 1] == u'\r' && text[at] == u'\n') ||
            (text[at - 1].isHighSurrogate() && text[at].isLowSurrogate()));
}

bool hasLoneLineBreak(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if ((text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) ||
            (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')))
            return true;
    }
    return false;
}

} // namespace

// Find, Find Again, Replace and Replace All pressed at random, with the user's
// selection moved in between: the editor's page, selection, SearchPos and the
// dialog's messages after every press are those of the same presses on the
// string editor.
void TestFindReplace::buttonsAgreeWithTheTextEditor()
{
    QFETCH(DisplayBreaks::Limits, limits);
    FindOnEditor editor(limits);
    EditorDocument &document = editor.document;
    Search::Editor &buttons = editor.buttons();

    const QStringList pieces = {QStringLiteral("a"),      QStringLiteral("A"),          QStringLiteral("\u00E9"),
                                QStringLiteral("\u20AC"), QStringLiteral("\U0001F33B"), QStringLiteral("\r\n"),
                                QStringLiteral("\u212A"), QStringLiteral("k"),          QStringLiteral("<P>"),
                                QStringLiteral(" ")};
    QRandomGenerator random(20270102);
    qsizetype breaks = 0;
    int replaced = 0;
    for (int round = 0; round < 60; ++round) {
        StringEditor model;
        model.m_text = randomText(random, pieces, int(random.bounded(1, 80)));
        document.startDocumentText(model.m_text);
        Search::State modelState;
        Search::State state;
        for (int step = 0; step < 30; ++step) {
            const QString &text = model.m_text;
            Search::Press press;
            press.findText = random.bounded(4) != 0 && !text.isEmpty()
                                 ? text.mid(random.bounded(int(text.size())), random.bounded(1, 5))
                                 : randomText(random, pieces, int(random.bounded(2)));
            if (QString::fromUtf8(press.findText.toUtf8()) != press.findText || press.findText.startsWith(u'\n') ||
                press.findText.endsWith(u'\r'))
                continue; // half a pair or half a line break
            press.replacement = randomText(random, pieces, int(random.bounded(3)));
            press.cs = random.bounded(2) ? Qt::CaseSensitive : Qt::CaseInsensitive;
            if (random.bounded(5) == 0) {
                // The user selects elsewhere.
                const qsizetype start = random.bounded(int(text.size()) + 1);
                const qsizetype end = start + random.bounded(int(text.size() - start) + 1);
                if (partsCharacter(text, start) || partsCharacter(text, end))
                    continue;
                model.select(start, end - start);
                document.SetSelectionStart(start);
                document.SetSelectionLength(end - start);
            }
            QuietDialog modelDialog;
            QuietDialog dialog;
            const int button = int(random.bounded(4));
            const auto click = button == 0   ? &Search::FindButton_Click
                               : button == 1 ? &Search::FindNextButton_Click
                               : button == 2 ? &Search::ReplaceButton_Click
                                             : &Search::ReplaceAllButton_Click;
            // What the presses replace must not part a line break either.
            if (button >= 2 &&
                (partsCharacter(text, model.m_selStart) || partsCharacter(text, model.m_selStart + model.m_selLength)))
                continue;
            if (button == 3) {
                const Search::TextEdit edit =
                    Search::replaceAllEdit(text, model.m_selStart, model.m_selLength, modelState.SearchPos,
                                           press.findText, press.replacement, press.cs);
                const QString after = QString(text).replace(edit.start, edit.end - edit.start, edit.text);
                if (hasLoneLineBreak(after))
                    continue; // half of a line break taken away, or a replacement put inside one
            }
            click(modelState, model, modelDialog, press);
            click(state, buttons, dialog, press);
            replaced += button >= 2 ? 1 : 0;
            breaks += document.displayBreakCount();
            const QString context = QStringLiteral("round %1 step %2 button %3 find \"%4\" replacement \"%5\"")
                                        .arg(round)
                                        .arg(step)
                                        .arg(button)
                                        .arg(press.findText, press.replacement);
            QVERIFY2(document.GetDocumentText() == model.m_text,
                     qPrintable(
                         context +
                         QStringLiteral(" editor \"%1\" model \"%2\"").arg(document.GetDocumentText(), model.m_text)));
            QVERIFY2(document.selectionStart() == model.m_selStart,
                     qPrintable(context + QStringLiteral(" editor %1 model %2 in \"%3\"")
                                              .arg(document.selectionStart())
                                              .arg(model.m_selStart)
                                              .arg(model.m_text)));
            QVERIFY2(document.selectionLength() == model.m_selLength, qPrintable(context));
            QVERIFY2(state.SearchPos == modelState.SearchPos, qPrintable(context));
            QVERIFY2(dialog.messages == modelDialog.messages, qPrintable(context));
        }
    }
    QVERIFY(replaced > 300);
    QCOMPARE(breaks > 0, limits.longest < DisplayBreaks::Limits{}.longest);
}

// A page past the size the editor tunes itself for (told only before each
// change), with characters of every length: Replace All in small pieces, with
// the selection and SearchPos anywhere, gives the text's own result and caret,
// and Undo and Redo go back and forth exactly.
void TestFindReplace::replaceAllOnALargePage()
{
    QFETCH(DisplayBreaks::Limits, limits);
    FindOnEditor editor(limits);
    EditorDocument &document = editor.document;
    Search::Editor &buttons = editor.buttons();
    const QStringList pieces = {QStringLiteral("<P>"),    QStringLiteral("</P>"),       QStringLiteral("caf\u00E9 "),
                                QStringLiteral("\u20AC"), QStringLiteral("\U0001F33B"), QStringLiteral("\r\n"),
                                QStringLiteral("\u212A"), QStringLiteral("k"),          QStringLiteral("words ")};
    QRandomGenerator random(20270103);
    QString text;
    while (text.toUtf8().size() <= EditorDocument::kLargeTextBytes)
        text += randomText(random, pieces, 4096);
    document.startDocumentText(text);
    QVERIFY(document.isLargeText());
    const struct
    {
        const char *find;
        const char *replacement;
        Qt::CaseSensitivity cs;
    } presses[] = {
        {"k", "\u017F\u017F", Qt::CaseInsensitive},
        {"\r\n<P>", "\n", Qt::CaseSensitive},
        {"\u00C9 ", "", Qt::CaseInsensitive},
        {"\U0001F33B", "\r\n", Qt::CaseSensitive},
    };
    for (const auto &p : presses) {
        const Search::Press press{QString::fromUtf8(p.find), QString::fromUtf8(p.replacement), p.cs};
        const qsizetype selStart = random.bounded(int(text.size()));
        document.SetSelectionStart(selStart);
        document.SetSelectionLength(random.bounded(20));
        Search::State state{qsizetype(random.bounded(int(text.size())))};
        editor.find.setPieceLimits({random.bounded(16, 256), random.bounded(0, 64)});
        QString replaced;
        checkReplaceAll(document, buttons, text, state, press, &replaced);
        if (QTest::currentTestFailed())
            return;
        text = replaced;
    }
}

namespace {

// Runs `pressed` on each key it is given.
struct KeyTarget : QWidget
{
    std::function<void()> pressed = [] {};
    QList<int> keys;
    void keyPressEvent(QKeyEvent *event) override
    {
        keys.append(event->key());
        pressed();
    }
};

QKeyEvent *keyPress(Qt::Key key, const QString &text)
{
    return new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text);
}

} // namespace

// A long Replace All keeps what is typed meanwhile; a key so kept may start
// another (the button's shortcut pressed twice), and what is typed while that
// one runs waits as well: it goes in after it, as its own step, and never
// among its pieces.
void TestFindReplace::inputDuringAReplaceAllStartedByHeldInputWaits()
{
    FindOnEditor editor(DisplayBreaks::Limits{});
    EditorDocument &document = editor.document;
    Search::Editor &buttons = editor.buttons();
    // Pieces of a few bytes: long enough for the window to paint between them.
    editor.find.setPieceLimits({8, 0});
    const QString text = QStringLiteral("<P>a b</P>\r\n").repeated(5000);
    document.startDocumentText(text);
    QuietDialog dialog;
    const Search::Press first{QStringLiteral("b"), QStringLiteral("bb"), Qt::CaseSensitive};
    const Search::Press second{QStringLiteral("bb"), QStringLiteral("c"), Qt::CaseSensitive};
    Search::State state;
    KeyTarget again;
    bool secondRan = false;
    again.pressed = [&] {
        // Typed while the second runs, at the caret (the page's end).
        QCoreApplication::postEvent(document.Text1(), keyPress(Qt::Key_X, QStringLiteral("x")));
        Search::ReplaceAllButton_Click(state, buttons, dialog, second);
        secondRan = true;
    };
    document.SetSelectionStart(text.size());
    QCoreApplication::postEvent(&again, keyPress(Qt::Key_R, QStringLiteral("r")));
    Search::ReplaceAllButton_Click(state, buttons, dialog, first);
    QVERIFY(!secondRan); // kept while the first ran
    QTRY_VERIFY(secondRan);
    QTest::qWait(50);

    const Search::TextEdit firstEdit =
        Search::replaceAllEdit(text, text.size(), 0, 0, first.findText, first.replacement, first.cs);
    const QString afterFirst = QString(text).replace(firstEdit.start, firstEdit.end - firstEdit.start, firstEdit.text);
    const Search::TextEdit secondEdit =
        Search::replaceAllEdit(afterFirst, firstEdit.caret, 0, 0, second.findText, second.replacement, second.cs);
    QString afterSecond =
        QString(afterFirst).replace(secondEdit.start, secondEdit.end - secondEdit.start, secondEdit.text);
    QCOMPARE(document.GetDocumentText(), afterSecond.insert(secondEdit.caret, u'x'));
    document.Text1()->undo();
    document.Text1()->undo();
    QCOMPARE(document.GetDocumentText(), afterFirst);
}

// Replace All cannot be given up half way: Esc pressed while it runs is a key
// like any other, kept and played back (closing the dialog it was meant for).
void TestFindReplace::escapeDuringAReplaceAllIsKept()
{
    FindOnEditor editor(DisplayBreaks::Limits{});
    Search::Editor &buttons = editor.buttons();
    editor.find.setPieceLimits({8, 0});
    editor.document.startDocumentText(QStringLiteral("<P>a b</P>\r\n").repeated(5000));
    KeyTarget dialogWindow;
    QCoreApplication::postEvent(&dialogWindow, keyPress(Qt::Key_Escape, QString()));
    QCoreApplication::postEvent(&dialogWindow, keyPress(Qt::Key_A, QStringLiteral("a")));
    QuietDialog dialog;
    Search::State state;
    Search::ReplaceAllButton_Click(state, buttons, dialog, {QStringLiteral("b"), QStringLiteral("c")});
    QVERIFY(dialogWindow.keys.isEmpty()); // kept while it ran
    QTRY_COMPARE(dialogWindow.keys, (QList<int>{Qt::Key_Escape, Qt::Key_A}));
}

QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
