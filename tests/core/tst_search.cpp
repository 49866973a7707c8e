/*
 * Checks the Find and Replace logic by running it beside a simpler way to the same answer. The
 * button functions drive a fake editor that is also the fake dialog; its log shows which calls
 * came in which order, while a State carries the search position from one click to the next. The
 * one-pass Replace All is compared with a step-by-step loop, Finder with Qt's own search, and the
 * UTF-8 versions with the UTF-16 ones. The random tests use fixed seeds, so a failing round comes
 * back on the next run, and they count their useful rounds, so a generator that finds too little
 * fails the test.
 */
#include "core/search/findcommands.h"
#include "core/search/replaceallpieces.h"
#include "support/stringeditor.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

using namespace Search;

namespace {

// An editor held in a string, logging what the buttons do to it and to the dialog.
class FakeEditor : public StringEditor, public Dialog
{
public:
    using StringEditor::StringEditor;

    // The base class moves the selection and the log records it, so a test can check both the
    // state and the order of calls. These offsets count from 0, unlike SearchPos.
    void select(qsizetype start, qsizetype length) override
    {
        StringEditor::select(start, length);
        log << QStringLiteral("select %1 %2").arg(start).arg(length);
    }
    void focusEditor() override { log << QStringLiteral("focus editor"); }
    void activateMainWindow() override { log << QStringLiteral("activate main"); }
    // Logs the size it is asked about before it answers, so a test sees the exact count even when
    // the answer is no. The limit itself is accepted: with maxUnits 14, 14 units fit and 17 do
    // not.
    bool canHold(const ReplaceAllSize &size) override
    {
        log << QStringLiteral("can hold %1").arg(size.units);
        return size.units <= maxUnits;
    }

    void showMessage(const QString &text) override { log << QStringLiteral("message ") + text; }
    // Keeps the last state as well as logging it, since a test may have taken the log before it
    // asks whether the buttons are on.
    void setReplaceButtonsEnabled(bool enabled) override
    {
        replaceEnabled = enabled;
        log << (enabled ? QStringLiteral("enable") : QStringLiteral("disable"));
    }
    void hideDialog() override { log << QStringLiteral("hide"); }

    // The user clicks or drags in the editor.
    void setSelection(qsizetype start, qsizetype length)
    {
        // Written straight into the members and not through select(), so the user's own action
        // does not show up in the log of what the buttons did.
        m_selStart = start;
        m_selLength = length;
    }
    // Hands over the log and leaves an empty one behind, so a check sees just the calls made since
    // the last take.
    QStringList takeLog() { return std::exchange(log, {}); }

    bool replaceEnabled = false;
    // canHold() compares with <=, so by default a result of kTooLarge units is the smallest one
    // refused.
    qint64 maxUnits = kTooLarge - 1;
    QStringList log;
};

// The braces fill a Press by position: find text, replacement, case. Case is ignored unless a test
// asks for it.
Press press(const QString &find, const QString &replacement = {}, bool caseSensitive = false)
{
    return {find, replacement, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive};
}

// The Replace All loop step by step, as the button describes it, on a string editor.
void referenceReplaceAll(FakeEditor &editor, State &state, const Press &p)
{
    // The first replacement takes whatever is selected, without checking that it is a match and
    // without moving SearchPos past it. So the search that follows may still find a match inside
    // this first insertion.
    editor.replaceSelection(p.replacement);
    // SearchPos counts from 1 and 0 means not found. The + 1 starts the search one unit after the
    // start of the last match, not after its end.
    state.SearchPos = search(state.SearchPos + 1, editor.text(), p.findText, p.cs);
    // This ends even for an empty find text: a round adds at most the replacement's length to the
    // text, but moves the search on by that length plus one.
    while (state.SearchPos > 0) {
        // select() counts from 0, SearchPos from 1.
        editor.select(state.SearchPos - 1, p.findText.size());
        editor.replaceSelection(p.replacement);
        // Here SearchPos does move past the insertion, and the + 1 of the next search passes over
        // one unit more. For "aaa" with a to b, the first replacement gives "baa" and leaves
        // SearchPos at 1, the search from 2 gives "bba" and SearchPos 3, and the search from 4
        // finds nothing, so the last a stays.
        state.SearchPos += p.replacement.size();
        state.SearchPos = search(state.SearchPos + 1, editor.text(), p.findText, p.cs);
    }
}

QString applied(const QString &text, const TextEdit &edit)
{
    // start and end are offsets into the old text, with end not included. The change is made to a
    // copy, so a caller can apply a second edit to the same text.
    return QString(text).replace(edit.start, edit.end - edit.start, edit.text);
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name without it; QTest
// then runs that test once for each row.
class TestSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode sends the standard paths to separate folders, so a run keeps away from the user's
    // own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void searchFunction_data();
    void searchFunction();

    void findAndFindAgainWalkTheMatches_data();
    void findAndFindAgainWalkTheMatches();
    void findWithoutMatchStaysShown();
    void emptyFindText();
    void replaceThenNextMatch();
    void replaceTakesWhatIsSelectedNow();
    void replaceAllButton_data();
    void replaceAllButton();
    void replaceAllWithTheCaretMoved();
    void replaceAllRefusedWhenTooLarge();
    void oversizedResultCountedNotBuilt();

    void onePassMatchesTheLoop_data();
    void onePassMatchesTheLoop();
    void onePassMatchesTheLoopOnRandomTexts();
    void editCoversOnlyTheChangedSpan();

    void finderFindsWhatQtFindsOnRandomTexts();
    void finderFoldsEachUnitAsQtCompares();
    void finderFindsTheSameInUtf8OnRandomTexts();
    void onePassInUtf8MatchesTheOnePass();
    void utf8SearchStartsWhereTheLoopDoes_data();
    void utf8SearchStartsWhereTheLoopDoes();
    void finderInTwoPiecesFindsWhatItFindsInOne_data();
    void finderInTwoPiecesFindsWhatItFindsInOne();
};

void TestSearch::searchFunction_data()
{
    // Both start and expected count from 1, and an expected 0 means no match.
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<qsizetype>("expected");

    QTest::newRow("first") << qsizetype(1) << "one two one"
                           << "one" << true << qsizetype(1);
    // Start 2 is the n of the first word, so the match has to be the second word, at index 8 and
    // so at position 9.
    QTest::newRow("from inside the first") << qsizetype(2) << "one two one"
                                           << "one" << true << qsizetype(9);
    QTest::newRow("at the start position") << qsizetype(9) << "one two one"
                                           << "one" << true << qsizetype(9);
    QTest::newRow("past the last") << qsizetype(10) << "one two one"
                                   << "one" << true << qsizetype(0);
    // The match at 1 does not use up its letters: a search from 2 finds the two letters at 2 and
    // 3.
    QTest::newRow("overlapping") << qsizetype(2) << "aaaa"
                                 << "aa" << true << qsizetype(2);
    QTest::newRow("runs off the end") << qsizetype(4) << "aaaa"
                                      << "aa" << true << qsizetype(0);
    QTest::newRow("case ignored") << qsizetype(1) << "ABC"
                                  << "abc" << false << qsizetype(1);
    QTest::newRow("case kept") << qsizetype(1) << "ABC"
                               << "abc" << true << qsizetype(0);
    QTest::newRow("case ignored beyond ASCII") << qsizetype(1) << "xÉTÉ"
                                               << "été" << false << qsizetype(2);
    // U+10400 and U+10428 are case partners of two UTF-16 units each. They have to be folded as
    // whole pairs, since one half alone has no case. The a before them is unit 1, so the match is
    // at 2.
    QTest::newRow("case ignored in a surrogate pair")
        << qsizetype(1) << u"a\U00010400"_qs << u"\U00010428"_qs << false << qsizetype(2);
    // An empty find text matches right where the search starts, as long as a character stands
    // there: 3 in "abc" gives 3, while 4, further down, gives 0.
    QTest::newRow("empty find text") << qsizetype(3) << "abc"
                                     << "" << true << qsizetype(3);
    QTest::newRow("empty find text at the last character") << qsizetype(3) << "abc"
                                                           << "" << false << qsizetype(3);
    QTest::newRow("empty find text past the end") << qsizetype(4) << "abc"
                                                  << "" << true << qsizetype(0);
    // The emoji takes units 1 and 2, so start 2 is in its middle and the match moves on to the x
    // at 3.
    QTest::newRow("empty find text between the halves of a pair")
        << qsizetype(2) << u"\U0001F33Bx"_qs << QString() << true << qsizetype(3);
    // Here the pair is units 2 and 3. Moving on from 3 leads to 4, past the last unit, so there is
    // no match.
    QTest::newRow("empty find text between the halves of the last pair")
        << qsizetype(3) << u"a\U0001F33B"_qs << QString() << true << qsizetype(0);
    QTest::newRow("empty text") << qsizetype(1) << ""
                                << "a" << true << qsizetype(0);
    QTest::newRow("empty text, empty find text") << qsizetype(1) << ""
                                                 << "" << true << qsizetype(0);
    QTest::newRow("start below 1") << qsizetype(0) << "ab"
                                   << "a" << true << qsizetype(1);
    // The sum is done in qsizetype, as it would overflow an int. Cut down to an int on its way,
    // such a start could turn negative, be taken for a start below 1 and match at 1 instead of
    // giving 0.
    QTest::newRow("far beyond the end") << qsizetype(1) + std::numeric_limits<int>::max() << "ab"
                                        << "" << true << qsizetype(0);
    QTest::newRow("a CR LF counts two") << qsizetype(1) << "a\r\nb"
                                        << "b" << true << qsizetype(4);
}

void TestSearch::searchFunction()
{
    QFETCH(qsizetype, start);
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(bool, caseSensitive);
    QFETCH(qsizetype, expected);
    QCOMPARE(search(start, text, find, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive), expected);
}

void TestSearch::findAndFindAgainWalkTheMatches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<bool>("caseSensitive");
    // Where Find, then each Find Again, selects; -1 for "String not found".
    QTest::addColumn<QList<int>>("starts");

    // Matches at 0 and 8, then a miss. The miss sets SearchPos to 0, so the next Find Again starts
    // over and finds the first match again.
    QTest::newRow("one two one") << "one two one"
                                 << "one" << false << QList<int>{0, 8, -1, 0, 8};
    // Find Again goes on from one unit after the last start and not from the end of the match, so
    // the overlapping matches at 0, 1 and 2 are found in turn.
    QTest::newRow("aaaa") << "aaaa"
                          << "aa" << false << QList<int>{0, 1, 2, -1, 0};
    QTest::newRow("ABC without case") << "ABC"
                                      << "abc" << false << QList<int>{0, -1, 0};
    QTest::newRow("ABC with case") << "ABC"
                                   << "abc" << true << QList<int>{-1, -1};
    // There is no character for an empty match to stand before, so here even an empty find text
    // fails.
    QTest::newRow("empty text") << ""
                                << "" << false << QList<int>{-1, -1};
}

void TestSearch::findAndFindAgainWalkTheMatches()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(bool, caseSensitive);
    QFETCH(QList<int>, starts);

    // The fake plays both parts and is passed twice, as the editor and as the dialog. The State is
    // kept outside the loop because a click goes on from where the one before it stopped.
    FakeEditor editor(text);
    State state;
    const Press p = press(find, {}, caseSensitive);
    for (int i = 0; i < starts.size(); ++i) {
        if (i == 0)
            FindButton_Click(state, editor, editor, p);
        else
            FindNextButton_Click(state, editor, editor, p);
        // Taken after every click, so the lists below have to match that click's calls exactly,
        // with nothing left over from an earlier one.
        const QStringList log = editor.takeLog();
        if (starts[i] < 0) {
            // A miss leaves the dialog open and the selection alone: the log holds neither a hide
            // nor a select.
            QCOMPARE(log, QStringList({"message String not found", "disable"}));
            QCOMPARE(state.SearchPos, 0);
            continue;
        }
        const QString selected = QStringLiteral("select %1 %2").arg(starts[i]).arg(find.size());
        if (i == 0)
            QCOMPARE(log, QStringList({"enable", selected, "focus editor", "hide"}));
        else // Find Again never touches the Replace buttons.
            QCOMPARE(log, QStringList({selected, "activate main", "hide"}));
        // starts counts from 0, SearchPos from 1.
        QCOMPARE(state.SearchPos, starts[i] + 1);
    }
}

void TestSearch::findWithoutMatchStaysShown()
{
    // A Find resets SearchPos and searches from the start, whatever was found before.
    FakeEditor editor(QStringLiteral("one two one"));
    // 9 is the position of the second "one". A search going on from there would start at 10 and
    // find nothing, but Find has to land on 1.
    State state{9};
    FindButton_Click(state, editor, editor, press(QStringLiteral("one")));
    QCOMPARE(state.SearchPos, 1);
    editor.takeLog();

    // Only a Find that finds enables the Replace buttons; a failing one disables them.
    FindButton_Click(state, editor, editor, press(QStringLiteral("three")));
    QCOMPARE(editor.takeLog(), QStringList({"message String not found", "disable"}));
    QVERIFY(!editor.replaceEnabled);
    QCOMPARE(editor.edits, 0);
}

void TestSearch::emptyFindText()
{
    FakeEditor editor(QStringLiteral("abc"));
    // Puts a selection somewhere else, to show that Find moves it to the start of the text.
    editor.setSelection(2, 1);
    State state;
    FindButton_Click(state, editor, editor, press({}));
    // A match without length shows as a caret at 0. It still counts as found, which is why
    // SearchPos is 1 and the buttons go on.
    QCOMPARE(editor.takeLog(), QStringList({"enable", "select 0 0", "focus editor", "hide"}));
    QCOMPARE(state.SearchPos, 1);

    // Each Find Again moves one character on, until it runs off the end.
    for (int i = 0; i < 2; ++i)
        FindNextButton_Click(state, editor, editor, press({}));
    // From 1 the two clicks lead to 2 and 3, the last character of "abc". The third starts at 4
    // and finds nothing.
    QCOMPARE(state.SearchPos, 3);
    FindNextButton_Click(state, editor, editor, press({}));
    QCOMPARE(state.SearchPos, 0);
    QCOMPARE(editor.takeLog().last(), "disable");
}

void TestSearch::replaceThenNextMatch()
{
    FakeEditor editor(QStringLiteral("one two one"));
    State state;
    FindButton_Click(state, editor, editor, press(QStringLiteral("one")));
    editor.takeLog();

    ReplaceButton_Click(state, editor, editor, press(QStringLiteral("one"), QStringLiteral("1")));
    // The first match gives way to "1", which leaves "1 two one". The search then goes on from 2
    // and finds index 6, position 7. The replacement itself leaves no entry in the log, and the
    // buttons, already on, are not enabled again.
    QCOMPARE(editor.m_text, "1 two one");
    QCOMPARE(editor.takeLog(), QStringList({"select 6 3", "activate main", "hide"}));
    QCOMPARE(state.SearchPos, 7);

    // The last one: nothing after it, so the buttons go off.
    ReplaceButton_Click(state, editor, editor, press(QStringLiteral("one"), QStringLiteral("1")));
    // The click before had already selected this match, so it is replaced first. The search after
    // that starts at 8, past the 7 units that are left.
    QCOMPARE(editor.m_text, "1 two 1");
    QCOMPARE(editor.takeLog(), QStringList({"message String not found", "disable"}));
    QCOMPARE(state.SearchPos, 0);
}

void TestSearch::replaceTakesWhatIsSelectedNow()
{
    // The search goes on from SearchPos + 1, where the inserted text's second
    // character now stands, so it finds a match inside the replacement.
    FakeEditor editor(QStringLiteral("xa b"));
    State state;
    FindButton_Click(state, editor, editor, press(QStringLiteral("a")));
    QCOMPARE(state.SearchPos, 2);
    editor.setSelection(3, 1); // the user selects "b"
    ReplaceButton_Click(state, editor, editor, press(QStringLiteral("a"), QStringLiteral("aa")));
    // The b gives way to "aa", although the find text is a: Replace does not compare the selection
    // with it. The search goes on from 3, the space, and stops at position 4, the first a of the
    // insertion.
    QCOMPARE(editor.m_text, "xa aa");
    QCOMPARE(state.SearchPos, 4);

    // Nothing selected: the replacement goes in at the caret.
    editor.setSelection(0, 0);
    ReplaceButton_Click(state, editor, editor, press(QStringLiteral("a"), QStringLiteral("Q")));
    // The Q at the front moves everything one unit to the right. The search from 5 therefore finds
    // the same a that was at 4 before.
    QCOMPARE(editor.m_text, "Qxa aa");
    QCOMPARE(state.SearchPos, 5);
}

void TestSearch::replaceAllButton_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Cat cat CAT") << "Cat cat CAT"
                                 << "cat"
                                 << "dog" << false << "dog dog dog";
    // With case on, Find itself passes over the first word and selects the second, so the first
    // replacement falls on "cat" and "Cat" is never touched.
    QTest::newRow("Cat cat CAT with case") << "Cat cat CAT"
                                           << "cat"
                                           << "dog" << true << "Cat dog CAT";
    QTest::newRow("aaa: the one after an insertion is passed over") << "aaa"
                                                                    << "a"
                                                                    << "b" << false << "bba";
    // The first replacement gives "xaa" and leaves SearchPos at 2, so the search from 3 meets the
    // second inserted a and replaces that too: "xaaa". SearchPos is then 5, and a search from 6 is
    // past the end.
    QTest::newRow("xa: the replacement holds the find text") << "xa"
                                                             << "a"
                                                             << "aa" << false << "xaaa";
    // Nothing is inserted, so the rest of the text moves up: "-a-a", then "--a", then "--". The
    // unit passed over each time is a hyphen, so no a is missed.
    QTest::newRow("empty replacement") << "a-a-a"
                                       << "a"
                                       << "" << false << "--";
    // Never between the halves of a pair, which would part the character.
    QTest::newRow("empty find text over a pair") << u"a\U0001F33Bb"_qs << ""
                                                 << "-" << false << u"--a-\U0001F33B-b"_qs;
    // The unit passed over after an insertion is the space between the words, so the last two
    // matches are both replaced.
    QTest::newRow("longer find text") << "one two one one"
                                      << "one"
                                      << "1" << false << "1 two 1 1";
}

void TestSearch::replaceAllButton()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, expected);

    FakeEditor editor(text);
    State state;
    const Press p = press(find, replacement, caseSensitive);
    // Replace All begins with the current selection and goes on from SearchPos, so a Find has to
    // set both first, as it would for the user.
    FindButton_Click(state, editor, editor, p);
    editor.takeLog();
    ReplaceAllButton_Click(state, editor, editor, p);
    QCOMPARE(editor.m_text, expected);
    // One edit, no hiding, no focus move, no "String not found".
    QCOMPARE(editor.edits, 1);
    // The editor is asked about the size of the whole result, not about the growth, and before
    // anything else happens. The log holds no select either, so the matches are not selected one
    // by one.
    QCOMPARE(editor.takeLog(),
             QStringList({QStringLiteral("can hold %1").arg(expected.size()), "disable", "message Done replacing"}));
    QCOMPARE(state.SearchPos, 0);
}

// A result the editor cannot hold is refused before it is built: a message,
// and nothing else changes (text, selection, SearchPos, buttons).
void TestSearch::replaceAllRefusedWhenTooLarge()
{
    FakeEditor editor(QStringLiteral("cat cat cat"));
    State state;
    FindButton_Click(state, editor, editor, press(QStringLiteral("cat")));
    editor.takeLog();
    // The limit is set to the exact size of the first result, so that run tests the limit itself.
    // "tiger" is two units longer than "cat", and 11 + 3 * 2 = 17 goes over it.
    editor.maxUnits = 14;
    ReplaceAllButton_Click(state, editor, editor, press(QStringLiteral("cat"), QStringLiteral("lion")));
    QCOMPARE(editor.takeLog(),
             QStringList({"can hold 14" /* 11 + 3 * 1, fits */, "disable", "message Done replacing"}));
    QCOMPARE(editor.m_text, QStringLiteral("lion lion lion"));

    // The run above changed the text and turned the buttons off. The text is put back by hand, and
    // the Find selects the first match and turns the buttons on again, so that the refusal has
    // something to leave unchanged.
    editor.m_text = QStringLiteral("cat cat cat");
    FindButton_Click(state, editor, editor, press(QStringLiteral("cat")));
    // Kept to compare with afterwards: a refused Replace All must not move the place where the
    // next search goes on.
    const qsizetype searchPos = state.SearchPos;
    editor.takeLog();
    // The accepted run has counted its edit already, so the count starts again from 0.
    editor.edits = 0;
    ReplaceAllButton_Click(state, editor, editor, press(QStringLiteral("cat"), QStringLiteral("tiger")));
    QCOMPARE(editor.takeLog(), QStringList({"can hold 17", "message Replace All would make the page too large to hold "
                                                           "in memory. Nothing was replaced."}));
    QCOMPARE(editor.m_text, QStringLiteral("cat cat cat"));
    QCOMPARE(editor.edits, 0);
    // The first match, at 0 and 3 units long, is still selected.
    QCOMPARE(editor.m_selStart, 0);
    QCOMPARE(editor.m_selLength, 3);
    QCOMPARE(state.SearchPos, searchPos);
    QVERIFY(editor.replaceEnabled);
}

// An empty find text puts the replacement before every character: on a
// megabyte page with a 32 767-character replacement, 64 GB of UTF-16. The
// size is counted, exactly, without building anything (a sanitizer build
// would abort on the allocation).
void TestSearch::oversizedResultCountedNotBuilt()
{
    const QString page(1 << 20, u'p');
    const QString replacement(32767, u'r');
    qint64 counted = -1;
    qint64 replacements = -1;
    // The callback gets the size before any text is built, and its false turns the result into an
    // empty optional. It also copies the numbers out, since there is no edit to read them from.
    const std::optional<TextEdit> edit =
        replaceAllEdit(page, 0, 0, 0, QString(), replacement, Qt::CaseSensitive, [&](const ReplaceAllSize &size) {
            counted = size.units;
            replacements = size.replacements;
            return false;
        });
    QVERIFY(!edit);
    // At least one replacement before every character of the page.
    QVERIFY(replacements > qint64(1 << 20));
    // An empty selection and an empty find text take nothing away, so the size is the page plus a
    // whole number of replacements. The sum is far beyond what 32 bits hold, hence the qint64.
    QCOMPARE(counted, qint64(1 << 20) + replacements * 32767);
}

void TestSearch::replaceAllWithTheCaretMoved()
{
    FakeEditor editor(QStringLiteral("cat cat cat"));
    State state;
    FindButton_Click(state, editor, editor, press(QStringLiteral("cat")));
    // The user puts the caret at the end: the first replacement goes in there,
    // then the loop carries on from SearchPos + 1.
    editor.setSelection(11, 0);
    ReplaceAllButton_Click(state, editor, editor, press(QStringLiteral("cat"), QStringLiteral("dog")));
    // The first "cat" stays, as SearchPos is 1 and the search goes on from 2. The text runs
    // through "cat cat catdog" and "cat dog catdog" to "cat dog dogdog".
    QCOMPARE(editor.m_text, "cat dog dogdog");
    // The caret ends up after the last replacement made, 8 + 3 = 11, and not after the first one
    // at the end of the text.
    QCOMPARE(editor.m_selStart, 11);
}

void TestSearch::onePassMatchesTheLoop_data()
{
    // The columns give the state before the click directly, without a Find, so a row can combine a
    // selection and a SearchPos that do not belong together.
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("selStart");
    QTest::addColumn<qsizetype>("selLength");
    QTest::addColumn<qsizetype>("searchPos");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("caseSensitive");

    using S = qsizetype;
    QTest::newRow("Cat cat CAT") << "Cat cat CAT" << S(0) << S(3) << S(1) << "cat"
                                 << "dog" << false;
    QTest::newRow("aaa") << "aaa" << S(0) << S(1) << S(1) << "a"
                         << "b" << false;
    QTest::newRow("xa") << "xa" << S(1) << S(1) << S(2) << "a"
                        << "aa" << true;
    // The X for the caret comes first, then those of the loop: "Xabc", "XXabc", "XXaXbc",
    // "XXaXbXc". The a gets two, because the search from 2 stands right before it.
    QTest::newRow("empty find text") << "abc" << S(0) << S(0) << S(1) << ""
                                     << "X" << true;
    // With SearchPos 0 the first search starts at 1, in front of the hyphen just inserted. Later
    // starts fall between the halves of a pair and have to move on to the character after it.
    QTest::newRow("empty find text over surrogate pairs") << u"\U0001F33Bx\U00010400"_qs << S(0) << S(0) << S(0) << ""
                                                          << "-" << true;
    // The text stays as it is, yet the loop still walks on: it puts the caret at 1, then at 2, and
    // then runs off the end. So the caret has to come out at 2.
    QTest::newRow("empty find and replacement") << "abc" << S(1) << S(0) << S(1) << ""
                                                << "" << true;
    QTest::newRow("empty replacement") << "aXaXa" << S(0) << S(1) << S(1) << "a"
                                       << "" << false;
    // There is nothing to select and nothing to find, but the first replacement goes in all the
    // same: the result is "b".
    QTest::newRow("empty text") << "" << S(0) << S(0) << S(1) << "a"
                                << "b" << false;
    // The selection covers the "at" of the second word, which leaves "cat cdog cat" for the
    // search. From 2 on, the one match is the last word, at position 10.
    QTest::newRow("selection elsewhere") << "cat cat cat" << S(5) << S(2) << S(1) << "cat"
                                         << "dog" << false;
    // SearchPos 5 is the start of the second "cat", so the search from 6 misses it, and the c at
    // the end is the one change.
    QTest::newRow("caret at the end") << "cat cat" << S(7) << S(0) << S(5) << "cat"
                                      << "c" << false;
    // Replacing the X gives "aBc", which matches as a whole at 1 and turns into "B". The match
    // takes in old text on both sides of the insertion, so searching the old pieces one by one
    // would miss it.
    QTest::newRow("match straddles the first replacement") << "aXc" << S(1) << S(1) << S(0) << "abc"
                                                           << "B" << false;
    // The b goes in at the caret, giving "baaa". The search from 41 then finds nothing, so the
    // three old letters stay.
    QTest::newRow("SearchPos beyond the text") << "aaa" << S(0) << S(0) << S(40) << "a"
                                               << "b" << false;
    // The find text is the second half of the replacement. The search from 2 therefore matches
    // inside the CR LF just inserted, and the next replacement goes in after its CR.
    QTest::newRow("CR LF") << "a\r\nb\r\n"
                           << S(0) << S(1) << S(1) << "\n"
                           << "\r\n"
                           << true;
    // The search from 2 starts on the low half of the first pair. It must not match there, but at
    // 4, where the second letter stands, and that letter is the other case of the first.
    QTest::newRow("surrogate pairs") << u"\U00010400x\U00010428"_qs << S(0) << S(2) << S(1) << u"\U00010428"_qs
                                     << u"\U00010400"_qs << false;
}

void TestSearch::onePassMatchesTheLoop()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, selStart);
    QFETCH(qsizetype, selLength);
    QFETCH(qsizetype, searchPos);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(bool, caseSensitive);

    const Press p = press(find, replacement, caseSensitive);
    // Set up with the same selection and SearchPos as the call under test; what the loop leaves in
    // this editor is taken as the truth.
    FakeEditor reference(text);
    reference.setSelection(selStart, selLength);
    State state{searchPos};
    referenceReplaceAll(reference, state, p);

    // Gets the old text and no editor, so it has to work out in one go what the loop does to a
    // text that changes under it.
    const TextEdit edit = replaceAllEdit(text, selStart, selLength, searchPos, find, replacement, p.cs);
    QCOMPARE(applied(text, edit), reference.m_text);
    // The edit's caret counts in the new text, like the loop's caret after its last replacement.
    QCOMPARE(edit.caret, reference.m_selStart);

    // Counted first, the size is the result's; and allowed, the same edit.
    ReplaceAllSize counted;
    const std::optional<TextEdit> checked =
        replaceAllEdit(text, selStart, selLength, searchPos, find, replacement, p.cs, [&](const ReplaceAllSize &size) {
            counted = size;
            return true;
        });
    QVERIFY(checked);
    QCOMPARE(counted.units, reference.m_text.size());
    // Replacing the selection counts too, so the number is 1 when the search finds nothing.
    QCOMPARE(counted.replacements, reference.edits);
    QCOMPARE(applied(text, *checked), reference.m_text);
}

void TestSearch::onePassMatchesTheLoopOnRandomTexts()
{
    // Letters with case partners in and beyond ASCII, a pair of surrogate
    // letters, and CR LF, so matches meet every boundary the one pass cuts at.
    const QList<QString> pieces = {u"a"_qs, u"A"_qs, u"b"_qs, u"B"_qs, u" "_qs,          u"\r\n"_qs,
                                   u"é"_qs, u"É"_qs, u"σ"_qs, u"Σ"_qs, u"\U00010400"_qs, u"\U00010428"_qs};
    QRandomGenerator random(20240607);
    auto randomText = [&](int maxPieces) {
        QString text;
        // bounded() leaves out its upper end, so the + 1 lets maxPieces itself come up. A 0 gives
        // an empty text.
        const int count = int(random.bounded(maxPieces + 1));
        for (int i = 0; i < count; ++i)
            text += pieces[random.bounded(int(pieces.size()))];
        return text;
    };

    int changed = 0;
    for (int round = 0; round < 4000; ++round) {
        const QString text = randomText(40);
        // Empty find texts take a path of their own through the search, so a quarter of the rounds
        // ask for one outright. About half of the empty ones are then filled from the text below.
        QString find = random.bounded(4) == 0 ? QString() : randomText(3);
        if (find.isEmpty() && random.bounded(2) && !text.isEmpty()) {
            // Mostly a piece of the text itself, so there is something to find.
            const qsizetype from = random.bounded(int(text.size()));
            // One to three units, cut without regard to characters, so a find text may begin or
            // end inside a pair or a CR LF.
            find = text.mid(from, random.bounded(1, 4));
        }
        QString replacement = randomText(3);
        // With the find text inside the replacement, the loop may meet matches in what it has just
        // inserted.
        if (random.bounded(4) == 0)
            replacement = randomText(1) + find + randomText(1);
        // The + 1 lets the caret stand at the very end. The length is then drawn from what is left
        // after the start, so the selection stays within the text.
        const qsizetype selStart = random.bounded(int(text.size()) + 1);
        const qsizetype selLength = random.bounded(int(text.size() - selStart) + 1);
        // Goes up to two past the text's length, so searches that start beyond the end come up as
        // well.
        const qsizetype searchPos = random.bounded(int(text.size()) + 3);
        const Press p = press(find, replacement, random.bounded(2) == 0);

        FakeEditor reference(text);
        reference.setSelection(selStart, selLength);
        State state{searchPos};
        referenceReplaceAll(reference, state, p);

        const TextEdit edit = replaceAllEdit(text, selStart, selLength, searchPos, find, replacement, p.cs);
        // Holds what is needed to repeat the round by hand, as a random case has no row name to go
        // by.
        const QString context =
            QStringLiteral("text \"%1\" find \"%2\" replacement \"%3\" selection %4+%5 SearchPos %6 %7")
                .arg(text, find, replacement)
                .arg(selStart)
                .arg(selLength)
                .arg(searchPos)
                .arg(p.cs == Qt::CaseSensitive ? "case" : "no case");
        QVERIFY2(applied(text, edit) == reference.m_text, qPrintable(context));
        QVERIFY2(edit.caret == reference.m_selStart, qPrintable(context));
        // More than two edits means that the loop replaced at least twice after the selection, so
        // the round tested more than the first step.
        if (reference.edits > 2)
            ++changed;
    }
    // The generator must reach the loop often enough to mean something.
    QVERIFY(changed > 500);
}

void TestSearch::editCoversOnlyTheChangedSpan()
{
    const QString text = QStringLiteral("keep cat here cat keep");
    // The first "cat" starts at 5 and the second ends at 17. The edit carries the unchanged " here
    // " between them along, but leaves out "keep " in front and " keep" behind.
    const TextEdit edit = replaceAllEdit(text, 5, 3, 6, u"cat", u"dog", Qt::CaseSensitive);
    QCOMPARE(edit.start, 5);
    QCOMPARE(edit.end, 17);
    QCOMPARE(edit.text, "dog here dog");
    QCOMPARE(edit.caret, 17);

    // Never between the halves of a pair or of a CR LF.
    const TextEdit crlf = replaceAllEdit(u"\r\n"_qs, 1, 0, 3, u"x", u"\r\n"_qs, Qt::CaseSensitive);
    // The caret stood between CR and LF, and the result is CR CR LF LF. The shortest edit would
    // insert at 1 and so start inside the line end; the span is widened to take in both units.
    QCOMPARE(crlf.start, 0);
    QCOMPARE(crlf.end, 2);
    QCOMPARE(applied(u"\r\n"_qs, crlf), u"\r\r\n\n"_qs);
    // The two letters share their high half and differ in the low one. An edit of just the unit
    // that differs would start at 1, inside the pair, so the whole pair is replaced.
    const TextEdit low = replaceAllEdit(u"\U00010400"_qs, 0, 2, 1, u"x", u"\U00010401"_qs, Qt::CaseSensitive);
    QCOMPARE(low.start, 0);
    QCOMPARE(low.end, 2);
    // The selected CR gives way to an LF and the old LF stays. The span still takes that LF in,
    // since ending at 1 would part it from its CR.
    const TextEdit lf = replaceAllEdit(u"\r\n"_qs, 0, 1, 1, u"x", u"\n"_qs, Qt::CaseSensitive);
    QCOMPARE(applied(u"\r\n"_qs, lf), u"\n\n"_qs);
    QCOMPARE(lf.start, 0);
    QCOMPARE(lf.end, 2);
}

namespace {

// Random texts made of the units where searching without case is tricky:
// units whose case partners are many or unusual (Kelvin sign, long s, sharp s,
// dotted and dotless i, the sigmas and thetas, titlecase digraphs, the iota
// subscript), pairs that fold as pairs (Deseret) or not at all (Linear B,
// an emoji), lone halves of pairs, CR LF, and now and then any unit at all.
class TrickyTexts
{
public:
    explicit TrickyTexts(quint32 seed)
        : random(seed)
    { }

    // count is in pieces, not in units: a pair or a CR LF adds two units for one piece.
    QString text(int count)
    {
        static const QList<QString> pieces = {u"a"_qs,
                                              u"A"_qs,
                                              u"k"_qs,
                                              u"K"_qs,
                                              u"\u212A"_qs,
                                              u"s"_qs,
                                              u"S"_qs,
                                              u"\u017F"_qs,
                                              u"\u00DF"_qs,
                                              u"\u1E9E"_qs,
                                              u"i"_qs,
                                              u"I"_qs,
                                              u"\u0130"_qs,
                                              u"\u0131"_qs,
                                              u"\u03C3"_qs,
                                              u"\u03A3"_qs,
                                              u"\u03C2"_qs,
                                              u"\u03B8"_qs,
                                              u"\u0398"_qs,
                                              u"\u03D1"_qs,
                                              u"\u03F4"_qs,
                                              u"\u03B9"_qs,
                                              u"\u0399"_qs,
                                              u"\u0345"_qs,
                                              u"\u1FBE"_qs,
                                              u"\u01C4"_qs,
                                              u"\u01C5"_qs,
                                              u"\u01C6"_qs,
                                              u"\u00B5"_qs,
                                              u"\u03BC"_qs,
                                              u"\u00E9"_qs,
                                              u"\u00C9"_qs,
                                              u"\u0416"_qs,
                                              u"\u0436"_qs,
                                              u"\u65E5"_qs,
                                              u"\U00010400"_qs,
                                              u"\U00010428"_qs,
                                              u"\U00010061"_qs,
                                              u"\U0001F33B"_qs,
                                              QString(QChar(0xD801)),
                                              QString(QChar(0xDC28)),
                                              u"\r\n"_qs,
                                              u" "_qs,
                                              u"<"_qs,
                                              u">"_qs};
        QString text;
        for (int i = 0; i < count; ++i) {
            // About one in twenty can be any 16-bit unit, lone halves of pairs and unassigned
            // units included.
            if (random.bounded(20) == 0)
                text += QChar(char16_t(random.bounded(0x10000)));
            else
                text += pieces[random.bounded(int(pieces.size()))];
        }
        return text;
    }
    // A unit's case swapped, so most find texts are in the text in another case.
    QString swapCase(QString text)
    {
        // Surrogates are left alone, as one half has no case of its own. Swapping does not lead
        // back to where it began: the Kelvin sign becomes k and k becomes K, so a find text may
        // hold a different partner from the one in the text.
        for (QChar &c : text) {
            if (!c.isSurrogate() && random.bounded(2))
                c = c.isUpper() ? c.toLower() : c.toUpper();
        }
        return text;
    }

    // Public, so that a test can draw its lengths and positions from the same sequence as the
    // texts.
    QRandomGenerator random;
};

} // namespace

void TestSearch::finderFindsWhatQtFindsOnRandomTexts()
{
    TrickyTexts tricky(20261220);
    QRandomGenerator &random = tricky.random;
    auto randomText = [&](int count) { return tricky.text(count); };
    auto swapCase = [&](QString text) { return tricky.swapCase(std::move(text)); };

    int found = 0;
    for (int round = 0; round < 6000; ++round) {
        // Short texts, and ones long enough for Qt's skip-table search.
        const QString text =
            randomText(random.bounded(4) == 0 ? int(random.bounded(300, 700)) : int(random.bounded(40)));
        QString find;
        // Two rounds in three look for a piece of the text itself. The text needs two units or
        // more for that, since the limit passed to bounded() below has to be positive.
        if (random.bounded(3) != 0 && text.size() > 1) {
            const qsizetype at = random.bounded(int(text.size()) - 1);
            // One to eight units; mid() stops at the end of the text if fewer are left.
            find = swapCase(text.mid(at, random.bounded(1, 9)));
        } else {
            find = randomText(int(random.bounded(1, 5)));
        }
        // Mostly from the first part of the text, now and then past its end.
        const qsizetype from =
            random.bounded(8) == 0 ? random.bounded(int(text.size()) + 2) : random.bounded(int(text.size()) / 3 + 1);
        for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            // Qt's own search over the same units is the truth here, with the same start and case
            // and -1 for no match.
            const qsizetype expected = QStringView(text).indexOf(find, from, cs);
            const qsizetype actual = Finder(find, cs).indexIn(text, from);
            if (actual != expected) {
                QString units;
                // The units are printed in hex, since lone halves and rare letters may not show in
                // a message.
                for (const QChar c : find)
                    units += QString::number(c.unicode(), 16) + u' ';
                QFAIL(qPrintable(QStringLiteral("find [%1] from %2 in a text of %3, %4: %5 instead of %6")
                                     .arg(units.trimmed())
                                     .arg(from)
                                     .arg(text.size())
                                     .arg(cs == Qt::CaseSensitive ? "case" : "no case")
                                     .arg(actual)
                                     .arg(expected)));
            }
            if (expected >= 0)
                ++found;
        }
    }
    // Counted over 12000 searches, two in each round. Two misses agreeing say little, so enough of
    // the searches must have found something.
    QVERIFY(found > 4000);

    // Many searches with one finder, as Replace All does them.
    const QString page = QStringLiteral("<P>Garden, GARDEN, garden\r\n</P>").repeated(500);
    const Finder finder(u"gArDeN", Qt::CaseInsensitive);
    // The repeated line is 31 units long, so steps of 7 come to start at every offset within it.
    for (qsizetype from = 0; from <= page.size(); from += 7)
        QCOMPARE(finder.indexIn(page, from), QStringView(page).indexOf(u"gArDeN", from, Qt::CaseInsensitive));
}

void TestSearch::finderFindsTheSameInUtf8OnRandomTexts()
{
    // The editor's own bytes are valid UTF-8, so its texts hold no lone halves
    // of pairs; find texts may (they are searched in UTF-16 then).
    TrickyTexts tricky(20261221);
    QRandomGenerator &random = tricky.random;
    int found = 0;
    int utf8Searches = 0;
    for (int round = 0; round < 6000; ++round) {
        // The way to UTF-8 and back replaces lone halves, so the text that is left converts to
        // bytes and back without loss.
        const QString text = QString::fromUtf8(
            tricky.text(random.bounded(4) == 0 ? int(random.bounded(300, 700)) : int(random.bounded(40))).toUtf8());
        const QByteArray utf8 = text.toUtf8();
        // Each UTF-16 index's byte (between the halves of a pair: after the
        // pair, as the editor rounds it), and each character start's index.
        std::vector<qsizetype> byteOf(size_t(text.size()) + 1);
        // -1 marks a byte inside a character, where no match may start. Both tables have one entry
        // more than their text, for the end.
        std::vector<qsizetype> indexOf(size_t(utf8.size()) + 1, -1);
        qsizetype byte = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            indexOf[size_t(byte)] = i;
            byteOf[size_t(i)] = byte;
            // A pair is two units but four bytes. The ++i takes the low half along, and its entry
            // is the byte after the pair: for an emoji at byte 1 the two entries are 1 and 5.
            if (QChar::isHighSurrogate(c)) {
                byteOf[size_t(++i)] = byte + 4;
                byte += 4;
            } else {
                // UTF-8 takes one byte below 0x80, two below 0x800 and three for the other units
                // that reach this line: a is 1 byte, é is 2 and 日 is 3.
                byte += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
            }
        }
        // Checks the tables against Qt's own encoder first; with a wrong length the comparisons
        // below would mean nothing.
        QCOMPARE(byte, utf8.size());
        byteOf.back() = byte;
        indexOf.back() = text.size();

        QString find;
        if (random.bounded(3) != 0 && text.size() > 1) {
            const qsizetype at = random.bounded(int(text.size()) - 1);
            find = tricky.swapCase(text.mid(at, random.bounded(1, 9)));
        } else {
            find = tricky.text(int(random.bounded(1, 5)));
        }
        // Never more than the text's length, so byteOf has an entry for it.
        const qsizetype from =
            random.bounded(8) == 0 ? random.bounded(int(text.size()) + 1) : random.bounded(int(text.size()) / 3 + 1);
        for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            const Finder finder(find, cs);
            // A finder may turn the UTF-8 search down, but just for a find text with a surrogate
            // in it. For another one that is a failure and not a reason to skip.
            if (!finder.searchesUtf8()) {
                QVERIFY(std::any_of(find.begin(), find.end(), [](QChar c) { return c.isSurrogate(); }));
                continue;
            }
            ++utf8Searches;
            const qsizetype expected = finder.indexIn(text, from);
            const qsizetype at = finder.indexInUtf8(utf8, byteOf[size_t(from)]);
            const qsizetype actual = at < 0 ? -1 : indexOf[size_t(at)];
            // The second half catches a match reported inside a character. Its index is -1, which
            // would otherwise pass for a correct miss.
            if (actual != expected || (at >= 0 && actual < 0)) {
                QString units;
                for (const QChar c : find)
                    units += QString::number(c.unicode(), 16) + u' ';
                QFAIL(qPrintable(QStringLiteral("find [%1] from %2 in a text of %3, %4: byte %5 (index %6), not %7")
                                     .arg(units.trimmed())
                                     .arg(from)
                                     .arg(text.size())
                                     .arg(cs == Qt::CaseSensitive ? "case" : "no case")
                                     .arg(at)
                                     .arg(actual)
                                     .arg(expected)));
            }
            if (expected >= 0)
                ++found;
        }
    }
    // Searches skipped because of their find text are not counted here, so this shows that enough
    // of the 12000 did run on bytes.
    QVERIFY(utf8Searches > 8000);
    QVERIFY(found > 2500);

    // Long runs, for the scans that look at sixteen bytes at a time.
    const QString page = QStringLiteral("<P>Garden, GARDEN, gar\u00E9den caf\u00E9\r\n</P>").repeated(300);
    const QByteArray pageUtf8 = page.toUtf8();
    // Mixed case, one case, a single letter, and an accented letter at the front or alone. é and É
    // share their first byte and differ in the second, so the first byte alone does not tell them
    // apart.
    for (const QString &find : {u"gArDeN"_qs, u"garden"_qs, u"\u00C9DEN"_qs, u"n"_qs, u"\u00E9"_qs}) {
        for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
            const Finder finder(find, cs);
            qsizetype index = finder.indexIn(page, 0);
            qsizetype at = finder.indexInUtf8(pageUtf8, 0);
            // Walks through the matches in both forms of the page in step, until the UTF-16 search
            // finds no more.
            while (index >= 0) {
                // The bytes in front of the match, decoded, must give as many units as stand in
                // front of it in UTF-16.
                QCOMPARE(QString::fromUtf8(pageUtf8.first(at)).size(), index);
                index = finder.indexIn(page, index + 1);
                // Goes on from one byte after the start of the match. When the match begins with
                // é, that byte is in the middle of the character, so the search has to cope with
                // such a start.
                at = finder.indexInUtf8(pageUtf8, at + 1);
            }
            // The bytes must run out of matches at the same point; one more here would be a match
            // that the UTF-16 search does not make.
            QCOMPARE(at, -1);
        }
    }
}

void TestSearch::finderFoldsEachUnitAsQtCompares()
{
    // The finder's folding of single units must agree with Qt's comparison
    // without case for every unit and its likely partners, and nothing that is
    // not a surrogate may fold into the surrogate range.
    for (char32_t u = 0; u < 0x10000; ++u) {
        const QChar c{char16_t(u)};
        const char16_t folded = char16_t(QChar::toCaseFolded(u));
        if (c.isSurrogate()) {
            // Half of a pair folds to itself, so on its own it matches nothing but the same half.
            QCOMPARE(folded, char16_t(u));
            continue;
        }
        QVERIFY(!QChar(folded).isSurrogate());
        // The next unit is mostly a letter that must not match, as B for A, which catches folding
        // that merges too much. Some neighbours do belong together: the final sigma U+03C2 and the
        // sigma U+03C3 after it fold to the same unit.
        for (const QChar other : {QChar(folded), c.toUpper(), c.toLower(), c.toTitleCase(), QChar(char16_t(u + 1))}) {
            if (other.isSurrogate())
                continue;
            const bool sameForQt = QStringView(&c, 1).compare(QStringView(&other, 1), Qt::CaseInsensitive) == 0;
            // Finder's rule in short: two units match when their folded forms are equal. A
            // disagreement with Qt fails in either direction, as a partner missed or as a match
            // too many.
            const bool sameFolded = folded == char16_t(QChar::toCaseFolded(other.unicode()));
            if (sameForQt != sameFolded)
                QFAIL(qPrintable(QStringLiteral("U+%1 and U+%2").arg(quint32(u), 4, 16).arg(other.unicode(), 4, 16)));
        }
    }
}

// Replace All on the editor's bytes against the same on UTF-16: the same
// span, text and caret, in bytes, on texts with every case-folding oddity,
// surrogate pairs and CR LF, any selection and SearchPos.
void TestSearch::onePassInUtf8MatchesTheOnePass()
{
    TrickyTexts tricky(20261222);
    QRandomGenerator &random = tricky.random;
    auto bytesOf = [](QStringView text, qsizetype index) {
        // Between the halves of a pair: after the pair, as the editor rounds it.
        if (index > 0 && index < text.size() && text[index - 1].isHighSurrogate() && text[index].isLowSurrogate())
            ++index;
        // An index past the end counts as the end. In an a followed by an emoji, index 2 has just
        // been moved to 3, which gives 1 + 4 = 5 bytes.
        return text.first(std::min(index, text.size())).toUtf8().size();
    };
    int utf8Passes = 0;
    for (int round = 0; round < 5000; ++round) {
        const QString text = QString::fromUtf8(tricky.text(int(random.bounded(40))).toUtf8());
        const QByteArray utf8 = text.toUtf8();
        QString find;
        if (random.bounded(3) != 0 && text.size() > 1) {
            const qsizetype at = random.bounded(int(text.size()) - 1);
            find = tricky.swapCase(text.mid(at, random.bounded(1, 4)));
        } else {
            find = tricky.text(int(random.bounded(1, 3)));
        }
        // Clears lone halves out of the find text as well, as the text's bytes cannot hold them;
        // the replacement below gets the same treatment.
        find = QString::fromUtf8(find.toUtf8());
        QString replacement = QString::fromUtf8(tricky.text(int(random.bounded(3))).toUtf8());
        // The find text at the end of the replacement gives the first search a match inside the
        // insertion whenever SearchPos lies before it.
        if (random.bounded(4) == 0)
            replacement = replacement + find;
        const Qt::CaseSensitivity cs = random.bounded(2) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const Finder finder(find, cs);
        // Without a UTF-8 search there is nothing to compare. The check after the loop makes sure
        // that not too many rounds end here.
        if (!finder.searchesUtf8())
            continue;
        ++utf8Passes;
        qsizetype selStart = random.bounded(int(text.size()) + 1);
        qsizetype selEnd = selStart + random.bounded(int(text.size() - selStart) + 1);
        // The editor's selection never parts a pair.
        selStart = QString::fromUtf8(utf8.first(bytesOf(text, selStart))).size();
        // Rounded in the same way as the start: cut at a byte offset and counted again in units,
        // so that both describe the same place.
        selEnd = std::max(selStart, qsizetype(QString::fromUtf8(utf8.first(bytesOf(text, selEnd))).size()));
        const qsizetype searchPos = random.bounded(int(text.size()) + 3);

        // The UTF-16 version gives the expected text and caret; another test holds it against the
        // loop itself.
        const TextEdit expected = replaceAllEdit(text, selStart, selEnd - selStart, searchPos, find, replacement, cs);
        const QString first = text.first(selStart) + replacement + text.sliced(selEnd);
        Utf8ReplaceAll in;
        in.utf8 = utf8;
        in.selectionStart = bytesOf(text, selStart);
        in.selectionEnd = bytesOf(text, selEnd);
        // Sizes in UTF-16 units go along with the byte offsets, because SearchPos counts units
        // while the search runs on bytes.
        in.textUnits = text.size();
        in.selectionUnits = selEnd - selStart;
        in.findUnits = find.size();
        // SearchPos counts in the text after the first replacement, whereas the callback converts
        // an index of the old text. The function has to bring the two together.
        in.searchFrom = replaceAllSearchFrom(in, selStart, utf8.size(), replacement, searchPos,
                                             [&text, &bytesOf](qsizetype index) { return bytesOf(text, index); });
        // The empty last argument means that no size check can refuse the result, so an edit has
        // to come back.
        const std::optional<Utf8Edit> edit = replaceAllUtf8Edit(in, finder, replacement, {});
        QVERIFY(edit);
        const QString context = QStringLiteral("text \"%1\" find \"%2\" replacement \"%3\" selection %4-%5 "
                                               "SearchPos %6 %7")
                                    .arg(text, find, replacement)
                                    .arg(selStart)
                                    .arg(selEnd)
                                    .arg(searchPos)
                                    .arg(cs == Qt::CaseSensitive ? "case" : "no case");
        const QByteArray result = QByteArray(utf8).replace(edit->start, edit->end - edit->start, edit->text);
        QVERIFY2(QString::fromUtf8(result) == applied(text, expected), qPrintable(context));
        // The span may be cut elsewhere where the change is ambiguous (a
        // removal inside repeated text), but never inside a character or a CR LF.
        for (const qsizetype at : {edit->start, edit->end}) {
            // A byte of the form 10xxxxxx continues a character, so an edit may neither begin nor
            // end right in front of one. The end of the text has no byte to look at and is tested
            // first.
            QVERIFY2(at == utf8.size() || (uchar(utf8[at]) & 0xC0) != 0x80, qPrintable(context));
            QVERIFY2(at == 0 || at == utf8.size() || utf8[at - 1] != '\r' || utf8[at] != '\n', qPrintable(context));
        }
        QVERIFY2(edit->start <= edit->end, qPrintable(context));
        // The caret counts in the new text, so the expected one is converted along the new text
        // and not the old.
        QVERIFY2(edit->caret == bytesOf(applied(text, expected), expected.caret), qPrintable(context));

        // In pieces, each applied before the next is read, as the editor
        // takes them: the same result and caret, the edits in order and apart.
        const std::optional<Utf8Replacements> found = findUtf8Replacements(in, finder, replacement, {});
        QVERIFY(found);
        // Limits from 1 to 11 and from 0 to 3 are small enough to make the cuts fall in many
        // different places, even in texts this short.
        const Utf8PieceLimits limits{random.bounded(1, 12), random.bounded(0, 4)};
        QByteArray pieces = utf8;
        // How far old offsets have moved in the partly edited bytes. After a piece that puts 5
        // bytes in place of 3, shift is 2, and what was at byte 10 is now at 12.
        qsizetype shift = 0;
        qsizetype appliedUpTo = 0; // in the old text
        // Counted back from the end of the result: with 20 bytes and a caretTail of 4 the caret is
        // at 16. The value stands if no piece comes at all; otherwise the last piece sets it.
        qsizetype lastCaret = found->resultBytes - found->caretTail;
        bool inOrder = true;
        forEachUtf8Piece(
            *found, replacement.toUtf8(), limits,
            [&](qsizetype start, qsizetype end) {
                // The request is in old offsets but is answered from bytes that are already
                // edited. That works just for text after the last applied piece, where shift
                // holds, so an earlier start counts as out of order.
                inOrder = inOrder && start >= appliedUpTo;
                return pieces.mid(start + shift, end - start);
            },
            [&](const Utf8Edit &piece) {
                inOrder = inOrder && piece.start >= appliedUpTo && piece.start <= piece.end;
                pieces.replace(piece.start + shift, piece.end - piece.start, piece.text);
                // piece.caret counts from the start of the piece's own text. This has to come
                // before shift is updated, because the piece starts at the place given by the
                // edits before it.
                lastCaret = piece.start + shift + piece.caret;
                shift += piece.text.size() - (piece.end - piece.start);
                appliedUpTo = piece.end;
            });
        QVERIFY2(inOrder, qPrintable(context));
        QVERIFY2(pieces == result, qPrintable(context));
        QVERIFY2(lastCaret == edit->caret, qPrintable(context));
    }
    // Skipped rounds are left out, so this shows that the comparison ran often enough to mean
    // something.
    QVERIFY(utf8Passes > 1000);
}

// Where Replace All's first search starts in the UTF-8 bytes of the text with
// the selection replaced, for each place of SearchPos: before the selection,
// inside the replacement (between the halves of a pair), after it, past the end.
void TestSearch::utf8SearchStartsWhereTheLoopDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("selectionStart");
    QTest::addColumn<qsizetype>("selectionLength");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<qsizetype>("searchPos");
    QTest::addColumn<qsizetype>("expected");

    // "xéABü" with AB replaced: "xér𝐀sü", bytes x0 é1 r3 𝐀4 s8 ü9, 11 in all.
    const QString text = u"xéABü"_qs;
    const QString replacement = u"r𝐀s"_qs;
    const struct
    {
        const char *name;
        // One less than the position, counted from 1, where the loop starts to search. So it is
        // the index from 0 of the first unit looked at: 2 is the r, which stands at byte 3.
        qsizetype searchPos;
        qsizetype expected;
    } places[] = {
        {"at the start", 0, 0},
        {"before a character of two bytes", 1, 1},
        {"at the selection", 2, 3},
        {"inside the replacement", 3, 4},
        {"between the halves of a pair", 4, 8},
        {"after the pair", 5, 8},
        {"right after the replacement", 6, 9},
        {"at the end", 7, 11},
        {"past the end", 40, 11},
    };
    for (const auto &place : places)
        QTest::newRow(place.name) << text << qsizetype(2) << qsizetype(2) << replacement << place.searchPos
                                  << place.expected;
    // Nothing is removed or inserted, so unit 2 of "abc" is byte 2.
    QTest::newRow("caret, nothing inserted")
        << u"abc"_qs << qsizetype(1) << qsizetype(0) << QString() << qsizetype(2) << qsizetype(2);
    // The removal leaves "aéb". Unit 2 is the b, behind one byte for the a and two for the é,
    // whereas in the old text the b was at byte 5.
    QTest::newRow("selection removed, after it")
        << u"aéXYb"_qs << qsizetype(2) << qsizetype(2) << QString() << qsizetype(2) << qsizetype(3);
    // Unit 3 is the end of "aéb", which has 4 bytes.
    QTest::newRow("selection removed, at the end")
        << u"aéXYb"_qs << qsizetype(2) << qsizetype(2) << QString() << qsizetype(3) << qsizetype(4);
    // The three letters put in for the a take six bytes and the CR LF two more, so the b, unit 5
    // of the new text, is byte 8.
    QTest::newRow("longer replacement, after it")
        << u"a\r\nb"_qs << qsizetype(0) << qsizetype(1) << u"ÄÖÜ"_qs << qsizetype(5) << qsizetype(8);
}

void TestSearch::utf8SearchStartsWhereTheLoopDoes()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, selectionStart);
    QFETCH(qsizetype, selectionLength);
    QFETCH(QString, replacement);
    QFETCH(qsizetype, searchPos);
    QFETCH(qsizetype, expected);

    // first() needs an index within the text. So replaceAllSearchFrom() has to settle a SearchPos
    // of 40 by itself, before it asks for an offset.
    auto utf8Offset = [&text](qsizetype index) { return text.first(index).toUtf8().size(); };
    // The bytes and the find text's length stay at their defaults; the size of the old text is
    // passed as an argument instead.
    Utf8ReplaceAll in;
    in.selectionStart = utf8Offset(selectionStart);
    in.selectionEnd = utf8Offset(selectionStart + selectionLength);
    in.textUnits = text.size();
    in.selectionUnits = selectionLength;
    QCOMPARE(replaceAllSearchFrom(in, selectionStart, text.toUtf8().size(), replacement, searchPos, utf8Offset),
             expected);
}

// The editor's bytes read in the two pieces either side of its editing gap,
// which may stand anywhere: before, inside or after each occurrence.
void TestSearch::finderInTwoPiecesFindsWhatItFindsInOne_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<Qt::CaseSensitivity>("cs");
    QTest::addColumn<bool>("occurs");
    // Holds the word in several cases, at both ends and inside a longer word, and a near miss with
    // an é in it.
    const QString page = u"garden <P>Gardens</P>\r\nthe GARDEN and gard\u00E9n, garden"_qs;
    QTest::newRow("case on") << page << u"garden"_qs << Qt::CaseSensitive << true;
    QTest::newRow("case off") << page << u"gArDeN"_qs << Qt::CaseInsensitive << true;
    QTest::newRow("one byte") << page << u"<"_qs << Qt::CaseSensitive << true;
    QTest::newRow("at the page's ends only")
        << u"zephyrine and text zephyrine"_qs << u"zephyrine"_qs << Qt::CaseSensitive << true;
    // Three equal characters of three bytes each hold two overlapping matches, one character
    // apart.
    QTest::newRow("non-ASCII, case on") << u"caf\u00E9 CAF\u00C9 \u65E5\u65E5\u65E5 caf\u00E9"_qs << u"\u65E5\u65E5"_qs
                                        << Qt::CaseSensitive << true;
    QTest::newRow("non-ASCII, case off") << u"caf\u00E9 CAF\u00C9 \u0416\u0436 caf\u00E9"_qs << u"Caf\u00C9"_qs
                                         << Qt::CaseInsensitive << true;
    // A letter of one byte whose look-alike takes three (the Kelvin sign).
    QTest::newRow("longer bytes than the find text")
        << u"kx\u212A\u212Ak\u212AK"_qs << u"kk"_qs << Qt::CaseInsensitive << true;
    // The starts at 0 and 1 fail on their third letter; the matches are at 2 and 6. A search that
    // jumped ahead too far after a failure would miss them.
    QTest::newRow("overlapping candidates") << u"aaaabaaab"_qs << u"aab"_qs << Qt::CaseSensitive << true;
    // The one match is the last two bytes. The single b between the emojis is a false start, cut
    // off by a character of four bytes.
    QTest::newRow("a character beyond the BMP")
        << u"a\U0001F33Bb\U0001F33Bbb"_qs << u"bb"_qs << Qt::CaseInsensitive << true;
    // Here a miss is the right answer for every gap and start, and the last column tells the test
    // to expect it.
    QTest::newRow("no occurrence") << page << u"lawn"_qs << Qt::CaseInsensitive << false;
}

void TestSearch::finderInTwoPiecesFindsWhatItFindsInOne()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(Qt::CaseSensitivity, cs);
    QFETCH(bool, occurs);
    const QByteArray utf8 = text.toUtf8();
    const Finder finder(find, cs);
    // The search in two pieces works on bytes, so a row whose find text cannot be searched that
    // way would test nothing.
    QVERIFY(finder.searchesUtf8());
    // The end of the text counts as a start too, so a search with nothing left to look at is tried
    // as well.
    auto isCharacterStart = [&utf8](qsizetype at) {
        return at == utf8.size() || (static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80;
    };
    int found = 0;
    // Takes in 0 and the full size, where one piece is empty, and places inside a character, where
    // neither piece holds that character whole.
    for (qsizetype gap = 0; gap <= utf8.size(); ++gap) {
        const QByteArrayView before = QByteArrayView(utf8).first(gap);
        const QByteArrayView after = QByteArrayView(utf8).sliced(gap);
        for (qsizetype from = 0; from <= utf8.size(); ++from) {
            if (!isCharacterStart(from))
                continue;
            // The search in one piece is the truth here; another test holds it against the UTF-16
            // search.
            const qsizetype expected = finder.indexInUtf8(utf8, from);
            found += expected >= 0;
            QVERIFY2(finder.indexInUtf8(before, after, from) == expected,
                     qPrintable(QStringLiteral("gap at byte %1, from %2").arg(gap).arg(from)));
        }
    }
    // Two misses would agree as well, so this makes sure that a row meant to match did match
    // somewhere.
    QCOMPARE(found > 0, occurs);
}

// Supplies main(). The .moc file included after it holds the meta-object code that Q_OBJECT needs
// for a class defined in a .cpp file, and through it QTest finds the test slots.
QTEST_MAIN(TestSearch)
#include "tst_search.moc"
