// The frames the program and its page-check helper send each other: results
// come back as they went, whatever is cut short or out of range is refused,
// and frames are whole however the bytes arrive.
#include "core/check/pagecheckwire.h"

#include <QTest>
#include <QtEndian>

namespace {

// Three problems chosen for their messages: plain ASCII, characters that take two and four bytes
// in UTF-8, and an empty string. The status keeps its default, which a caller may overwrite.
PageCheck::Result sample()
{
    PageCheck::Result result;
    result.problems.append(
        {12, 8, 3, 5, PageProblem::Kind::UnknownElement, QStringLiteral("<blinky> is not an HTML element")});
    result.problems.append({40, 2, 4, 1, PageProblem::Kind::OtherError, QStringLiteral("caf\u00e9 \U0001F33B")});
    result.problems.append({41, 1, 4, 2, PageProblem::Kind::MissingAlt, QString()});
    return result;
}

// Little-endian bytes built without the codec under test, so the refused frames pin the layout
// itself: u32(1) is 01 00 00 00.
QByteArray u32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 4);
}

QByteArray i64(qint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    return QByteArray(bytes, 8);
}

// One problem's bytes, fields as given.
QByteArray problem(qint64 start, qint64 length, quint32 line, quint32 column, quint32 kind, const QByteArray &message)
{
    // The fixed part takes 8 + 8 + 4 + 4 + 4 + 4 = 32 bytes. The size in front of the message
    // counts bytes, not characters.
    return i64(start) + i64(length) + u32(line) + u32(column) + u32(kind) + u32(quint32(message.size())) + message;
}

} // namespace

class TstPageCheckWire : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resultsComeBackAsTheyWent_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withProblems");
        QTest::newRow("checked, nothing found") << int(PageCheck::Status::Checked) << false;
        QTest::newRow("checked, problems") << int(PageCheck::Status::Checked) << true;
        QTest::newRow("too large") << int(PageCheck::Status::TooLarge) << false;
        QTest::newRow("too deep") << int(PageCheck::Status::TooDeep) << false;
    }
    void resultsComeBackAsTheyWent()
    {
        QFETCH(int, status);
        QFETCH(bool, withProblems);
        PageCheck::Result result = withProblems ? sample() : PageCheck::Result();
        result.status = PageCheck::Status(status);
        const std::optional<PageCheck::Result> back = PageCheckWire::decodeResult(PageCheckWire::encodeResult(result));
        // QVERIFY leaves the function on failure, so an empty optional is not dereferenced below.
        // The sizes are compared before the loop for a like reason: it indexes back->problems by
        // the length of the original.
        QVERIFY(back);
        QCOMPARE(int(back->status), status);
        QCOMPARE(back->problems.size(), result.problems.size());
        for (qsizetype i = 0; i < result.problems.size(); ++i) {
            const PageProblem &p = result.problems[i];
            const PageProblem &q = back->problems[i];
            QCOMPARE(q.start, p.start);
            QCOMPARE(q.length, p.length);
            QCOMPARE(q.line, p.line);
            QCOMPARE(q.column, p.column);
            QCOMPARE(q.kind, p.kind);
            QCOMPARE(q.message, p.message);
        }
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = PageCheckWire::encodeResult(sample());
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("a byte left over") << good + 'x';
        QTest::newRow("a failed check, which no helper sends") << u32(quint32(PageCheck::Status::Failed)) + u32(0);
        QTest::newRow("status out of range") << u32(99) + u32(0);
        // The header is the status, then the number of problems. A million are announced here and
        // no byte follows.
        QTest::newRow("more problems than bytes") << u32(0) + u32(1000000);
        QTest::newRow("kind out of range") << u32(0) + u32(1) + problem(0, 1, 1, 1, 99, "m");
        QTest::newRow("negative start") << u32(0) + u32(1) + problem(-1, 1, 1, 1, 0, "m");
        QTest::newRow("negative length") << u32(0) + u32(1) + problem(0, -1, 1, 1, 0, "m");
        // 0x80000000 is 2147483648, one more than a 32-bit int holds.
        QTest::newRow("line past int") << u32(0) + u32(1) + problem(0, 1, 0x80000000u, 1, 0, "m");
        // The size field still says 1, but the single byte it counts is gone.
        QTest::newRow("message longer than what is left") << u32(0) + u32(1) + problem(0, 1, 1, 1, 0, "m").chopped(1);
        // Cut short anywhere.
        for (qsizetype size = 1; size < good.size(); size += 7)
            QTest::newRow(qPrintable(QStringLiteral("cut to %1 bytes").arg(size))) << good.left(size);
    }
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!PageCheckWire::decodeResult(bytes));
    }

    // A byte at a time, or two frames in one read: the same frames, in order.
    void framesWhateverTheReads()
    {
        const QByteArray first = "first page";
        const QByteArray second(70000, 'x');
        // The empty frame sits between two others, and the last body is longer than a 16-bit
        // length could count and spans many reads at the smaller steps.
        const QByteArray stream = PageCheckWire::frame(first) + PageCheckWire::frame({}) + PageCheckWire::frame(second);
        for (const qsizetype step : {qsizetype(1), qsizetype(5), qsizetype(4096), stream.size()}) {
            PageCheckWire::FrameReader reader;
            QList<QByteArray> frames;
            for (qsizetype at = 0; at < stream.size(); at += step) {
                reader.append(QByteArrayView(stream).sliced(at, std::min(step, stream.size() - at)));
                // One append can complete several frames or none, so the reader is drained until
                // next() has nothing. The empty frame must arrive as an optional holding an empty
                // array; taken for "nothing yet", it would end this loop early.
                while (std::optional<QByteArray> frame = reader.next())
                    frames << *frame;
            }
            QCOMPARE(frames, (QList<QByteArray>{first, QByteArray(), second}));
            QCOMPARE(reader.pending(), 0);
            QVERIFY(!reader.failed());
        }
    }

    void frameTooLargeStopsTheReader()
    {
        PageCheckWire::FrameReader reader;
        // The length is one past the limit and just four bytes follow, so the refusal has to come
        // from the length, without waiting for the body.
        reader.append(u32(quint32(PageCheckWire::kMaxFrameBytes) + 1) + "xxxx");
        QVERIFY(!reader.next());
        QVERIFY(reader.failed());
        // Failure lasts: after a refused length there is no telling where the next frame starts,
        // so even a good one is not returned.
        reader.append(PageCheckWire::frame("page"));
        QVERIFY(!reader.next());
    }
};

QTEST_GUILESS_MAIN(TstPageCheckWire)
#include "tst_pagecheckwire.moc"
