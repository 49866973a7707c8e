// A seeded random walk over every way of editing the page, run on an editor
// that holds its long line broken into display lines and on one that holds
// the same page without breaks (the model): after each step both show the
// same text, selection, clipboard and undo state, neither breaks the rule
// that its lone LFs are exactly its display breaks, and both save the same
// bytes. The seed is printed when a step fails; QUILLMERE_WALK_SEED and
// QUILLMERE_WALK_STEPS run another walk.
#include "core/findcommands.h"
#include "document/filecommands.h"
#include "document/markupcommands.h"
#include "support/filebytes.h"
#include "support/findeditor.h"
#include "support/scriptedprompts.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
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
        broken.document->StartDocumentText(page);
        plain.document->StartDocumentText(page);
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
            const qsizetype length = plain.document->TextLength();
            const int kind = random.bounded(100);
            const qsizetype start = random.bounded(int(length) + 1);
            const qsizetype span = random.bounded(int(std::min<qsizetype>(length - start, 60)) + 1);
            const QString text = randomPieces(random, random.bounded(1, 5), true);
            const Key &key = kKeys[random.bounded(int(kKeys.size()))];
            const QString findText = plain.document->GetDocumentText().mid(start, random.bounded(1, 5));
            const int which = random.bounded(8);
            QString name;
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
            } else {
                name = QStringLiteral("new text");
                const QString fresh = startPage(random, longLine / 2);
                run = [&, fresh](FindEditor &e) { e.document->SetDocumentText(fresh); };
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
            for (FindEditor *e : {&broken, &plain}) {
                e->text1()->setFocus();
                run(*e);
                if (e == &broken)
                    clipboard.setText(clipboard.text()); // the same clipboard for the model
            }
            const QByteArray where = QStringLiteral("seed %1, step %2 (%3), after: %4")
                                         .arg(seed)
                                         .arg(step)
                                         .arg(name, done.mid(std::max<qsizetype>(0, done.size() - 4)).join(u" | "))
                                         .toUtf8();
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
            // Typing into a display line at its limit takes its keys and break
            // in undo steps of their own, which the model does not have: both
            // start afresh from here, so Undo goes on agreeing.
            if (kind >= 15 && kind < 35 && nearTheLimit) {
                const qsizetype selectionStart = p.selectionStart;
                const qsizetype selectionLength = p.selectionLength;
                for (FindEditor *e : {&broken, &plain}) {
                    e->document->StartDocumentText(p.text);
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
