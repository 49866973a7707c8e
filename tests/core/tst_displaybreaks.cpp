// Where display breaks go in a long line, and the table that follows them
// through the editor's insertions, removals and undo history.
#include "core/text/displaybreaks.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace {

// The first value is every, the second longest: a display line may hold 120 bytes, and the bound
// on the number of breaks is worked out from the 40.
const DisplayBreaks::Limits kLimits{40, 120};

// Minified mark-up: tags with attributes, words, some non-ASCII.
QByteArray markup(qsizetype bytes, quint32 seed = 7)
{
    // The pieces mix characters of one, two and four bytes, so a break chosen by counting bytes
    // alone would sooner or later fall inside one.
    static const char *pieces[] = {"<P>",
                                   "</P>",
                                   "<TD ALIGN=\"left\">",
                                   "</TD>",
                                   "caf\xc3\xa9 ",
                                   "\xd0\x96\xd1\x83 ",
                                   "price ",
                                   "\xf0\x9f\x8c\xbb",
                                   "<B>",
                                   "</B>",
                                   "long words here ",
                                   "<A HREF=\"x.html\">"};
    QRandomGenerator random(seed);
    QByteArray text;
    while (text.size() < bytes)
        text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
}

// The display lines `text` shows with the breaks in, each with the bytes of
// `before` and `after` added at the ends as the line around it.
QList<QByteArray> displayLines(const QByteArray &text, const std::vector<qsizetype> &offsets, qsizetype before = 0,
                               qsizetype after = 0)
{
    QByteArray shown = QByteArray(before, 'b') + DisplayBreaks::withBreaks(text, offsets) + QByteArray(after, 'a');
    // CRLF has to go first. Replacing the lone CR first would turn each CRLF into two line ends
    // and add an empty line.
    shown.replace("\r\n", "\n");
    shown.replace('\r', '\n');
    return shown.split('\n');
}

bool splitsCharacter(const QByteArray &text, qsizetype offset)
{
    // UTF-8 bytes after the first of a character have 10 as their top bits: 0xA9 masked with 0xC0
    // gives 0x80, a first byte such as 0xC3 gives 0xC0. An offset at the end splits nothing and
    // must not be read.
    return offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80;
}

} // namespace

class TestDisplayBreaks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesWithinTheLimitGetNone_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("empty") << QByteArray() << 0 << 0;
        QTest::newRow("exactly the limit") << markup(200).left(120) << 0 << 0;
        // 35 + 50 + 35 is 120, just at the limit: the line around the text counts, and only one
        // byte more would call for a break.
        QTest::newRow("with the line around it") << markup(50).left(50) << 35 << 35;
        QTest::newRow("many short lines") << (markup(100).left(100) + "\r\n").repeated(50) << 0 << 0;
    }
    void linesWithinTheLimitGetNone()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, before);
        QFETCH(int, after);
        QVERIFY(DisplayBreaks::plan(text, before, after, kLimits).empty());
    }

    void longLinesAreBrokenAfterTags_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("tags");
        QTest::newRow("one long line") << markup(5000) << 0 << 0 << true;
        QTest::newRow("long line among short ones")
            << QByteArray("<HTML>\r\n<BODY>\r\n") + markup(3000) + "\r\n</BODY>\r\n"
            << 0 << 0 << true;
        QTest::newRow("inserted into a line") << markup(1000, 3) << 100 << 90 << true;
        QTest::newRow("line nearly full before it") << markup(30, 5) << 110 << 0 << true;
        QTest::newRow("lone LF ends a display line") << markup(300) + "\n" + markup(300, 9) << 0 << 0 << true;
        QTest::newRow("no tag, no space: script or data")
            << QByteArray("\xc3\xa9\xe6\x97\xa5\xf0\x9f\x8c\xbbxyz").repeated(200) << 0 << 0 << false;
        // The text opens with the last three bytes of a character, so offset 0 would split it and
        // offset 3 is the first place open for a break, with 113 of the 120 bytes used.
        QTest::newRow("starting inside a character")
            << QByteArray("\x9f\x8c\xbb") + QByteArray("\xf0\x9f\x8c\xbb").repeated(40) << 110 << 0 << false;
        QTest::newRow("words without tags") << QByteArray("caf\xc3\xa9 na\xc3\xafve ").repeated(200) << 0 << 0 << false;
    }
    // Every display line within the limit and none empty; no character is
    // split; nothing next to a line break of the text; after a tag wherever
    // the text has tags; far fewer breaks than the text has bytes.
    void longLinesAreBrokenAfterTags()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(bool, tags);
        const std::vector<qsizetype> offsets = DisplayBreaks::plan(text, before, after, kLimits);
        QVERIFY(!offsets.empty());
        QVERIFY(std::is_sorted(offsets.begin(), offsets.end()));
        QVERIFY(std::adjacent_find(offsets.begin(), offsets.end()) == offsets.end());
        for (const qsizetype offset : offsets) {
            QVERIFY2(offset >= 0 && offset <= text.size(), QByteArray::number(offset));
            QVERIFY(!splitsCharacter(text, offset));
            QVERIFY(offset == 0 || (text[offset - 1] != '\r' && text[offset - 1] != '\n'));
            QVERIFY(offset == text.size() || (text[offset] != '\r' && text[offset] != '\n'));
            // Breaks at the ends of the text are not held to this, nor are short texts: with 110
            // bytes used before it, the first line has room for 10 more, which need not hold the
            // end of a tag.
            if (tags && offset > 0 && offset < text.size() && text.size() > 1000)
                QVERIFY2(text[offset - 1] == '>', text.mid(offset - 10, 20).constData());
            if (offset < text.size())
                QVERIFY2(text[offset] != ' ' && text[offset] != '\t', text.mid(offset - 10, 20).constData());
        }
        const QList<QByteArray> lines = displayLines(text, offsets, before, after);
        for (const QByteArray &line : lines)
            QVERIFY2(line.size() <= kLimits.longest, QByteArray::number(line.size()));
        // With every at 40 this allows one break for each 10 bytes and two more, so 5000 bytes may
        // have 502 at most.
        QVERIFY(qsizetype(offsets.size()) <= text.size() / (kLimits.every / 4) + 2);
    }

    // A line that grew past its limit as the user typed is broken after a
    // tag, so that the part the caret stays in is as short as it can be.
    void splitPoint_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("expected");
        // The tags end at offsets 3, 14, 17 and 26, and the line has 31 bytes. With the caret at
        // 12, a split at 14 leaves it in a part of 14 bytes, while one at 3 would leave 28. With
        // the caret at 29, 26 is out because a space follows, so 17 is taken.
        const QByteArray line = "<P>one two</P><B>three</B> four";
        QTest::newRow("caret near the start: after the tag after it") << line << 2 << 3;
        QTest::newRow("caret in the middle: between tags nearest") << line << 12 << 14;
        QTest::newRow("caret near the end: the last tag before it (not before a space)") << line << 29 << 17;
        QTest::newRow("no tag: after a space") << QByteArray("one two three") << 9 << 8;
        QTest::newRow("no tag, no space: at the caret") << QByteArray("abcdefgh") << 5 << 5;
        QTest::newRow("never inside a character") << QByteArray("\xc3\xa9\xc3\xa9\xc3\xa9") << 3 << 4;
        QTest::newRow("never empty") << QByteArray("ab") << 0 << 1;
    }
    void splitPoint()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, caret);
        QFETCH(int, expected);
        QCOMPARE(DisplayBreaks::splitPoint(line, caret), expected);
    }

    void loneLineFeeds()
    {
        // The feeds at 2 and 8 belong to a CRLF and are left out. The parentheses keep the commas
        // of the list from parting the macro's arguments.
        QCOMPARE(DisplayBreaks::loneLineFeeds("a\r\nb\nc\n\r\n\n"), (std::vector<qsizetype>{4, 6, 9}));
        QVERIFY(DisplayBreaks::loneLineFeeds("\r\n\r\n").empty());
    }

    // The table against a plain model (one flag per byte of the buffer)
    // through random insertions and removals, with Undo and Redo of them.
    void tableFollowsTheBuffer()
    {
        QRandomGenerator random(42);
        struct Action
        {
            bool insert;
            qsizetype position;
            // For a removal these are the flags taken out, which Undo needs to put them back.
            std::vector<bool> bytes; // true where a break is
        };
        std::vector<bool> model;
        std::vector<Action> history;
        // Counts the actions in effect: history before this index can be undone, from it on
        // redone.
        size_t done = 0;
        DisplayBreaks breaks;
        auto check = [&] {
            std::vector<qsizetype> expected;
            for (size_t i = 0; i < model.size(); ++i)
                if (model[i])
                    expected.push_back(qsizetype(i));
            QCOMPARE(breaks.positions(), expected);
            const qsizetype probe = qsizetype(random.bounded(int(model.size()) + 1));
            QCOMPARE(breaks.countBefore(probe), qsizetype(std::count(model.begin(), model.begin() + probe, true)));
        };
        // A failed QCOMPARE does a plain return, which cannot stand in a lambda that gives back a
        // value. apply notes the outcome here instead and the loop verifies it.
        bool removedAsModelled = true;
        auto apply = [&](const Action &action, bool forward) {
            // Doing an insertion and undoing a removal both put bytes in; the two other cases take
            // them out.
            const bool inserting = action.insert == forward;
            std::vector<qsizetype> within;
            for (size_t i = 0; i < action.bytes.size(); ++i)
                if (action.bytes[i])
                    within.push_back(qsizetype(i));
            if (inserting) {
                breaks.inserted(action.position, qsizetype(action.bytes.size()), within);
                model.insert(model.begin() + action.position, action.bytes.begin(), action.bytes.end());
            } else {
                removedAsModelled =
                    removedAsModelled && breaks.removed(action.position, qsizetype(action.bytes.size())) == within;
                model.erase(model.begin() + action.position,
                            model.begin() + action.position + qsizetype(action.bytes.size()));
            }
            return within;
        };
        for (int round = 0; round < 2000; ++round) {
            const int choice = int(random.bounded(10));
            if (choice < 2 && done > 0) {
                const std::vector<qsizetype> within = breaks.undoAction();
                // Steps back first, so that history[done] is the action just undone; Redo reads
                // its entry before stepping on.
                --done;
                QCOMPARE(apply(history[done], false), within);
            } else if (choice < 3 && done < history.size()) {
                const std::vector<qsizetype> within = breaks.redoAction();
                QCOMPARE(apply(history[done], true), within);
                ++done;
            } else {
                Action action;
                action.insert = model.empty() || random.bounded(3) != 0;
                if (action.insert) {
                    action.position = qsizetype(random.bounded(int(model.size()) + 1));
                    action.bytes.resize(random.bounded(1, 12));
                    for (size_t i = 0; i < action.bytes.size(); ++i)
                        action.bytes[i] = random.bounded(4) == 0;
                } else {
                    action.position = qsizetype(random.bounded(int(model.size())));
                    // Cut short at the end of the buffer: of 10 bytes from position 8, a length of
                    // 11 becomes 2.
                    const qsizetype length = std::min<qsizetype>(qsizetype(random.bounded(1, 12)),
                                                                 qsizetype(model.size()) - action.position);
                    action.bytes.assign(model.begin() + action.position, model.begin() + action.position + length);
                }
                breaks.recordAction(apply(action, true));
                // A new action drops those undone before it, as an editor does; recordAction has
                // to do the same, or a later Redo would return offsets of a dropped action.
                history.resize(done);
                history.push_back(action);
                ++done;
            }
            QVERIFY(removedAsModelled);
            check();
        }
    }

    // Breaks the editor copied without saying so are found later, and the
    // history learns them for Redo.
    void foundBreaksJoinTheHistory()
    {
        DisplayBreaks breaks;
        breaks.reset({2});
        // Taken before recordAction, this is the number under which the next action is kept, which
        // amendAction needs later.
        const qsizetype action = breaks.actionsDone();
        breaks.recordAction({});
        breaks.inserted(5, 4, {});
        // Offsets count from the start of the inserted bytes, so 1 and 3 mean 6 and 8 in the
        // buffer. The break at 2 lies before the insertion and stays.
        breaks.found(5, {1, 3});
        breaks.amendAction(action, {1, 3});
        QCOMPARE(breaks.positions(), (std::vector<qsizetype>{2, 6, 8}));
        QVERIFY(breaks.isBreakAt(6) && !breaks.isBreakAt(7));
        QCOMPARE(breaks.countIn(3, 9), 2);
        QCOMPARE(breaks.stripped("ab\ncdX\nY\nZ", 0), QByteArray("abcdXYZ"));
        // Text offsets to editor positions and back, a break passed where it stands.
        for (const auto &[text, editor] : {std::pair{0, 0}, {2, 3}, {4, 5}, {5, 7}, {6, 9}, {7, 10}}) {
            // Text offset 2 is the c, which stands at 3 because the break at 2 is passed; offset 5
            // has two breaks before it and stands at 7.
            QCOMPARE(breaks.editorPosition(text), qsizetype(editor));
            QCOMPARE(editor - breaks.countBefore(editor), qsizetype(text));
        }
        breaks.undoAction();
        QCOMPARE(breaks.removed(5, 4), (std::vector<qsizetype>{1, 3}));
        // The action was recorded without breaks; only the amendment makes Redo return the two.
        QCOMPARE(breaks.redoAction(), (std::vector<qsizetype>{1, 3}));
    }
};

QTEST_GUILESS_MAIN(TestDisplayBreaks)
#include "tst_displaybreaks.moc"
