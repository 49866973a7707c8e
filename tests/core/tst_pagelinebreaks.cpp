// What goes into the page holds its line breaks as CR LF, and an edit never
// leaves half of one: the line breaks the editor shows are the text's.
#include "core/text/pagelinebreaks.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Line breaks as the editor component shows them: CR LF, a lone CR or a
// lone LF each end a line.
int shownBreaks(QByteArrayView bytes)
{
    int count = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // A CR directly before an LF is passed over and its LF counts for the pair. In "a\r\n\rb"
        // the first CR is skipped, the LF counts one and the lone CR another. A CR as the last
        // byte counts, since nothing follows it.
        if (bytes[i] == '\n' || (bytes[i] == '\r' && !(i + 1 < bytes.size() && bytes[i + 1] == '\n')))
            ++count;
    }
    return count;
}

} // namespace

// The tables pin exact bytes for chosen cases, while keepsEveryShownBreak() checks the general
// rules on random ones. That test relies on onlyCrLf() to judge its results, which is why
// onlyCrLf() has a table of its own.
class TestPageLineBreaks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void joined_data()
    {
        QTest::addColumn<QByteArray>("inserted");
        // True when the byte just before the insertion point is a CR; lfAfter is true when the
        // byte just after it is an LF.
        QTest::addColumn<bool>("crBefore");
        QTest::addColumn<bool>("lfAfter");
        QTest::addColumn<QByteArray>("expected");
        // How many bytes at the end of the result were added to complete the line break that
        // follows. They are not part of the inserted text.
        QTest::addColumn<int>("completing");
        QTest::newRow("no line break") << QByteArray("one <B>two</B>") << false << false << QByteArray("one <B>two</B>")
                                       << 0;
        QTest::newRow("CR LF stays") << QByteArray("a\r\nb\r\n") << false << false << QByteArray("a\r\nb\r\n") << 0;
        QTest::newRow("lone LF") << QByteArray("X\nY") << false << false << QByteArray("X\r\nY") << 0;
        QTest::newRow("lone CR") << QByteArray("X\rY") << false << false << QByteArray("X\r\nY") << 0;
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << false << false << QByteArray("a\r\n\r\nb") << 0;
        QTest::newRow("mixed") << QByteArray("\na\r\nb\rc\n") << false << false << QByteArray("\r\na\r\nb\r\nc\r\n")
                               << 0;
        QTest::newRow("only a lone LF") << QByteArray("\n") << false << false << QByteArray("\r\n") << 0;
        QTest::newRow("empty, nothing around") << QByteArray() << false << false << QByteArray() << 0;
        // Between the CR and the LF of one line break.
        QTest::newRow("inserted inside a CR LF") << QByteArray("x") << true << true << QByteArray("\nx\r") << 1;
        // With nothing between them the CR and LF meet again, so no byte is added.
        QTest::newRow("nothing inside a CR LF") << QByteArray() << true << true << QByteArray() << 0;
        // The leading LF completes the CR already in the page. Turning it into CR LF would give CR
        // CR LF, which holds a lone CR.
        QTest::newRow("LF after a CR") << QByteArray("\nx") << true << false << QByteArray("\nx") << 0;
        QTest::newRow("CR before an LF") << QByteArray("x\r") << false << true << QByteArray("x\r") << 0;
        // A deletion is an empty insertion. The LF added here repairs the break in front, so it
        // does not count as completing.
        QTest::newRow("the CR's LF deleted") << QByteArray() << true << false << QByteArray("\n") << 0;
        QTest::newRow("the LF's CR deleted") << QByteArray() << false << true << QByteArray("\r") << 1;
        QTest::newRow("text after a CR") << QByteArray("y") << true << false << QByteArray("\ny") << 0;
        QTest::newRow("text before an LF") << QByteArray("y") << false << true << QByteArray("y\r") << 1;
        // The inserted pair is whole, but the LF after it has lost its CR, so one more CR is added
        // at the end.
        QTest::newRow("CR LF inserted before an LF")
            << QByteArray("a\r\n") << false << true << QByteArray("a\r\n\r") << 1;
        // The first LF joins the CR before it, the second becomes CR LF, and the added CR joins
        // the LF after it: three whole breaks.
        QTest::newRow("lone LF inserted after a CR and before an LF")
            << QByteArray("\n\n") << true << true << QByteArray("\n\r\n\r") << 1;
    }
    void joined()
    {
        QFETCH(QByteArray, inserted);
        QFETCH(bool, crBefore);
        QFETCH(bool, lfAfter);
        QFETCH(QByteArray, expected);
        QFETCH(int, completing);
        const PageLineBreaks::Joined result = PageLineBreaks::joined(inserted, crBefore, lfAfter);
        // When unchanged is set the inserted text itself is the result, and bytes is not looked
        // at.
        QCOMPARE(result.unchanged ? inserted : result.bytes, expected);
        // A neighbouring half break clears unchanged even if the bytes come out equal, as in the
        // row "LF after a CR".
        QCOMPARE(result.unchanged, expected == inserted && !crBefore && !lfAfter);
        QCOMPARE(result.completing, completing);
    }

    // Random pieces between random neighbours: the result holds only CR LF
    // and as many line breaks as the component would have shown.
    void keepsEveryShownBreak()
    {
        // A fixed seed makes a failing round come back on the next run.
        QRandomGenerator random(23);
        const char alphabet[] = {'\r', '\n', 'a', '<'};
        for (int round = 0; round < 5000; ++round) {
            QByteArray inserted;
            // Zero to six bytes, so empty insertions occur too. Half the alphabet is line break
            // bytes, which makes adjoining halves common.
            for (int i = random.bounded(7); i > 0; --i)
                inserted += alphabet[random.bounded(4)];
            const bool crBefore = random.bounded(2);
            const bool lfAfter = random.bounded(2);
            const QByteArray before = crBefore ? QByteArray("z\r") : QByteArray("z");
            const QByteArray after = lfAfter ? QByteArray("\nz") : QByteArray("z");
            const PageLineBreaks::Joined result = PageLineBreaks::joined(inserted, crBefore, lfAfter);
            const QByteArray &bytes = result.unchanged ? inserted : result.bytes;
            const QByteArray edited = before + bytes + after;
            // Percent encoding makes the breaks visible in the failure message, as %0D and %0A.
            QVERIFY2(PageLineBreaks::onlyCrLf(edited), edited.toPercentEncoding().constData());
            QCOMPARE(shownBreaks(edited), shownBreaks(before + inserted + after));
            // The inserted text's own characters stand in order before the
            // completing bytes.
            // Every offset lands where its letters went.
            for (qsizetype offset = 0; offset <= inserted.size(); ++offset) {
                const qsizetype at = PageLineBreaks::joinedOffset(inserted, crBefore, lfAfter, offset);
                QByteArray lettersBefore = bytes.first(at);
                // Only letters are compared, so an offset beside a break may land on either side
                // of added bytes. For "\na" turned into "\r\na", offset 2 must give 3, as only
                // that position has the "a" before it.
                QCOMPARE(lettersBefore.replace("\r", "").replace("\n", ""),
                         inserted.first(offset).replace("\r", "").replace("\n", ""));
            }
            // The end of the inserted text maps to just before the completing bytes. For "y"
            // before an LF the result is "y\r" and offset 1 stays 1, not 2, which would lie inside
            // the pair.
            QCOMPARE(PageLineBreaks::joinedOffset(inserted, crBefore, lfAfter, inserted.size()),
                     bytes.size() - result.completing);
            QByteArray letters = bytes.first(bytes.size() - result.completing);
            letters.replace("\r", "").replace("\n", "");
            QCOMPARE(letters, QByteArray(inserted).replace("\r", "").replace("\n", ""));
        }
    }

    void onlyCrLf_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << true;
        QTest::newRow("LF first") << QByteArray("\nb") << false;
        QTest::newRow("CR last") << QByteArray("b\r") << false;
        QTest::newRow("lone LF inside") << QByteArray("a\r\nb\nc") << false;
        // The first CR is followed by another CR, so it stands alone although a whole pair comes
        // next.
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\n") << false;
    }
    void onlyCrLf()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, expected);
        QCOMPARE(PageLineBreaks::onlyCrLf(bytes), expected);
    }
};

QTEST_APPLESS_MAIN(TestPageLineBreaks)
#include "tst_pagelinebreaks.moc"
