// A page that is one long line, held with display breaks, against the same
// page held without: every operation the program and the user have must see
// the same text, positions, search results, clipboard and undo history, and
// the bytes on disk must be the page's own.
#include "core/check/pagecheck.h"
#include "core/page/pagefile.h"
#include "core/search/findcommands.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "document/findreplace.h"
#include "document/markupcommands.h"
#include "document/pagechecker.h"
#include "support/filebytes.h"
#include "support/findeditor.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace {

using B = QsciScintillaBase;

// Lengths are compared with the second number in bytes, so accented and Cyrillic letters fill a
// display line sooner than their character count suggests.
const DisplayBreaks::Limits kSmallLimits{40, 120};
// The limit is 2 to the power of 40, which no text here comes near, so this editor is the unbroken
// yardstick. The 1 is widened first because shifting a 32-bit int by 40 is undefined.
const DisplayBreaks::Limits kNoBreaks{40, qsizetype(1) << 40};

// Minified mark-up on one line, with accents, Cyrillic and a character
// outside the BMP, between two ordinary lines.
QString longLinePage(int pieces = 160, quint32 seed = 11)
{
    static const char16_t *words[] = {u"<P>",    u"</P>",         u"<TD ALIGN=\"left\">",
                                      u"</TD>",  u"caf\u00e9 ",   u"\u0416\u0443 ",
                                      u"price ", u"\U0001F33B",   u"<B>",
                                      u"</B>",   u"garden path ", u"<A HREF=\"x.html\">"};
    // The fixed seed gives the same page on each run, so the places of the breaks, and with them
    // what the steps below meet, can be repeated. Another seed or word list moves them all.
    QRandomGenerator random(seed);
    QString line;
    // None of the words holds a line end, so the pieces stay one line. The character outside the
    // BMP is two UTF-16 units and four UTF-8 bytes, which makes indexes and byte positions differ
    // by more than the accents do.
    for (int i = 0; i < pieces; ++i)
        line += QString::fromUtf16(words[random.bounded(int(std::size(words)))]);
    return QStringLiteral("<HTML><HEAD><TITLE>One line</TITLE></HEAD>\r\n") + line + QStringLiteral("\r\n</HTML>\r\n");
}

using Editor = FindEditor;

// The longest display line and the text positions where the breaks stand.
qsizetype longestDisplayLine(const Editor &editor)
{
    qsizetype longest = 0;
    const long lines = editor.text1()->SendScintilla(B::SCI_GETLINECOUNT);
    // Both positions are in bytes and the line's end characters are left out, so the result can be
    // held directly against the limit's longest.
    for (long line = 0; line < lines; ++line)
        longest = std::max<qsizetype>(longest, editor.text1()->SendScintilla(B::SCI_GETLINEENDPOSITION, line) -
                                                   editor.text1()->SendScintilla(B::SCI_POSITIONFROMLINE, line));
    return longest;
}

// Types the text as keys would, letters outside ASCII included.
void type(QWidget *widget, const QString &text)
{
    // The character travels as the event's text, and sendEvent() returns after the widget has
    // handled it. A character outside the BMP would arrive as two separate halves; the texts typed
    // in these tests have none.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Tells a display break from a line end by its first character: a break is a bare line feed, while
// the page's own ends begin with a carriage return. This holds just for pages written with CR LF,
// as these are. The last line has no end and is skipped. Results are text indexes in rising order,
// and the list is empty for a page without breaks.
QList<qsizetype> breakPositions(const Editor &editor)
{
    QList<qsizetype> positions;
    QsciScintilla *text1 = editor.text1();
    const long lines = text1->SendScintilla(B::SCI_GETLINECOUNT);
    for (long line = 0; line + 1 < lines; ++line) {
        const long end = text1->SendScintilla(B::SCI_GETLINEENDPOSITION, line);
        if (text1->SendScintilla(B::SCI_GETCHARAT, end) == '\n')
            positions << editor.document->indexOfBytePosition(end);
    }
    return positions;
}

} // namespace

// The tests give the same text and the same edits to an editor with small limits and to one whose
// limit is out of reach, then compare what seen() reports of the two. Places are mostly taken from
// the breaks of the first editor and used in both, which works because text indexes do not count
// breaks.
class TestLongLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each test and each data row, so neither text nor undo history is carried over.
    // The clipboard belongs to the application and outlives the editors, so it is set to a known
    // text as well.
    void init()
    {
        m_broken = std::make_unique<Editor>(kSmallLimits);
        m_plain = std::make_unique<Editor>(kNoBreaks);
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void cleanup()
    {
        m_broken.reset();
        m_plain.reset();
    }

    // The long line is broken for display only; shorter lines and the page
    // without long lines get no breaks at all.
    void breaksOnlyLongLines()
    {
        const QString page = longLinePage();
        m_broken->document->startDocumentText(page);
        m_plain->document->startDocumentText(page);
        // A loose lower bound: a page of 1200 characters must have more than 6 breaks, while
        // display lines of at most 120 bytes already force about 9.
        QVERIFY(m_broken->document->displayBreakCount() > page.size() / 200);
        QVERIFY(longestDisplayLine(*m_broken) <= kSmallLimits.longest);
        QCOMPARE(m_plain->document->displayBreakCount(), 0);
        QCOMPARE(seen(*m_broken), seen(*m_plain));

        const QString ordinary = QStringLiteral("<P>short</P>\r\n").repeated(50);
        m_broken->document->startDocumentText(ordinary);
        // The new text replaces a broken one in the same editor, so this also shows that the old
        // breaks are not counted on.
        QCOMPARE(m_broken->document->displayBreakCount(), 0);
        QCOMPARE(m_broken->document->GetDocumentText(), ordinary);
    }

    // A text built piece by piece away from the UI thread (as Open builds
    // it) is broken as it comes in, whatever the pieces, lines across them included.
    void builtInPieces_data()
    {
        QTest::addColumn<int>("piece");
        QTest::newRow("tiny pieces") << 7;
        QTest::newRow("about a line") << 150;
        QTest::newRow("larger than a line") << 1000;
    }
    void builtInPieces()
    {
        QFETCH(int, piece);
        // Ordinary lines stand between two different long ones, so breaking has to stop at a real
        // line end and start again later in the same build.
        const QString page = longLinePage() + QStringLiteral("<P>short</P>\r\n").repeated(20) + longLinePage(90, 4);
        const QByteArray bytes = page.toUtf8();
        // The builder is told the full size in bytes, takes the pieces in order and is then moved
        // into startText(), which owns it from there on.
        std::unique_ptr<PageBuilder> text = m_broken->document->beginText(bytes.size());
        QVERIFY(text);
        // Pieces are cut by bytes, not characters, so with 7 bytes a piece can end inside a
        // four-byte character or between a carriage return and its line feed. The last piece is
        // whatever remains.
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            QVERIFY(text->add(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(piece, bytes.size() - at))));
        m_broken->document->startText(std::move(text));
        m_plain->document->startDocumentText(page);
        QCOMPARE(m_broken->document->GetDocumentText(), page);
        QVERIFY2(seen(*m_broken) == seen(*m_plain), describe(seen(*m_broken)) + " / " + describe(seen(*m_plain)));
        QVERIFY(m_broken->document->displayBreakCount() > page.size() / 200);
        QVERIFY(longestDisplayLine(*m_broken) <= kSmallLimits.longest);
        const QList<qsizetype> breaks = breakPositions(*m_broken);
        for (const qsizetype at : breaks) {
            // Two characters either side, a pair counted whole.
            const qsizetype start = at - 2 - (page.at(at - 2).isLowSurrogate() ? 1 : 0);
            // For a break at 100 the selection runs from 98 to 102. If index 102 is the second
            // half of a pair the end moves to 103, and likewise the start moves from 98 to 97,
            // since a selection cannot begin or end inside a character.
            const qsizetype end = at + 2 + (page.at(at + 2).isLowSurrogate() ? 1 : 0);
            m_broken->document->SetSelectionStart(start);
            m_broken->document->SetSelectionLength(end - start);
            QCOMPARE(m_broken->document->GetSelectedText(), page.mid(start, end - start));
        }
        // Editing goes on as on a page read at once.
        m_broken->document->SetSelectionStart(breaks.value(4));
        // Backspace has to take the page's character before the break. If it took just the break,
        // the text would stay as it was and the comparison below would fail.
        QTest::keyClick(m_broken->text1(), Qt::Key_Backspace);
        QCOMPARE(m_broken->document->GetDocumentText(), QString(page).remove(breaks.value(4) - 1, 1));
    }

    // Positions on either side of each break, from both ends: the text
    // position where a break stands is one position, shown at the start of the
    // display line after it.
    void positionsCountNoBreak()
    {
        const QString page = longLinePage();
        EditorDocument &d = *m_broken->document;
        d.startDocumentText(page);
        const QList<qsizetype> breaks = breakPositions(*m_broken);
        QVERIFY(breaks.size() > 5);
        for (const qsizetype at : breaks) {
            // The character before the break, the break's own index and the one after it: a
            // miscount by one break shows as a shift at one of the three.
            for (const qsizetype position : {at - 1, at, at + 1}) {
                if (page.at(position).isLowSurrogate()) {
                    // No place in UTF-8: the one after the pair.
                    d.SetSelectionStart(position);
                    QCOMPARE(d.selectionStart(), position + 1);
                    continue;
                }
                d.SetSelectionStart(position);
                QCOMPARE(d.selectionStart(), position);
                d.SetSelectionLength(3);
                QCOMPARE(d.GetSelectedText(), page.mid(position, 3));
                QCOMPARE(d.indexOfBytePosition(d.bytePosition(position)), position);
                // Offsets into the text's own bytes, as a search of utf8Text() finds them.
                const qsizetype offset = page.left(position).toUtf8().size();
                // The offset counts the bytes of the text before the position and leaves breaks
                // out, unlike bytePosition(), which speaks of the component's own positions. In
                // the word "café " the space is at index 4 but offset 5.
                QCOMPARE(d.utf8Offset(position), offset);
                QCOMPARE(d.indexOfUtf8Offset(offset), position);
                // Three characters are at least three bytes in UTF-8, so cutting the expected
                // value to three bytes always has enough to compare.
                QCOMPARE(d.utf8Text().sliced(offset, 3), page.mid(position, 3).toUtf8().left(3));
            }
            d.SetSelectionStart(at);
            const long caret = m_broken->text1()->SendScintilla(B::SCI_GETCURRENTPOS);
            QCOMPARE(m_broken->text1()->SendScintilla(B::SCI_GETCHARAT, caret - 1), long('\n'));
        }
        QCOMPARE(d.textLength(), page.size());
    }

    // The table of operations, run on both editors; after each, all they
    // show must be the same.
    void operationsSeeTheSamePage()
    {
        const QString page = longLinePage();
        m_broken->document->startDocumentText(page);
        m_plain->document->startDocumentText(page);
        QClipboard &clipboard = *QApplication::clipboard();

        // Operations find their places from the breaks as they stand now, so
        // each one meets a break; both editors get the same numbers.
        auto at = [this](int which) {
            const QList<qsizetype> breaks = breakPositions(*m_broken);
            // The number wraps round: with 12 breaks, place 14 is the break at index 2. The
            // larger-of-1 guard avoids a division by zero when there are no breaks, and 10 is then
            // the place used.
            return breaks.value(which % std::max<qsizetype>(1, breaks.size()), 10);
        };
        auto select = [](EditorDocument &d, qsizetype start, qsizetype length) {
            d.SetSelectionStart(start);
            d.SetSelectionLength(length);
        };
        auto key = [](Editor &e, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(e.text1(), key, modifiers);
        };
        // Calls one of the search button handlers with the editor's own state and dialog. Both
        // outlive the call, so a later press works with what an earlier one left there.
        auto press = [](Editor &e,
                        void (*button)(Search::State &, Search::Editor &, Search::Dialog &, const Search::Press &),
                        const QString &find, const QString &replacement) {
            button(e.state, *e.search, e.dialog, Search::Press{find, replacement, Qt::CaseInsensitive});
        };
        struct Step
        {
            const char *name;
            // With the places found for it: at the break it names and the next.
            std::function<void(Editor &, qsizetype, qsizetype)> run;
            int place;
        };
        // Without its line ends the pasted page is one single line, longer than a display line may
        // be, so the paste itself has to be broken.
        const QString longPaste = longLinePage(60, 5).remove(QStringLiteral("\r\n"));
        // Order matters. The steps work on the page the earlier ones left, the undo and redo steps
        // act on their history, and some pastes use what the step before cut. A step added or
        // moved changes what the later ones meet. Steps that ignore their places carry 0.
        const QList<Step> steps = {
            {"select across a break", [&](Editor &e, qsizetype p, qsizetype) { select(*e.document, p - 5, 10); }, 2},
            {"select from a break", [&](Editor &e, qsizetype p, qsizetype) { select(*e.document, p, 7); }, 3},
            {"select up to a break", [&](Editor &e, qsizetype p, qsizetype) { select(*e.document, p - 6, 6); }, 4},
            {"type over a selection across a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 // Two characters on either side of the break are replaced by four others, so the
                 // character count stays the same while the byte count may change.
                 select(*e.document, p - 2, 4);
                 e.document->ReplaceSelection(QStringLiteral("\u00e9<b>"));
             },
             5},
            {"insert at a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 e.document->SetSelectionStart(p);
                 e.document->ReplaceSelection(QStringLiteral("X"));
             },
             6},
            {"delete across two breaks",
             [&](Editor &e, qsizetype p, qsizetype q) {
                 // The selection reaches three characters past both breaks: with breaks at 700 and
                 // 780 it is 86 long, from 697 to 783. This is the one step that uses the second
                 // place, and it needs that place not to have wrapped round to an earlier break.
                 select(*e.document, p - 3, q - p + 6);
                 MarkupCommands::DeleteText(*e.document);
             },
             7},
            {"copy across a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 // Four of the nine characters stand before the break and five after it, so the
                 // copied range has the break inside.
                 select(*e.document, p - 4, 9);
                 MarkupCommands::CopyText(*e.document, clipboard);
             },
             9},
            {"cut across a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 select(*e.document, p - 4, 9);
                 MarkupCommands::CutText(*e.document, clipboard);
             },
             10},
            {"paste at a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 // The clipboard holds what the step before cut. The plain editor ran last there,
                 // so both editors now paste the text that came from the page without breaks.
                 e.document->SetSelectionStart(p);
                 MarkupCommands::PasteText(*e.document, clipboard);
             },
             11},
            {"paste a long line",
             [&](Editor &e, qsizetype p, qsizetype) {
                 clipboard.setText(longPaste);
                 select(*e.document, p - 1, 2);
                 MarkupCommands::PasteText(*e.document, clipboard);
             },
             12},
            {"bold at a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 e.document->SetSelectionStart(p);
                 MarkupCommands::InsertBold(*e.document);
             },
             13},
            {"undo", [&](Editor &e, qsizetype, qsizetype) { e.text1()->undo(); }, 0},
            {"undo again", [&](Editor &e, qsizetype, qsizetype) { e.text1()->undo(); }, 0},
            {"redo", [&](Editor &e, qsizetype, qsizetype) { e.text1()->redo(); }, 0},
            {"find text across a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 // The search text is three characters from either side of the break, so a search
                 // that ran over the component's raw bytes would meet a line feed in the middle of
                 // the match.
                 e.document->SetSelectionStart(0);
                 press(e, Search::FindButton_Click, e.document->GetDocumentText().mid(p - 3, 6), QString());
             },
             14},
            {"find again",
             [&](Editor &e, qsizetype, qsizetype) {
                 press(e, Search::FindNextButton_Click, QStringLiteral("price"), {});
             },
             0},
            {"replace",
             [&](Editor &e, qsizetype, qsizetype) {
                 press(e, Search::ReplaceButton_Click, QStringLiteral("price"), QStringLiteral("cost"));
             },
             0},
            {"replace all",
             [&](Editor &e, qsizetype, qsizetype) {
                 // The search starts from the top so that both editors begin alike. A match grows
                 // from 6 to 22 characters, which can push a display line over its limit in the
                 // middle of the replacing.
                 e.document->SetSelectionStart(0);
                 press(e, Search::FindButton_Click, QStringLiteral("garden"), {});
                 press(e, Search::ReplaceAllButton_Click, QStringLiteral("garden"),
                       QStringLiteral("lawn &amp; <I>yard</I>"));
             },
             0},
            {"undo replace all", [&](Editor &e, qsizetype, qsizetype) { e.text1()->undo(); }, 0},
            {"set save point", [&](Editor &e, qsizetype, qsizetype) { e.document->setSavePoint(); }, 0},
            {"left over a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 // The caret is shown at the start of the next display line. One press must pass a
                 // character of the page, not merely hop back over the break.
                 e.document->SetSelectionStart(p);
                 key(e, Qt::Key_Left);
             },
             15},
            {"right over a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 // Two presses go from one before the break to one after it; the break must not
                 // cost a third.
                 e.document->SetSelectionStart(p - 1);
                 key(e, Qt::Key_Right);
                 key(e, Qt::Key_Right);
             },
             16},
            {"shift+left over a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 // Three presses from two after the break to one before it select three
                 // characters, with the break inside the selection.
                 e.document->SetSelectionStart(p + 2);
                 key(e, Qt::Key_Left, Qt::ShiftModifier);
                 key(e, Qt::Key_Left, Qt::ShiftModifier);
                 key(e, Qt::Key_Left, Qt::ShiftModifier);
             },
             17},
            {"backspace at a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 e.document->SetSelectionStart(p);
                 key(e, Qt::Key_Backspace);
             },
             18},
            {"delete at a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 // Here the character after the break has to go, where Backspace in the step
                 // before took the one in front of it.
                 e.document->SetSelectionStart(p);
                 key(e, Qt::Key_Delete);
             },
             19},
            {"undo with the editor's own key",
             [&](Editor &e, qsizetype, qsizetype) { key(e, Qt::Key_Z, Qt::ControlModifier); }, 0},
            {"type at a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 e.document->SetSelectionStart(p);
                 type(e.text1(), QStringLiteral("ab\u00e9"));
             },
             20},
            {"copy with the editor's own key",
             [&](Editor &e, qsizetype p, qsizetype) {
                 select(*e.document, p - 2, 5);
                 // Ctrl+Insert, like Shift+Delete and Shift+Insert below, reaches the text through
                 // the widget and not through MarkupCommands, so the breaks have to be kept out of
                 // the clipboard on that way too.
                 key(e, Qt::Key_Insert, Qt::ControlModifier);
             },
             21},
            {"cut with the editor's own key",
             [&](Editor &e, qsizetype p, qsizetype) {
                 select(*e.document, p - 3, 5);
                 key(e, Qt::Key_Delete, Qt::ShiftModifier);
             },
             22},
            {"paste with the editor's own key",
             [&](Editor &e, qsizetype p, qsizetype) {
                 e.document->SetSelectionStart(p);
                 key(e, Qt::Key_Insert, Qt::ShiftModifier);
             },
             23},
            {"paste a long line with the editor's own key",
             [&](Editor &e, qsizetype p, qsizetype) {
                 clipboard.setText(longPaste);
                 e.document->SetSelectionStart(p + 1);
                 key(e, Qt::Key_Insert, Qt::ShiftModifier);
             },
             24},
            {"upper case across a break (the editor copies the breaks)",
             [&](Editor &e, qsizetype p, qsizetype) {
                 select(*e.document, p - 8, 16);
                 // The component rewrites the selection as one piece, eight characters from either
                 // side together with the break between them.
                 key(e, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
             },
             25},
            {"duplicate a selection across a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 select(*e.document, p - 8, 16);
                 key(e, Qt::Key_D, Qt::ControlModifier);
             },
             26},
            {"enter at a break",
             [&](Editor &e, qsizetype p, qsizetype) {
                 // A real line end goes in exactly where a break stands, so the two kinds meet;
                 // the check for bare line feeds below sees whether they are kept apart.
                 e.document->SetSelectionStart(p);
                 key(e, Qt::Key_Return);
             },
             27},
            {"new text, undoable",
             [&](Editor &e, qsizetype, qsizetype) { e.document->SetDocumentText(longLinePage(80, 3)); }, 0},
            {"undo the new text", [&](Editor &e, qsizetype, qsizetype) { e.text1()->undo(); }, 0},
        };
        for (const Step &step : steps) {
            // Both places are found before either editor runs, because the step moves the breaks
            // of the first one and the second has none to ask.
            const qsizetype place = at(step.place);
            const qsizetype next = at(step.place + 1);
            step.run(*m_broken, place, next);
            // The state is taken before the other editor runs the step, since that can change what
            // the two share, such as the clipboard.
            const Seen broken = seen(*m_broken);
            step.run(*m_plain, place, next);
            const Seen plain = seen(*m_plain);
            QVERIFY2(broken.text == plain.text, step.name);
            QVERIFY2(broken == plain,
                     (step.name + QByteArray(": ") + describe(broken) + " / " + describe(plain)).constData());
            // Looks for a line feed with no carriage return before it, which is what a break
            // leaking into the text would look like.
            QVERIFY2(!broken.text.contains(QRegularExpression(QStringLiteral("(^|[^\r])\n"))), step.name);
            // A deletion may join two display lines; nothing else lets one grow.
            QVERIFY2(longestDisplayLine(*m_broken) <= 2 * kSmallLimits.longest, step.name);
            QVERIFY2(m_broken->document->displayBreakCount() > 0, step.name);
        }

        // Every step back and forward again, the same on both.
        for (const bool back : {true, false}) {
            // The first pass undoes until nothing is left and the second redoes the whole history
            // from there, counting its steps so that an almost empty history cannot pass.
            int steps = 0;
            for (;;) {
                QsciScintilla *broken = m_broken->text1();
                // Compared before each step, so a history that is longer in one editor fails here
                // and not at some later text.
                QCOMPARE(broken->isUndoAvailable(), m_plain->text1()->isUndoAvailable());
                QCOMPARE(broken->isRedoAvailable(), m_plain->text1()->isRedoAvailable());
                if (back ? !broken->isUndoAvailable() : !broken->isRedoAvailable())
                    break;
                const QString before = m_broken->document->GetDocumentText();
                back ? broken->undo() : broken->redo();
                back ? m_plain->text1()->undo() : m_plain->text1()->redo();
                QCOMPARE(m_broken->document->GetDocumentText(), m_plain->document->GetDocumentText());
                // A save point was set part of the way through the table, so the two must also
                // agree on which step of the history is the saved one.
                QCOMPARE(m_broken->document->isModified(), m_plain->document->isModified());
                // No step of the history is only breaks.
                QVERIFY(m_broken->document->GetDocumentText() != before);
                ++steps;
            }
            QVERIFY(steps > 10);
            if (back)
                QCOMPARE(m_broken->document->GetDocumentText(), page);
        }
    }

    // Typing on and on into one display line: the line is broken after a tag
    // before it outgrows its limit, and the breaks it takes are no undo steps
    // of their own.
    void typingKeepsDisplayLinesShort()
    {
        const QString page = longLinePage();
        m_broken->document->startDocumentText(page);
        m_plain->document->startDocumentText(page);
        // Five characters into a display line. The typed text is 40 pieces of 12 characters, 520
        // bytes in UTF-8, so at least four breaks have to be made while it comes in.
        const qsizetype place = breakPositions(*m_broken).value(3) + 5;
        // Kept to show later that Undo takes away the breaks the typing made and leaves those of
        // the page.
        const qsizetype breaks = m_broken->document->displayBreakCount();
        QString typed;
        for (int i = 0; i < 40; ++i)
            typed += QStringLiteral("<i>w\u00e9rd</i> ");
        for (Editor *e : {m_broken.get(), m_plain.get()}) {
            e->document->SetSelectionStart(place);
            type(e->text1(), typed);
        }
        QCOMPARE(seen(*m_broken), seen(*m_plain));
        QVERIFY(m_broken->document->displayBreakCount() > breaks);
        QVERIFY(longestDisplayLine(*m_broken) <= kSmallLimits.longest);
        // One run of typing is one undo step, with every break made in it, as
        // on the page that needs none; Redo brings it back whole.
        const QString typedPage = m_broken->document->GetDocumentText();
        // Undo, Redo and Undo again, so both editors end on the original page with the typing
        // still there to be redone.
        for (Editor *e : {m_broken.get(), m_plain.get()}) {
            e->text1()->undo();
            QCOMPARE(e->document->GetDocumentText(), page);
            e->text1()->redo();
            QCOMPARE(e->document->GetDocumentText(), typedPage);
            e->text1()->undo();
        }
        QCOMPARE(m_broken->document->displayBreakCount(), breaks);
        // The typing was the first change after loading, so one Undo has to empty the history;
        // breaks stored as steps of their own would still be waiting here.
        QVERIFY(!m_broken->text1()->isUndoAvailable());
        m_broken->text1()->redo();
        QCOMPARE(m_broken->document->GetDocumentText(), typedPage);
        // The breaks must come back with the text: redone without them, the display line would be
        // over 500 bytes long.
        QVERIFY(longestDisplayLine(*m_broken) <= kSmallLimits.longest);
        QCOMPARE(m_broken->document->lineBreakProblem(), QByteArray());
    }

    // Runs of typing end where the user's own would: a move of the caret, a
    // save (the component starts a new step at the save point), another key.
    // Each Undo takes one run back, on a long line as on a short one, and
    // the keys Ctrl+Z and Ctrl+Y do what Undo and Redo do.
    void typingRunsAreUndoneOneByOne_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("small page") << longLinePage();
        // Told only of changes to come, as a large page is.
        QTest::newRow("large page") << longLinePage() + QStringLiteral("<P>an ordinary line</P>\r\n").repeated(50'000);
    }
    void typingRunsAreUndoneOneByOne()
    {
        QFETCH(QString, page);
        // Keeps the two rows clearly on different sides of the limit, with the large one above
        // twice its value. Its 50,000 ordinary lines alone are 1,250,000 characters. If the limit
        // changes so far that both rows would test the same kind of page, this fails.
        QVERIFY(page.size() < EditorDocument::kLargeTextBytes || page.size() > 2 * EditorDocument::kLargeTextBytes);
        // A run is 144 characters, all ASCII, so it cannot fit into a display line of 120 bytes
        // and takes at least one break while it is typed.
        const QString run = QStringLiteral("<B>bold</B> ").repeated(12);
        for (Editor *e : {m_broken.get(), m_plain.get()}) {
            EditorDocument &document = *e->document;
            document.startDocumentText(page);
            // In the broken editor typing starts two characters before the third break; the plain
            // one has no breaks and starts at 400. The places may differ because each editor is
            // compared with its own earlier texts.
            const qsizetype place = e == m_broken.get() ? breakPositions(*m_broken).value(2) - 2 : 400;
            QStringList texts{page};
            document.SetSelectionStart(place);
            type(e->text1(), run);
            texts << document.GetDocumentText();
            // Seven characters in is after the opening tag and the word of the first run. Moving
            // the caret there ends that run.
            document.SetSelectionStart(place + 7);
            type(e->text1(), run);
            texts << document.GetDocumentText();
            // The caret stays where it is, so here the save point alone has to separate this run
            // from the next.
            document.setSavePoint();
            type(e->text1(), run);
            texts << document.GetDocumentText();
            QTest::keyClick(e->text1(), Qt::Key_Left);
            type(e->text1(), run);
            texts << document.GetDocumentText();
            // The list holds the page and the text after each of the four runs. Four undos
            // therefore go through entries 3, 2, 1 and 0, and the redos below through 1 to 4.
            for (qsizetype i = texts.size() - 2; i >= 0; --i) {
                QTest::keyClick(e->text1(), Qt::Key_Z, Qt::ControlModifier);
                QCOMPARE(document.GetDocumentText(), texts.at(i));
            }
            QVERIFY(!e->text1()->isUndoAvailable());
            for (qsizetype i = 1; i < texts.size(); ++i) {
                QTest::keyClick(e->text1(), Qt::Key_Y, Qt::ControlModifier);
                QCOMPARE(document.GetDocumentText(), texts.at(i));
            }
            QCOMPARE(document.lineBreakProblem(), QByteArray());
        }
        QVERIFY(m_broken->document->displayBreakCount() > 0);
    }

    // A deletion across breaks joins display lines: the joined one is broken
    // again where it outgrew the limit, in the deletion's undo step.
    void deletionAcrossBreaksKeepsLinesShort_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("ReplaceSelection") << 0;
        QTest::newRow("Edit menu Delete") << 1;
        QTest::newRow("Delete key") << 2;
        QTest::newRow("Backspace key") << 3;
        QTest::newRow("cut with the editor's own key") << 4;
        QTest::newRow("typing over it") << 5;
    }
    void deletionAcrossBreaksKeepsLinesShort()
    {
        QFETCH(int, way);
        // Long enough that six deletions still leave the more than four breaks each round asks
        // for.
        const QString page = longLinePage(400);
        for (Editor *e : {m_broken.get(), m_plain.get()})
            e->document->startDocumentText(page);
        for (int round = 0; round < 6; ++round) {
            // Read again in each round, since the deletion before has moved the breaks or made new
            // ones.
            const QList<qsizetype> breaks = breakPositions(*m_broken);
            QVERIFY(breaks.size() > 4);
            // From inside one display line to inside the one after the next.
            const qsizetype from = breaks.value(2) - 3;
            // With breaks at 250 and 330 the deletion runs from 247 to 334. It takes one whole
            // display line with both its breaks, and the remains of its two neighbours become one
            // line.
            const qsizetype to = breaks.value(3) + 4;
            for (Editor *e : {m_broken.get(), m_plain.get()}) {
                e->document->SetSelectionStart(from);
                e->document->SetSelectionLength(to - from);
                e->text1()->setFocus();
                // The number comes from the data row. The last way types a letter over the
                // selection, so it puts text in as well as taking it out.
                switch (way) {
                case 0: e->document->ReplaceSelection(QString()); break;
                case 1: MarkupCommands::DeleteText(*e->document); break;
                case 2: QTest::keyClick(e->text1(), Qt::Key_Delete); break;
                case 3: QTest::keyClick(e->text1(), Qt::Key_Backspace); break;
                case 4: QTest::keyClick(e->text1(), Qt::Key_Delete, Qt::ShiftModifier); break;
                default: QTest::keyClick(e->text1(), Qt::Key_Q);
                }
            }
            QCOMPARE(seen(*m_broken), seen(*m_plain));
            QVERIFY2(longestDisplayLine(*m_broken) <= kSmallLimits.longest,
                     QByteArray::number(longestDisplayLine(*m_broken)));
            QCOMPARE(m_broken->document->lineBreakProblem(), QByteArray());
        }
        // Each deletion is one Undo, as without breaks.
        for (int round = 0; round < 6; ++round) {
            m_broken->text1()->undo();
            m_plain->text1()->undo();
            QCOMPARE(m_broken->document->GetDocumentText(), m_plain->document->GetDocumentText());
        }
        // Six undos for six deletions must give the page exactly; a break made as its own step
        // would leave the text short of it.
        QCOMPARE(m_broken->document->GetDocumentText(), page);
    }

    // A page of one long line opens broken and goes back to disk byte for
    // byte: untouched, and after edits exactly as the same edits without breaks.
    void roundTripThroughTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("one-line.html"));
        const QByteArray bytes = longLinePage(400).toUtf8();
        QVERIFY(writeBytes(path, bytes));
        ScriptedPrompts brokenPrompts;
        ScriptedPrompts plainPrompts;
        FileCommands brokenFiles(*m_broken->document, brokenPrompts);
        FileCommands plainFiles(*m_plain->document, plainPrompts);

        // The files are the answers to the prompts in the order they are asked for: the first for
        // opening, the second for saving.
        brokenPrompts.files = {path, dir.filePath(QStringLiteral("saved.html"))};
        brokenFiles.OpenDocument();
        QVERIFY(m_broken->document->displayBreakCount() > 10);
        brokenFiles.SaveDocumentAs();
        QCOMPARE(readBytes(dir.filePath(QStringLiteral("saved.html"))), bytes);

        plainPrompts.files = {path};
        plainFiles.OpenDocument();
        for (Editor *e : {m_broken.get(), m_plain.get()}) {
            // A stretch of 300 characters cannot lie in two display lines of 120 bytes, so the
            // replacement removes at least two breaks along with the text.
            e->document->SetSelectionStart(800);
            e->document->SetSelectionLength(300);
            e->document->ReplaceSelection(QStringLiteral("<P>caf\u00e9 \U0001F33B</P>"));
            // The page ends with 11 characters of line ends and closing tag, so 20 from the end is
            // 9 characters before the end of the long line.
            e->document->SetSelectionStart(e->document->textLength() - 20);
            type(e->text1(), QStringLiteral("typed"));
        }
        brokenPrompts.files = {dir.filePath(QStringLiteral("broken.html"))};
        plainPrompts.files = {dir.filePath(QStringLiteral("plain.html"))};
        brokenFiles.SaveDocumentAs();
        plainFiles.SaveDocumentAs();
        const QByteArray saved = readBytes(dir.filePath(QStringLiteral("broken.html")));
        QCOMPARE(saved, readBytes(dir.filePath(QStringLiteral("plain.html"))));
        // A break written to disk would be a line feed without a carriage return, and the two
        // counts would then differ.
        QVERIFY(!saved.contains("\n\n") && saved.count('\n') == saved.count("\r\n"));
        // Two files that had both lost the typing would still be equal, so its presence is checked
        // separately.
        QVERIFY(saved.contains("typed"));
    }

    // The page check's size limit is the page's own: the display breaks do
    // not push a page just under it over, nor keep one just over it under.
    void pageCheckLimitIgnoresBreaks()
    {
        const QByteArray piece = "<P>garden price</P><B>path</B>";
        auto pageOf = [&](qsizetype bytes) {
            // One copy more than the division gives, then cut to size: for 100 bytes, four copies
            // of 30 make 120 and 20 are cut off. The piece is ASCII, so the cut cannot split a
            // character.
            QByteArray page = piece.repeated(bytes / piece.size() + 1);
            page.truncate(bytes);
            return page;
        };
        PageChecker checker(*m_broken->document);
        // The page is 10 bytes under the limit and gets more than 100 breaks of one byte each, so
        // what the component holds is over the limit. A check that measured that length would
        // refuse the page.
        m_broken->document->startDocumentUtf8(pageOf(PageCheck::kMaxBytes - 10));
        QVERIFY(m_broken->document->displayBreakCount() > 100);
        QCOMPARE(m_broken->document->byteLength(), PageCheck::kMaxBytes - 10);
        checker.checkNow();
        // The check is still under way when checkNow() returns, so the test asks that it was
        // started and not turned away, without waiting for its result.
        QVERIFY(checker.isChecking());
        QVERIFY(checker.status() != PageCheck::Status::TooLarge);

        PageChecker over(*m_plain->document);
        m_plain->document->startDocumentUtf8(pageOf(PageCheck::kMaxBytes + 10));
        over.checkNow();
        // A page over the limit is refused at once, so the status can be read with no wait.
        QCOMPARE(over.status(), PageCheck::Status::TooLarge);
    }

private:
    std::unique_ptr<Editor> m_broken;
    std::unique_ptr<Editor> m_plain;
};

// Supplies the main function with the QApplication that the widgets and the clipboard need.
QTEST_MAIN(TestLongLines)
#include "tst_longlines.moc"
