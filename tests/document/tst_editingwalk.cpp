// A seeded random walk over every way of editing the page, run on an editor
// that holds its long line broken into display lines and on one that holds
// the same page without breaks (the model): after each step both show the
// same text, selection, clipboard and undo state, neither breaks the rule
// that its lone LFs are exactly its display breaks, and both save the same
// bytes. A step on display lines (a rectangle's rows there) has no
// counterpart in the model: the editor with breaks is checked on its own, and
// the model takes its text. The seed is printed when a step fails;
// QUILLMERE_WALK_SEED and QUILLMERE_WALK_STEPS run another walk.
#include "core/search/findcommands.h"
#include "core/text/pagelinebreaks.h"
#include "document/filecommands.h"
#include "document/markupcommands.h"
#include "support/filebytes.h"
#include "support/findeditor.h"
#include "support/scriptedprompts.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using B = QsciScintillaBase;

const DisplayBreaks::Limits kSmallLimits{40, 120};
const DisplayBreaks::Limits kNoBreaks{40, qsizetype(1) << 40};

const QStringList kPieces = {
    QStringLiteral("<P>"),        QStringLiteral("</P>"),   QStringLiteral("<TD ALIGN=\"left\">"),
    QStringLiteral("caf\u00e9 "), QStringLiteral("\u0416"), QStringLiteral("\U0001F33B"),
    QStringLiteral("price "),     QStringLiteral("<B>"),    QStringLiteral("a"),
    QStringLiteral("\r\n"),       QStringLiteral(" "),      QStringLiteral("<!-- x -->")};

QString randomPieces(QRandomGenerator &random, int count, bool breaks)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        const QString &piece = kPieces[random.bounded(int(kPieces.size()))];
        if (!breaks && piece.contains(u'\n'))
            continue;
        text += piece;
    }
    return text;
}

// Short lines around one long line of minified mark-up.
QString startPage(QRandomGenerator &random, qsizetype longLine)
{
    QString line;
    while (line.size() < longLine)
        line += randomPieces(random, 1, false);
    return QStringLiteral("<HTML>\r\n<HEAD><TITLE>Walk</TITLE></HEAD>\r\n") + line +
           QStringLiteral("\r\n<P>short</P>\r\n\r\n</HTML>\r\n");
}

void typeText(QWidget *widget, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A pair goes in as one key, as a keyboard gives it.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString key = text.mid(i, length);
        i += length - 1;
        if (key == QStringLiteral("\r") || key == QStringLiteral("\n")) {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(widget, &release);
    }
}

// Whether the display line at the caret, and the one before it, are whole
// lines of the page: the component's line commands work on display lines,
// so only there do the two editors agree.
bool onWholeLines(const FindEditor &editor)
{
    QsciScintilla *text1 = editor.text1();
    const long caret = text1->SendScintilla(B::SCI_GETCURRENTPOS);
    const long anchor = text1->SendScintilla(B::SCI_GETANCHOR);
    const long first = text1->SendScintilla(B::SCI_LINEFROMPOSITION, std::min(caret, anchor));
    const long last = text1->SendScintilla(B::SCI_LINEFROMPOSITION, std::max(caret, anchor));
    const long lines = text1->SendScintilla(B::SCI_GETLINECOUNT);
    for (long line = std::max(0L, first - 1); line <= std::min(lines - 1, last + 1); ++line) {
        const long end = text1->SendScintilla(B::SCI_GETLINEENDPOSITION, line);
        if (end < text1->SendScintilla(B::SCI_GETLENGTH) && text1->SendScintilla(B::SCI_GETCHARAT, end) == '\n')
            return false;
        const long start = text1->SendScintilla(B::SCI_POSITIONFROMLINE, line);
        if (start > 0 && text1->SendScintilla(B::SCI_GETCHARAT, start - 1) == '\n' &&
            !(start > 1 && text1->SendScintilla(B::SCI_GETCHARAT, start - 2) == '\r'))
            return false;
    }
    return true;
}

// Whether display lines `first` to `last` of the editor with breaks, and
// the one on either side, are whole lines of the page: a rectangle's rows
// are display lines, so only there do the two editors agree on them.
bool wholeLines(const FindEditor &editor, long first, long last)
{
    QsciScintilla *text1 = editor.text1();
    const long lines = text1->SendScintilla(B::SCI_GETLINECOUNT);
    const long from = text1->SendScintilla(B::SCI_POSITIONFROMLINE, std::max(0L, first - 1));
    const long to = last + 2 < lines ? text1->SendScintilla(B::SCI_POSITIONFROMLINE, last + 2)
                                     : text1->SendScintilla(B::SCI_GETLENGTH);
    return editor.document->breakKeeper().breaks().countIn(from, to) == 0;
}

// The longest display line of the editor, in bytes.
long longestDisplayLine(const FindEditor &editor)
{
    QsciScintilla *text1 = editor.text1();
    long longest = 0;
    for (long line = 0, lines = text1->SendScintilla(B::SCI_GETLINECOUNT); line < lines; ++line)
        longest = std::max(longest, text1->SendScintilla(B::SCI_GETLINEENDPOSITION, line) -
                                        text1->SendScintilla(B::SCI_POSITIONFROMLINE, line));
    return longest;
}

// A rectangle from the caret: `rows` display lines down, `columns` to the
// right, with the keys that select one.
void selectRectangle(FindEditor &editor, int rows, int columns)
{
    // Its columns are where the caret is on the screen: both editors show
    // the start of the lines, as the model's long line scrolls it elsewhere.
    editor.text1()->SendScintilla(B::SCI_SETXOFFSET, 0);
    editor.text1()->SendScintilla(B::SCI_CHOOSECARETX);
    for (int i = 0; i < rows; ++i)
        QTest::keyClick(editor.text1(), Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
    for (int i = 0; i < columns; ++i)
        QTest::keyClick(editor.text1(), Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier);
}

// What another program drops at text offset `at`: the pointer on that
// character, a drag that enters, moves and drops there.
void dropText(FindEditor &editor, qsizetype at, const QString &text)
{
    QsciScintilla *text1 = editor.text1();
    const long position = long(editor.document->bytePosition(at));
    text1->SendScintilla(B::SCI_SCROLLRANGE, position, position);
    const QPoint point(int(text1->SendScintilla(B::SCI_POINTXFROMPOSITION, 0, position)) + 1,
                       int(text1->SendScintilla(B::SCI_POINTYFROMPOSITION, 0, position)) + 2);
    QMimeData data;
    data.setText(text);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text1->viewport(), &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text1->viewport(), &move);
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(text1->viewport(), &drop);
}

struct Key
{
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool lineCommand = false;
};

// The component's default keys that change the text, and a few that move.
const QList<Key> kKeys = {
    {"Return", Qt::Key_Return, Qt::NoModifier},
    {"Backspace", Qt::Key_Backspace, Qt::NoModifier},
    {"Delete", Qt::Key_Delete, Qt::NoModifier},
    {"Ctrl+U", Qt::Key_U, Qt::ControlModifier},
    {"Ctrl+Shift+U", Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier},
    {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
    {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier},
    {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier},
    {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier},
    {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier},
    {"Left", Qt::Key_Left, Qt::NoModifier},
    {"Shift+Right", Qt::Key_Right, Qt::ShiftModifier},
    {"Ctrl+End", Qt::Key_End, Qt::ControlModifier},
    // On the caret's line (indenting works on the line's start): the two
    // editors agree only on whole lines.
    {"Tab", Qt::Key_Tab, Qt::NoModifier, true},
    // Words end at a display break as at a line end.
    {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, true},
    {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, true},
    {"Ctrl+Shift+Left", Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, true},
    {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, true},
    {"Ctrl+D", Qt::Key_D, Qt::ControlModifier, true},
    {"Ctrl+L", Qt::Key_L, Qt::ControlModifier, true},
    {"Ctrl+Shift+L", Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, true},
    {"Ctrl+T", Qt::Key_T, Qt::ControlModifier, true},
    {"Ctrl+Shift+T", Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, true},
    {"Ctrl+Shift+Backspace", Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier, true},
    {"Ctrl+Shift+Delete", Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier, true},
};

} // namespace

class TestEditingWalk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The component's commands reached without a key (as a program's own
    // call would: nothing widens the selection first) on selections from
    // inside one line break to inside a later one, at random: whatever they
    // copy or change, every line break stays whole, with breaks and without.
    void componentCommandsFromInsideLineBreaks()
    {
        QRandomGenerator random(20270102u);
        FindEditor broken(kSmallLimits);
        FindEditor plain(kNoBreaks);
        const QString page = startPage(random, 600);
        broken.document->startDocumentText(page);
        plain.document->startDocumentText(page);
        QVERIFY(broken.document->displayBreakCount() > 0);
        const unsigned int commands[] = {QsciScintillaBase::SCI_SELECTIONDUPLICATE, QsciScintillaBase::SCI_UPPERCASE,
                                         QsciScintillaBase::SCI_LOWERCASE, QsciScintillaBase::SCI_CLEAR};
        int ran = 0;
        for (int step = 0; step < 300; ++step) {
            const QString text = plain.document->GetDocumentText();
            const qsizetype from = text.indexOf(u'\r', random.bounded(int(text.size()) + 1)) + 1;
            const qsizetype to = from > 0 ? text.indexOf(u'\r', from + random.bounded(40)) + 1 : 0;
            if (from <= 0 || to <= 0)
                continue;
            const unsigned int command = commands[random.bounded(int(std::size(commands)))];
            ++ran;
            const QByteArray where = QByteArray("step ") + QByteArray::number(step) + ", command " +
                                     QByteArray::number(command) + " on " + QByteArray::number(from) + "+" +
                                     QByteArray::number(to - from);
            for (FindEditor *e : {&broken, &plain}) {
                e->document->SetSelectionStart(from);
                e->document->SetSelectionLength(to - from);
                e->text1()->SendScintilla(command);
                QVERIFY2(e->document->lineBreakProblem().isEmpty(), where.constData());
                QVERIFY2(PageLineBreaks::onlyCrLf(e->document->GetDocumentText().toUtf8()), where.constData());
            }
            QVERIFY2(broken.document->GetDocumentText() == plain.document->GetDocumentText(), where.constData());
            if (step % 10 == 9) {
                for (FindEditor *e : {&broken, &plain})
                    e->text1()->undo();
                QVERIFY2(broken.document->GetDocumentText() == plain.document->GetDocumentText(), where.constData());
            }
            // A page that has grown past a few KB starts again.
            if (text.size() > 6000) {
                broken.document->startDocumentText(page);
                plain.document->startDocumentText(page);
            }
        }
        QVERIFY2(ran > 150, QByteArray::number(ran).constData());
    }

    void walk_data()
    {
        QTest::addColumn<int>("limitEvery");
        QTest::addColumn<int>("limitLongest");
        QTest::addColumn<int>("longLine");
        QTest::addColumn<int>("steps");
        const int steps = qEnvironmentVariableIntValue("QUILLMERE_WALK_STEPS");
        QTest::newRow("small limits") << int(kSmallLimits.every) << int(kSmallLimits.longest) << 1200
                                      << (steps > 0 ? steps : 2500);
        const DisplayBreaks::Limits real;
        QTest::newRow("the program's limits")
            << int(real.every) << int(real.longest) << 40000 << (steps > 0 ? steps / 5 : 400);
    }
    void walk()
    {
        QFETCH(int, limitEvery);
        QFETCH(int, limitLongest);
        QFETCH(int, longLine);
        QFETCH(int, steps);
        const quint32 seed = qEnvironmentVariableIsSet("QUILLMERE_WALK_SEED")
                                 ? quint32(qEnvironmentVariableIntValue("QUILLMERE_WALK_SEED"))
                                 : 20270102u;
        QRandomGenerator random(seed);
        FindEditor broken({limitEvery, limitLongest});
        FindEditor plain(kNoBreaks);
        const QString page = startPage(random, longLine);
        broken.document->startDocumentText(page);
        plain.document->startDocumentText(page);
        QVERIFY(broken.document->displayBreakCount() > 0);
        QClipboard &clipboard = *QApplication::clipboard();
        clipboard.setText(QStringLiteral("clip\nboard"));
        QTemporaryDir dir;
        ScriptedPrompts brokenPrompts;
        ScriptedPrompts plainPrompts;
        FileCommands brokenFiles(*broken.document, brokenPrompts);
        FileCommands plainFiles(*plain.document, plainPrompts);

        QStringList done;
        for (int step = 0; step < steps; ++step) {
            // One step, drawn once, run on both editors with the same numbers.
            const qsizetype length = plain.document->textLength();
            const int kind = random.bounded(116);
            const qsizetype start = random.bounded(int(length) + 1);
            const qsizetype span = random.bounded(int(std::min<qsizetype>(length - start, 60)) + 1);
            const QString text = randomPieces(random, random.bounded(1, 5), true);
            const Key &key = kKeys[random.bounded(int(kKeys.size()))];
            const QString findText = plain.document->GetDocumentText().mid(start, random.bounded(1, 5));
            const int which = random.bounded(8);
            const int rows = random.bounded(4);
            const int columns = random.bounded(1, 8);
            const qsizetype otherStart = random.bounded(int(length) + 1);
            // Much longer than a display line may grow, from a program that
            // ends its lines with LF or CR LF.
            QString dropped = randomPieces(random, int(limitLongest / 6) * random.bounded(2, 7), true);
            if (which % 2)
                dropped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QString name;
            // The two editors' display lines differ: where a step works on
            // display lines (a rectangle's rows) they cannot agree. The one
            // with breaks is then checked on its own: its rule, its display
            // lines within their limit, and one Undo and one Redo of the step.
            bool onDisplayLines = false;
            std::function<void(FindEditor &)> run;
            if (kind < 15) {
                name = QStringLiteral("select %1+%2").arg(start).arg(span);
                run = [&](FindEditor &e) {
                    e.document->SetSelectionStart(start);
                    e.document->SetSelectionLength(span);
                };
            } else if (kind < 35) {
                name = QStringLiteral("type \"%1\"").arg(text);
                run = [&](FindEditor &e) { typeText(e.text1(), text); };
            } else if (kind < 60) {
                // The line commands only where both editors' lines are the page's.
                if (key.lineCommand && !onWholeLines(broken))
                    continue;
                name = QString::fromLatin1(key.name);
                run = [&](FindEditor &e) { QTest::keyClick(e.text1(), Qt::Key(key.key), key.modifiers); };
            } else if (kind < 68) {
                name = QStringLiteral("replace the selection with \"%1\"").arg(text);
                run = [&](FindEditor &e) { e.document->ReplaceSelection(text); };
            } else if (kind < 76) {
                const char *names[] = {"cut", "copy", "paste", "delete", "bold", "italics", "centre", "paste lines"};
                name = QString::fromLatin1(names[which]);
                run = [&](FindEditor &e) {
                    EditorDocument &d = *e.document;
                    switch (which) {
                    case 0: MarkupCommands::CutText(d, clipboard); break;
                    case 1: MarkupCommands::CopyText(d, clipboard); break;
                    case 2: MarkupCommands::PasteText(d, clipboard); break;
                    case 3: MarkupCommands::DeleteText(d); break;
                    case 4: MarkupCommands::InsertBold(d); break;
                    case 5: MarkupCommands::InsertItalics(d); break;
                    case 6: MarkupCommands::InsertCentre(d); break;
                    default:
                        clipboard.setText(text + QStringLiteral("\n") + text);
                        MarkupCommands::PasteText(d, clipboard);
                    }
                };
            } else if (kind < 86) {
                using Button = void (*)(Search::State &, Search::Editor &, Search::Dialog &, const Search::Press &);
                const Button buttons[] = {Search::FindButton_Click, Search::FindNextButton_Click,
                                          Search::ReplaceButton_Click, Search::ReplaceAllButton_Click};
                const Button button = buttons[which % 4];
                name = QStringLiteral("search button %1, \"%2\" -> \"%3\"").arg(which % 4).arg(findText, text);
                run = [&, button](FindEditor &e) { e.press(button, findText, text); };
            } else if (kind < 92) {
                name = QStringLiteral("input method commits \"%1\"").arg(text);
                run = [&](FindEditor &e) {
                    QInputMethodEvent event;
                    event.setCommitString(text);
                    QApplication::sendEvent(e.text1(), &event);
                };
            } else if (kind < 97) {
                const bool back = which % 2;
                name = back ? QStringLiteral("undo") : QStringLiteral("redo");
                run = [&, back](FindEditor &e) { back ? e.text1()->undo() : e.text1()->redo(); };
            } else if (kind < 100) {
                name = QStringLiteral("new text");
                const QString fresh = startPage(random, longLine / 2);
                run = [&, fresh](FindEditor &e) { e.document->SetDocumentText(fresh); };
            } else if (kind < 108 && limitLongest > 1000) {
                // The component lays each line a rectangle's row goes into out
                // again for every row, which on display lines of some 15 KB
                // takes seconds: rectangles are walked with the small limits.
                continue;
            } else if (kind < 103) {
                // A rectangle left selected for the steps that follow: only
                // where its rows are the page's lines.
                for (FindEditor *e : {&broken, &plain})
                    e->document->SetSelectionStart(start);
                const long line = broken.text1()->SendScintilla(B::SCI_LINEFROMPOSITION,
                                                                broken.text1()->SendScintilla(B::SCI_GETCURRENTPOS));
                if (!wholeLines(broken, line, line + rows))
                    continue;
                name = QStringLiteral("select a rectangle at %1, %2 down, %3 across").arg(start).arg(rows).arg(columns);
                run = [&](FindEditor &e) { selectRectangle(e, rows, columns); };
            } else if (kind < 108) {
                // The component's copy of a rectangle, pasted elsewhere as one.
                const auto lineOf = [&](qsizetype at) {
                    return broken.text1()->SendScintilla(B::SCI_LINEFROMPOSITION,
                                                         long(broken.document->bytePosition(at)));
                };
                onDisplayLines = !wholeLines(broken, lineOf(start), lineOf(start) + rows) ||
                                 !wholeLines(broken, lineOf(otherStart), lineOf(otherStart) + rows);
                name = QStringLiteral("copy a rectangle at %1, %2 down, %3 across, paste it at %4")
                           .arg(start)
                           .arg(rows)
                           .arg(columns)
                           .arg(otherStart);
                run = [&](FindEditor &e) {
                    e.document->SetSelectionStart(start);
                    selectRectangle(e, rows, columns);
                    QTest::keyClick(e.text1(), Qt::Key_Insert, Qt::ControlModifier);
                    e.document->SetSelectionStart(otherStart);
                    QTest::keyClick(e.text1(), Qt::Key_Insert, Qt::ShiftModifier);
                };
            } else if (kind < 112) {
                // Between the CR and the LF of a line break is no place the pointer can be.
                qsizetype at = start;
                const QString whole = plain.document->GetDocumentText();
                if (at > 0 && at < whole.size() && whole[at - 1] == u'\r' && whole[at] == u'\n')
                    --at;
                name = QStringLiteral("drop %1 characters at %2").arg(dropped.size()).arg(at);
                run = [&, at](FindEditor &e) { dropText(e, at, dropped); };
            } else {
                // An input method composing and committing, again and again,
                // at the end of a display line of the long line.
                QsciScintilla *brokenText1 = broken.text1();
                const long line =
                    brokenText1->SendScintilla(B::SCI_LINEFROMPOSITION, long(broken.document->bytePosition(start)));
                const qsizetype at =
                    broken.document->indexOfBytePosition(brokenText1->SendScintilla(B::SCI_GETLINEENDPOSITION, line));
                // The model types what is committed character by character
                // into its long line: a few hundred characters at the most.
                const int commits = which % 4 == 0 ? 1 : std::clamp(int(500 / limitLongest), 1, 40);
                const QString committed = which % 4 == 0 ? dropped.simplified().left(200) : text.simplified();
                name = QStringLiteral("input method commits \"%1\" %2 times at %3")
                           .arg(committed.left(20))
                           .arg(commits)
                           .arg(at);
                run = [&, at, commits, committed](FindEditor &e) {
                    e.document->SetSelectionStart(at);
                    for (int i = 0; i < commits; ++i) {
                        QInputMethodEvent composing(committed.left(2), {});
                        QApplication::sendEvent(e.text1(), &composing);
                        QInputMethodEvent event;
                        event.setCommitString(committed);
                        QApplication::sendEvent(e.text1(), &event);
                    }
                };
            }
            done << name;
            // Typing that reaches a display line's limit (see below).
            QsciScintilla *brokenText1 = broken.text1();
            const long caretLine =
                brokenText1->SendScintilla(B::SCI_LINEFROMPOSITION, brokenText1->SendScintilla(B::SCI_GETCURRENTPOS));
            const bool nearTheLimit =
                brokenText1->SendScintilla(B::SCI_LINEFROMPOSITION, brokenText1->SendScintilla(B::SCI_GETANCHOR)) !=
                    caretLine ||
                brokenText1->SendScintilla(B::SCI_GETLINEENDPOSITION, caretLine) -
                        brokenText1->SendScintilla(B::SCI_POSITIONFROMLINE, caretLine) + text.toUtf8().size() + 16 >
                    limitLongest;
            // A list opens at the caret only where the caret is on a screen,
            // and the model's long line keeps its view elsewhere: where one
            // editor has a list open and the other none, both go without.
            if (broken.text1()->SendScintilla(B::SCI_AUTOCACTIVE) != plain.text1()->SendScintilla(B::SCI_AUTOCACTIVE)) {
                for (FindEditor *e : {&broken, &plain})
                    e->text1()->SendScintilla(B::SCI_AUTOCCANCEL);
            }
            const QString brokenBefore = broken.document->GetDocumentText();
            const qsizetype breaksBefore = broken.document->displayBreakCount();
            const long longestBefore = longestDisplayLine(broken);
            for (FindEditor *e : {&broken, &plain}) {
                // The model takes the text of the one with breaks afterwards
                // (below): no need to lay rectangles out on its long line.
                if (onDisplayLines && e == &plain)
                    continue;
                e->text1()->setFocus();
                run(*e);
                if (e == &broken)
                    clipboard.setText(clipboard.text()); // the same clipboard for the model
            }
            // A rectangle copied is plain text from here on: the next paste is
            // then the same for both, whichever copied last.
            clipboard.setText(clipboard.text());
            const QByteArray where = QStringLiteral("seed %1, step %2 (%3), after: %4")
                                         .arg(seed)
                                         .arg(step)
                                         .arg(name, done.mid(std::max<qsizetype>(0, done.size() - 4)).join(u" | "))
                                         .toUtf8();
            // Rectangles, drops and input methods break what they make too
            // long, as typing does; a deletion across breaks may join display
            // lines up to about twice the limit.
            const bool breaksAsTyping = kind >= 86 && (kind < 92 || kind >= 100);
            const long longest = longestDisplayLine(broken);
            QVERIFY2(longest <= (breaksAsTyping ? std::max<long>(longestBefore, limitLongest) : 2 * limitLongest + 16),
                     (where + ": a display line of " + QByteArray::number(longest) + " bytes").constData());
            if (onDisplayLines) {
                QVERIFY2(broken.document->lineBreakProblem().isEmpty(),
                         (where + ": " + broken.document->lineBreakProblem()).constData());
                const QString after = broken.document->GetDocumentText();
                if (after != brokenBefore) {
                    broken.text1()->undo();
                    QVERIFY2(broken.document->GetDocumentText() == brokenBefore, where.constData());
                    broken.text1()->redo();
                    QVERIFY2(broken.document->GetDocumentText() == after, where.constData());
                    QVERIFY2(broken.document->lineBreakProblem().isEmpty(), where.constData());
                }
                const qsizetype selectionStart = broken.document->selectionStart();
                for (FindEditor *e : {&broken, &plain}) {
                    e->document->startDocumentText(after);
                    e->document->SetSelectionStart(selectionStart);
                }
                continue;
            }
            const Seen b = seen(broken);
            const Seen p = seen(plain);
            if (b != p) {
                qWarning("%s\n  with breaks: %s\n  without:     %s", where.constData(), describe(b).constData(),
                         describe(p).constData());
                QCOMPARE(b.text, p.text);
                QFAIL(where.constData());
            }
            QVERIFY2(broken.document->lineBreakProblem().isEmpty(),
                     (where + ": " + broken.document->lineBreakProblem()).constData());
            QVERIFY2(plain.document->lineBreakProblem().isEmpty(), where.constData());
            // Typing that fills a display line right after a change of another
            // kind (a line break, a paste) starts an undo step with its break,
            // where the model's component joins the keys to that change; a
            // run of typing itself stays one step (tst_longlines). What an
            // input method commits there is a step of its own too. Both
            // editors start afresh from here, so Undo goes on agreeing.
            const bool committed = (kind >= 86 && kind < 92) || kind >= 112;
            if ((kind >= 15 && kind < 35 && nearTheLimit) ||
                (committed && broken.document->displayBreakCount() != breaksBefore)) {
                const qsizetype selectionStart = p.selectionStart;
                const qsizetype selectionLength = p.selectionLength;
                for (FindEditor *e : {&broken, &plain}) {
                    e->document->startDocumentText(p.text);
                    e->document->SetSelectionStart(selectionStart);
                    e->document->SetSelectionLength(selectionLength);
                }
            }
            if (step % 200 == 199 || step == steps - 1) {
                const QString brokenFile = dir.filePath(QStringLiteral("broken%1.html").arg(step));
                const QString plainFile = dir.filePath(QStringLiteral("plain%1.html").arg(step));
                brokenPrompts.files = {brokenFile};
                plainPrompts.files = {plainFile};
                brokenFiles.SaveDocumentAs();
                plainFiles.SaveDocumentAs();
                QVERIFY2(readBytes(brokenFile) == readBytes(plainFile), where.constData());
            }
        }
    }
};

QTEST_MAIN(TestEditingWalk)
#include "tst_editingwalk.moc"
