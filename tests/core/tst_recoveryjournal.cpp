// The recovery copy's format: its records (cut off, damaged, empty), the
// edits folded into one record per burst, and a copy read back with its base
// in the copy or in the page's file, whole, damaged or changed since.
#include "core/files/recoveryjournal.h"
#include "core/files/recoverystore.h"

#include "support/filebytes.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using RecoveryJournal::Edit;
using Edits = std::vector<Edit>;
using State = RecoveryStore::Copy::State;

Q_DECLARE_METATYPE(Edits)

namespace {

// Each edit is an offset, a number of bytes removed and the bytes inserted. The four cover plain
// text, a two-byte character with a line break, a pure removal, and a replacement holding a zero
// byte. That last one needs its explicit size of 3, or the text would stop at the zero.
const Edits kEdits{{0, 0, "abc"}, {3, 0, "\xc3\xa9\r\n"}, {1, 2, {}}, {0, 1, QByteArray("x\0y", 3)}};

// The record bytes of each edit alone.
QList<QByteArray> recordBytes(const Edits &edits)
{
    QList<QByteArray> records;
    for (const Edit &edit : edits) {
        QByteArray record;
        RecoveryJournal::appendRecord(record, edit);
        records.append(record);
    }
    return records;
}

} // namespace

// The first tests work on the journal alone: writing and reading records, folding edits and
// applying them. The copy tests then join a header, a base text and such records into a file and
// read it through RecoveryStore. Throughout, damage in the journal costs only the edits from that
// point on, while a base that cannot be confirmed costs the whole text.
class TestRecoveryJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void records_data();
    void records();
    void everyCutKeepsTheWholeRecordsBefore();
    void merged_data();
    void merged();
    void mergedBurstsApplyAsTheEditsDo();
    void applyRefusesWhatDoesNotFit();

    void copyRead_data();
    void copyRead();
    void baseInThePagesFile_data();
    void baseInThePagesFile();
};

void TestRecoveryJournal::records_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Edits>("expected");
    QTest::addColumn<bool>("whole");

    const QList<QByteArray> r = recordBytes(kEdits);
    const QByteArray all = r.join();
    // No records is a whole journal, not a damaged one.
    QTest::newRow("empty journal") << QByteArray() << Edits{} << true;
    QTest::newRow("every record whole") << all << kEdits << true;
    QTest::newRow("cut in the last record's payload")
        << all.chopped(1) << Edits(kEdits.begin(), kEdits.end() - 1) << false;
    // Three bytes are too few even for a length, so reading stops without looking past the end.
    QTest::newRow("cut in the last record's length")
        << (r[0] + r[1] + r[2] + r[3].first(3)) << Edits(kEdits.begin(), kEdits.end() - 1) << false;
    QTest::newRow("cut right after a length and checksum")
        << (r[0] + r[1].first(8)) << Edits(kEdits.begin(), kEdits.begin() + 1) << false;
    QByteArray flipped = all;
    // One bit changes inside the second record. The third and fourth are intact but are not
    // returned, since their offsets count on the second having been applied.
    flipped[r[0].size() + 20] = char(flipped[r[0].size() + 20] ^ 0x01);
    QTest::newRow("a bad checksum stops the journal there")
        << flipped << Edits(kEdits.begin(), kEdits.begin() + 1) << false;
    QByteArray badSum = all;
    badSum[4] = char(badSum[4] ^ 0x80);
    QTest::newRow("the first record's checksum damaged") << badSum << Edits{} << false;
    QByteArray huge = r[0];
    // The raised length reaches beyond the bytes present, so neither this record nor the whole one
    // after it is read.
    huge[3] = char(0x7f);
    QTest::newRow("a length past the end") << (huge + r[1]) << Edits{} << false;
    QByteArray tooShort = r[0];
    tooShort[0] = char(15);
    QTest::newRow("a length shorter than its numbers") << tooShort << Edits{} << false;
    // A run of zeros must not pass as a record with length 0 and checksum 0. The earlier edits are
    // kept, but the journal is reported as not whole.
    QTest::newRow("zeros after the records (a write never done)") << (all + QByteArray(64, '\0')) << kEdits << false;
}

void TestRecoveryJournal::records()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Edits, expected);
    QFETCH(bool, whole);
    const RecoveryJournal::Records read = RecoveryJournal::readRecords(bytes);
    QVERIFY(read.edits == expected);
    QCOMPARE(read.whole, whole);
}

// A journal cut at any byte gives exactly the records that end before the cut.
void TestRecoveryJournal::everyCutKeepsTheWholeRecordsBefore()
{
    const QList<QByteArray> r = recordBytes(kEdits);
    const QByteArray all = r.join();
    // boundary is where the last whole record before the cut ends, and whole is how many records
    // end by then.
    qsizetype boundary = 0;
    qsizetype whole = 0;
    // The loop includes both ends: cut 0 is the empty journal and the last cut is the full one. A
    // step of one byte can cross at most one record end, so a single if is enough.
    for (qsizetype cut = 0; cut <= all.size(); ++cut) {
        if (whole < r.size() && cut == boundary + r[whole].size()) {
            boundary = cut;
            ++whole;
        }
        const RecoveryJournal::Records read = RecoveryJournal::readRecords(QByteArrayView(all).first(cut));
        QCOMPARE(qsizetype(read.edits.size()), whole);
        // A cut exactly between two records cannot be told from a journal that simply ended there,
        // so it reads as whole.
        QCOMPARE(read.whole, cut == boundary);
    }
}

void TestRecoveryJournal::merged_data()
{
    QTest::addColumn<Edit>("last");
    QTest::addColumn<Edit>("next");
    QTest::addColumn<bool>("merges");
    QTest::addColumn<Edit>("result");
    // The first edit's text ends at 5 + 2 = 7, just where the next one starts, so the two strings
    // join.
    QTest::newRow("typing on") << Edit{5, 0, "ab"} << Edit{7, 0, "c"} << true << Edit{5, 0, "abc"};
    QTest::newRow("the new text after a removal") << Edit{5, 3, {}} << Edit{5, 0, "new"} << true << Edit{5, 3, "new"};
    // The removed byte at 7 is the typed "c", so it is dropped from the inserted text and nothing
    // is removed from the older text.
    QTest::newRow("backspace into what was typed") << Edit{5, 0, "abc"} << Edit{7, 1, {}} << true << Edit{5, 0, "ab"};
    // The second removal ends at 4 + 1 = 5, where the first began, so the fold starts at 4 and
    // removes 2.
    QTest::newRow("backspace over older text") << Edit{5, 1, {}} << Edit{4, 1, {}} << true << Edit{4, 2, {}};
    // After a removal the following text closes up to the same offset, so the counts add: 1 + 2 =
    // 3.
    QTest::newRow("delete forward") << Edit{5, 1, {}} << Edit{5, 2, {}} << true << Edit{5, 3, {}};
    QTest::newRow("typing elsewhere") << Edit{5, 0, "ab"} << Edit{2, 0, "c"} << false << Edit{5, 0, "ab"};
    // The removal covers bytes 4 to 6, the two typed ones and an older one before them, so it
    // stays a separate edit.
    QTest::newRow("backspace past what was typed") << Edit{5, 0, "ab"} << Edit{4, 3, {}} << false << Edit{5, 0, "ab"};
    QTest::newRow("a replacement after typing") << Edit{5, 0, "ab"} << Edit{6, 1, "x"} << false << Edit{5, 0, "ab"};
}

void TestRecoveryJournal::merged()
{
    QFETCH(Edit, last);
    QFETCH(Edit, next);
    QFETCH(bool, merges);
    QFETCH(Edit, result);
    // merge() changes last in place when it folds. In the rows that do not merge, result equals
    // the original last, so the next check also shows that a refusal leaves it untouched.
    QCOMPARE(RecoveryJournal::merge(last, next), merges);
    QVERIFY(last == result);
}

// Whatever folds, the text comes out as the edits one by one make it.
void TestRecoveryJournal::mergedBurstsApplyAsTheEditsDo()
{
    QRandomGenerator random(30);
    for (int round = 0; round < 200; ++round) {
        QByteArray text = "0123456789abcdefghij";
        // text takes every edit as it comes, while merged starts from the same bytes and later
        // takes only the folded burst.
        QByteArray merged = text;
        Edits burst;
        qint64 caret = random.bounded(int(text.size()));
        for (int step = 0; step < 12; ++step) {
            Edit edit;
            // The cases are typing a letter, backspace, delete forward, and a caret move that
            // makes no edit.
            switch (random.bounded(4)) {
            case 0: edit = {caret, 0, QByteArray(1, char('A' + random.bounded(26)))}; break;
            // At offset 0 there is nothing to remove, which gives an edit that changes nothing.
            // Delete at the end of the text does the same, and both must apply and fold without
            // harm.
            case 1: edit = {std::max<qint64>(caret - 1, 0), caret > 0 ? 1 : 0, {}}; break;
            case 2: edit = {caret, caret < text.size() ? 1 : 0, {}}; break;
            // The extra 1 lets the caret stand after the last byte. continue leaves the switch and
            // goes on with the next step of the loop.
            default: caret = random.bounded(int(text.size()) + 1); continue;
            }
            QVERIFY(RecoveryJournal::apply(text, edit));
            caret = edit.offset + edit.inserted.size();
            // An edit is only offered to the newest one in the burst, since folding into an
            // earlier one would change the order. The empty check comes first because back() needs
            // an element.
            if (burst.empty() || !RecoveryJournal::merge(burst.back(), edit))
                burst.push_back(edit);
        }
        for (const Edit &edit : burst)
            QVERIFY(RecoveryJournal::apply(merged, edit));
        QCOMPARE(merged, text);
    }
}

void TestRecoveryJournal::applyRefusesWhatDoesNotFit()
{
    QByteArray text = "abc";
    QVERIFY(!RecoveryJournal::apply(text, {4, 0, "x"}));
    // Offset 2 is inside the text, but 2 + 2 = 4 goes past its 3 bytes.
    QVERIFY(!RecoveryJournal::apply(text, {2, 2, {}}));
    QVERIFY(!RecoveryJournal::apply(text, {-1, 0, "x"}));
    QCOMPARE(text, QByteArray("abc"));
    // An offset equal to the size is allowed and appends.
    QVERIFY(RecoveryJournal::apply(text, {3, 0, "d"}));
    QCOMPARE(text, QByteArray("abcd"));
}

// A copy whose base is in the copy itself.
void TestRecoveryJournal::copyRead_data()
{
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QByteArray>("text");

    const QByteArray base = "<P>base</P>\r\n";
    const QByteArray whole = RecoveryStore::copyOf({}, base);
    // Offsets refer to the text as the edits before left it. The base has 13 bytes and the first
    // edit replaces 4 with 3, so offset 12 is the end of the new text.
    const Edits edits{{3, 4, "new"}, {base.size() - 1, 0, "end"}};
    const QByteArray journal = RecoveryJournal::recordsOf(edits);
    // recordsSize() has to agree with the bytes recordsOf() really writes.
    QCOMPARE(RecoveryJournal::recordsSize(edits), journal.size());
    QTest::newRow("no journal") << whole << true << base;
    QTest::newRow("every record applied") << whole + journal << true << QByteArray("<P>new</P>\r\nend");
    QTest::newRow("the last record cut off") << whole + journal.chopped(2) << true << QByteArray("<P>new</P>\r\n");
    // Offset 99 lies far past the 12 bytes left by the first edit. The third edit would fit, but
    // it is not applied either, since it follows one that was refused.
    QTest::newRow("a record that does not fit ends it")
        << whole + RecoveryJournal::recordsOf({{3, 4, "new"}, {99, 0, "x"}, {0, 0, "y"}}) << true
        << QByteArray("<P>new</P>\r\n");
    QByteArray damaged = whole;
    // This hits the last ">" of the base, before its CR LF. The journal after it is intact, but
    // without a matching base its edits are of no use.
    damaged[damaged.size() - 3] = 'X';
    QTest::newRow("a base whose hash does not match") << damaged + journal << false << QByteArray();
    QTest::newRow("a base cut off") << whole.chopped(1) << false << QByteArray();
    const RecoveryStore::Base older{false, FileIdentity::olderContentHash(base), base.size(), base.size(), true};
    const QByteArray olderCopy = RecoveryStore::header({}, older) + base;
    // Makes sure the header really names the older hash; otherwise the next row would not exercise
    // that path.
    QVERIFY(olderCopy.contains("\"blake2b256\""));
    QTest::newRow("a base hashed as an earlier version did")
        << olderCopy + journal << true << QByteArray("<P>new</P>\r\nend");
    QTest::newRow("an earlier version's base that does not match")
        << QByteArray(olderCopy).replace("base", "BASE") << false << QByteArray();
    // Version 1 has no journal: everything after the header line is the text.
    QTest::newRow("the whole text of an earlier version")
        << QByteArray("{\"quillmere-recovery\":1,\"path\":\"\"}\nold text") << true << QByteArray("old text");
    QTest::newRow("a later version") << QByteArray("{\"quillmere-recovery\":3}\nx") << false << QByteArray();
}

void TestRecoveryJournal::copyRead()
{
    QFETCH(QByteArray, copy);
    QFETCH(bool, readable);
    QFETCH(QByteArray, text);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("copy.recovery"));
    QVERIFY(writeBytes(file, copy));
    const std::optional<RecoveryStore::Copy> read = RecoveryStore::read(file);
    QCOMPARE(bool(read), readable);
    // For an unreadable copy there is nothing to look into, and the row's text is not compared.
    if (read) {
        QCOMPARE(read->state, State::Restored);
        QCOMPARE(read->text, text);
    }
}

// A copy whose base is the page's file: read as Open reads it, used only
// while its bytes are what they were.
void TestRecoveryJournal::baseInThePagesFile_data()
{
    // Empty leaves the page alone, "same" removes it and writes the same bytes again, "gone"
    // removes it, and other values are written over it.
    QTest::addColumn<QByteArray>("fileNow");
    QTest::addColumn<bool>("restored");
    QTest::newRow("the file as it was") << QByteArray() << true;
    QTest::newRow("the same bytes in a new file (touched, copied back)") << QByteArray("same") << true;
    // The length is equal, so only the content can show the change.
    QTest::newRow("rewritten with the same length") << QByteArray("<P>Lf \xe9</Q>\n") << false;
    QTest::newRow("grown") << QByteArray("<P>Lf \xe9</P>\n\n") << false;
    QTest::newRow("gone") << QByteArray("gone") << false;
}

void TestRecoveryJournal::baseInThePagesFile()
{
    QFETCH(QByteArray, fileNow);
    QFETCH(bool, restored);
    QTemporaryDir folder;
    const QString page = folder.filePath(QStringLiteral("page.html"));
    // Windows-1252 with LF breaks: the base is the decoded text, not the bytes.
    const QByteArray bytes = "<P>Lf \xe9</P>\n";
    QVERIFY(writeBytes(page, bytes));
    QByteArray copy = bytes;
    const QByteArray text = RecoveryStore::editorText(copy);
    // The one byte for the accented letter becomes two and the final line break is dropped, so
    // both forms happen to be 12 bytes long.
    QCOMPARE(text, QByteArray("<P>Lf \xc3\xa9</P>"));

    RecoveryStore::Page described;
    described.path = page;
    // The identity is taken while the page is still as first written, before the row changes it.
    described.file = FileIdentity::of(page);
    // The hash and the first size describe the file's raw bytes, the second size the decoded text
    // that the journal's offsets count in.
    const RecoveryStore::Base base{true, FileIdentity::contentHash(bytes), bytes.size(), text.size()};
    const QString file = folder.filePath(QStringLiteral("copy.recovery"));
    // The base text is not written into the copy; after the header come only the records.
    QVERIFY(writeBytes(file, RecoveryStore::header(described, base) +
                                 RecoveryJournal::recordsOf({{text.size(), 0, "\r\nmore"}})));

    if (fileNow == "gone") {
        QVERIFY(QFile::remove(page));
    } else if (fileNow == "same") {
        QVERIFY(QFile::remove(page));
        QVERIFY(writeBytes(page, bytes));
    } else if (!fileNow.isEmpty()) {
        QVERIFY(writeBytes(page, fileNow));
    }
    const std::optional<RecoveryStore::Copy> read = RecoveryStore::read(file);
    // A copy is returned even when the page has changed or gone, so the caller still learns its
    // path.
    QVERIFY(read);
    QCOMPARE(read->page.path, page);
    if (restored) {
        QCOMPARE(read->state, State::Restored);
        QCOMPARE(read->text, QByteArray("<P>Lf \xc3\xa9</P>\r\nmore"));
        QCOMPARE(read->page.fileHash, base.hash);
    } else {
        QCOMPARE(read->state, State::FileChanged);
        // No text is given, as the edits would land in the wrong places of a different base.
        QVERIFY(read->text.isEmpty());
    }
}

// This test needs no windows, so it runs with a QCoreApplication only.
QTEST_GUILESS_MAIN(TestRecoveryJournal)
#include "tst_recoveryjournal.moc"
