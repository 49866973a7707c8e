// The colouring's line states kept in runs: lines passed over read as the
// start of a page, and keeping or forgetting a line drops what came after it.
#include "core/writing/linestates.h"

#include <QTest>

class TestLineStates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsAndWhatTheyDrop();
};

void TestLineStates::runsAndWhatTheyDrop()
{
    LineStates states;
    QCOMPARE(states.at(0), MarkupColouring::kStartOfPage);
    for (qsizetype line = 0; line < 10; ++line)
        states.keep(line, int(line) + 100);
    // A line far below, as a jump to the end starts there: nothing in between.
    states.keep(1'000'000, 7);
    states.keep(1'000'001, 8);
    QCOMPARE(states.runCount(), 2);
    QCOMPARE(states.keptLines(), 12);
    QCOMPARE(states.at(9), 109);
    QCOMPARE(states.at(10), MarkupColouring::kStartOfPage);
    QCOMPARE(states.at(999'999), MarkupColouring::kStartOfPage);
    QCOMPARE(states.at(1'000'001), 8);
    QCOMPARE(states.at(1'000'002), MarkupColouring::kStartOfPage);
    QCOMPARE(states.at(-1), MarkupColouring::kStartOfPage);

    // Coloured again from a line of the first run: the rest of it and the
    // run below followed from what came before.
    states.keep(5, 55);
    QCOMPARE(states.runCount(), 1);
    QCOMPARE(states.at(4), 104);
    QCOMPARE(states.at(5), 55);
    QCOMPARE(states.at(6), MarkupColouring::kStartOfPage);
    QCOMPARE(states.at(1'000'000), MarkupColouring::kStartOfPage);

    // An edit in line 3: lines 0 to 2 stay.
    states.keep(50, 1);
    states.forgetFrom(3);
    QCOMPARE(states.keptLines(), 3);
    QCOMPARE(states.at(2), 102);
    QCOMPARE(states.at(50), MarkupColouring::kStartOfPage);
    states.forgetFrom(0);
    QCOMPARE(states.keptLines(), 0);
}

QTEST_GUILESS_MAIN(TestLineStates)
#include "tst_linestates.moc"
