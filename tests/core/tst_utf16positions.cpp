// UTF-16 positions of a UTF-8 text kept through edits announced before they
// are made, checked against decoding the whole text.
#include "core/text/utf16positions.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Characters of one to four bytes; the last is a surrogate pair in UTF-16.
const QByteArray kPieces[] = {"a", "<P>", "\r\n", "caf\xc3\xa9", "\xd0\x96", "\xe2\x82\xac", "\xf0\x9f\x8c\xbb"};

QByteArray randomText(QRandomGenerator &random, qsizetype pieces)
{
    QByteArray text;
    for (qsizetype i = 0; i < pieces; ++i)
        text += kPieces[random.bounded(int(std::size(kPieces)))];
    return text;
}

// Starts of characters in `text`, its end included.
QList<qsizetype> boundaries(const QByteArray &text)
{
    QList<qsizetype> starts;
    for (qsizetype i = 0; i <= text.size(); ++i)
        if (i == text.size() || (uchar(text[i]) & 0xC0) != 0x80)
            starts.append(i);
    return starts;
}

struct Fixture
{
    QByteArray text;
    Utf16Positions positions{
        [this](qsizetype start, qsizetype length) { return QByteArrayView(text).sliced(start, length); },
        [this] { return text.size(); }};

    void insert(qsizetype at, const QByteArray &bytes)
    {
        positions.aboutToInsert(at, bytes.size());
        text.insert(at, bytes);
    }
    void remove(qsizetype at, qsizetype bytes)
    {
        positions.aboutToRemove(at, bytes);
        text.remove(at, bytes);
    }
};

// Every answer the table gives for `text`, against decoding it.
void verifyAll(const Fixture &f, QRandomGenerator &random, int samples = 200)
{
    const QString decoded = QString::fromUtf8(f.text);
    QCOMPARE(f.positions.units(), decoded.size());
    const QList<qsizetype> starts = boundaries(f.text);
    for (int s = 0; s < samples; ++s) {
        const qsizetype position = starts[random.bounded(int(starts.size()))];
        const qsizetype index = QString::fromUtf8(f.text.left(position)).size();
        QCOMPARE(f.positions.indexOf(position), index);
        QCOMPARE(f.positions.positionOf(index), position);
    }
}

} // namespace

class TestUtf16Positions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsCodeUnits_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("ascii, not a multiple of 8") << QByteArray("<HTML>\r\n<BODY>x");
        QTest::newRow("two-byte") << QByteArray("Stra\xc3\x9f\x65 na\xc3\xafve cr\xc3\xa8me");
        QTest::newRow("three-byte") << QByteArray("\xe2\x82\xac\xe2\x82\xac\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
        QTest::newRow("four-byte") << QByteArray("\xf0\x9f\x8c\xbb\xf0\x9f\x8c\xbb x \xf0\x9d\x84\x9e");
        // Long enough for tallies kept per byte to overflow if never summed.
        QTest::newRow("long, mixed") << QByteArray("\xf0\x9f\x8c\xbb\xc3\xa9\xe2\x82\xac<P>").repeated(5000);
    }
    void countsCodeUnits()
    {
        QFETCH(QByteArray, utf8);
        QCOMPARE(Utf16Positions::countUnits(utf8), QString::fromUtf8(utf8).size());
    }

    // Many kilobytes, so the counts every few kilobytes and the stretches
    // marked afresh are all used; edits small and large anywhere.
    void followsRandomEdits()
    {
        QRandomGenerator random(19);
        Fixture f;
        f.text = randomText(random, 20000);
        verifyAll(f, random);
        for (int round = 0; round < 300; ++round) {
            const QList<qsizetype> starts = boundaries(f.text);
            const qsizetype at = starts[random.bounded(int(starts.size()))];
            const int kind = random.bounded(10);
            if (kind < 5) {
                f.insert(at, randomText(random, kind == 0 ? 5000 : random.bounded(1, 20)));
            } else {
                const qsizetype endIndex = std::min<qsizetype>(
                    starts.indexOf(at) + (kind == 5 ? 8000 : random.bounded(1, 30)), starts.size() - 1);
                f.remove(at, starts[endIndex] - at);
            }
            if (round % 10 == 0)
                verifyAll(f, random, 40);
        }
        verifyAll(f, random);
    }

    // A count taken as the text was built, in pieces cut anywhere (inside a
    // character too), answers as a recount does, also across the exact end
    // of a stretch, and edits after it are followed.
    void countTakenWhileBuilding_data()
    {
        QTest::addColumn<int>("pieces");
        QTest::newRow("a text of many stretches") << 20000;
        QTest::newRow("one stretch exactly") << -4096;
        QTest::newRow("empty") << 0;
    }
    void countTakenWhileBuilding()
    {
        QFETCH(int, pieces);
        QRandomGenerator random(23);
        Fixture f;
        f.text = pieces < 0 ? QByteArray(-pieces, 'a') : randomText(random, pieces);
        Utf16Positions::Count count;
        for (qsizetype at = 0; at < f.text.size();) {
            const qsizetype length = std::min<qsizetype>(random.bounded(1, 9000), f.text.size() - at);
            count.add(QByteArrayView(f.text).sliced(at, length));
            at += length;
        }
        f.positions.reset(std::move(count));
        verifyAll(f, random);
        f.insert(boundaries(f.text).value(1), randomText(random, 5000));
        f.remove(0, boundaries(f.text).value(3000));
        verifyAll(f, random);
    }

    // Typing one character after another in one place, then deleting them.
    void followsTypingInOnePlace()
    {
        QRandomGenerator random(3);
        Fixture f;
        f.text = randomText(random, 3000);
        const qsizetype at = boundaries(f.text)[1000];
        for (int i = 0; i < 20000; ++i) {
            f.positions.indexOf(at); // asked between keystrokes, as the editor does
            f.insert(at + i, "x");
        }
        verifyAll(f, random);
        for (int i = 0; i < 20000; ++i)
            f.remove(at, 1);
        verifyAll(f, random);
    }

    void answersForTheOldTextUntilTheChangeIsMade()
    {
        Fixture f;
        f.text = "ab\xf0\x9f\x8c\xbb"
                 "cd";
        QCOMPARE(f.positions.units(), 6);
        f.positions.aboutToInsert(2, 2);
        QCOMPARE(f.positions.units(), 6);
        QCOMPARE(f.positions.indexOf(6), 4);
        f.text.insert(2, "\xc3\xa9");
        QCOMPARE(f.positions.units(), 7);
        QCOMPARE(f.positions.indexOf(8), 5);
        f.positions.aboutToRemove(0, 4);
        QCOMPARE(f.positions.units(), 7);
        f.text.remove(0, 4);
        QCOMPARE(f.positions.units(), 4);
        QCOMPARE(f.positions.positionOf(2), 4);
    }

    void betweenTheHalvesOfAPairIsAfterIt()
    {
        Fixture f;
        f.text = "a\xf0\x9f\x8c\xbb"
                 "b";
        QCOMPARE(f.positions.positionOf(1), 1);
        QCOMPARE(f.positions.positionOf(2), 5);
        QCOMPARE(f.positions.positionOf(3), 5);
        QCOMPARE(f.positions.positionOf(4), 6);
        QCOMPARE(f.positions.positionOf(99), 6);
    }

    // A change nobody announced (or announced wrongly) is noticed by the
    // text's length and counted afresh; a new text after reset() as well.
    void recountsWhatWasNotAnnounced()
    {
        QRandomGenerator random(5);
        Fixture f;
        f.text = randomText(random, 5000);
        verifyAll(f, random, 20);
        f.text.insert(boundaries(f.text)[100], randomText(random, 50));
        verifyAll(f, random, 20);
        f.positions.aboutToInsert(boundaries(f.text)[10], 3);
        f.text.insert(boundaries(f.text)[10], "\xe2\x82\xac\xe2\x82\xac"); // six bytes, not three
        verifyAll(f, random, 20);
        f.text = randomText(random, 3000);
        f.positions.reset();
        verifyAll(f, random, 20);
    }
};

QTEST_GUILESS_MAIN(TestUtf16Positions)
#include "tst_utf16positions.moc"
