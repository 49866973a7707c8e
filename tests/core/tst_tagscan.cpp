// The light mark-up reading behind the closing-tag help and the matching-tag
// highlight.
#include "core/check/tagscan.h"

#include <QStandardPaths>
#include <QTest>

// Checks two readings of HTML held as bytes: which element is still open at the end of a text, and
// which two tags belong together around a caret. Qt Test runs each function once per row of the
// _data function of the same name, so a new case needs only a new row whose column types match the
// QFETCH calls. The window test builds its own text and has no rows.
class TestTagScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests and points QStandardPaths at test locations, away from the user's
    // own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void innermostOpenElement_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("open"); // empty: nothing to offer
        QTest::newRow("start-up page") << QByteArray("<HTML><HEAD>\r\n<TITLE>T</TITLE>\r\n"
                                                     "<META NAME=\"Generator\" CONTENT=\"Quillmere\">\r\n"
                                                     "</HEAD>\r\n\r\n<BODY>\r\n")
                                       << QByteArray("BODY");
        QTest::newRow("nothing open") << QByteArray("<b>x</b>") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("innermost wins") << QByteArray("<div><p><b>bold") << QByteArray("b");
        QTest::newRow("as the start tag writes it") << QByteArray("<Td class=x>") << QByteArray("Td");
        // The end tag li closes LI despite the case, which leaves ul as the innermost open
        // element.
        QTest::newRow("end tag in other case closes") << QByteArray("<ul><LI>a</li>") << QByteArray("ul");
        QTest::newRow("void elements stay closed") << QByteArray("<p><br><img src=a.png><hr>") << QByteArray("p");
        QTest::newRow("self-closing") << QByteArray("<p><x/>") << QByteArray("p");
        QTest::newRow("> inside a quoted value") << QByteArray("<p><a title=\"a>b\">") << QByteArray("a");
        QTest::newRow("comment hides tags") << QByteArray("<p><!-- <b> -->") << QByteArray("p");
        // Although p is open, a text that ends within a comment gives no name; the same goes for
        // the unfinished tag in the next row.
        QTest::newRow("inside a comment") << QByteArray("<p><!-- <b> ") << QByteArray();
        QTest::newRow("inside an unfinished tag") << QByteArray("<p><a href=\"x") << QByteArray();
        QTest::newRow("doctype and processing") << QByteArray("<!DOCTYPE html><?x?><html>") << QByteArray("html");
        // The end tag of div also closes the p and b still open inside it, so nothing is left.
        QTest::newRow("end tag closes what it holds") << QByteArray("<div><p><b></div>") << QByteArray();
        QTest::newRow("stray end tag is passed over") << QByteArray("<div></span>") << QByteArray("div");
        QTest::newRow("script text holds no tags")
            << QByteArray("<body><script>if (a<b) x='<p>';</script>") << QByteArray("body");
        // The quoted b does not count as a tag, but the script element itself is still open and is
        // the answer.
        QTest::newRow("inside a script") << QByteArray("<body><script>var a = '<b>") << QByteArray("script");
        QTest::newRow("a lone < is text") << QByteArray("<p>1 < 2") << QByteArray("p");
        QTest::newRow("names with digits and dashes") << QByteArray("<h1><my-el>") << QByteArray("my-el");
    }
    void innermostOpenElement()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, open);
        const std::optional<QByteArray> found = TagScan::innermostOpenElement(text);
        // An absent result is turned into an empty name, so rows with an empty second column
        // expect no answer.
        QCOMPARE(found.value_or(QByteArray()), open);
    }

    void matchingTag_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("caretBefore"); // the caret stands before the first byte of this
        QTest::addColumn<bool>("matched");
        QTest::addColumn<QByteArray>("openName");
        QTest::addColumn<QByteArray>("closeName");
        const QByteArray nested("<div><b>x</b><div>y</div></DIV>");
        // The caret is at byte 2. The capitals of the expected end tag show that the inner div
        // pair was passed over.
        QTest::newRow("in a start tag's name")
            << nested << QByteArray("iv><b>") << true << QByteArray("div") << QByteArray("DIV");
        QTest::newRow("at a start tag's <")
            << nested << QByteArray("<b>") << true << QByteArray("b") << QByteArray("b");
        QTest::newRow("in an end tag") << nested << QByteArray("/b>") << true << QByteArray("b") << QByteArray("b");
        QTest::newRow("nested same name")
            << nested << QByteArray("DIV>") << true << QByteArray("div") << QByteArray("DIV");
        // The caret is at byte 8, directly after the start tag of b, and that no longer counts as
        // being in the tag.
        QTest::newRow("in text") << nested << QByteArray("x</b>") << false << QByteArray() << QByteArray();
        QTest::newRow("void element") << QByteArray("<p><br></p>") << QByteArray("br>") << false << QByteArray()
                                      << QByteArray();
        // The end tag of p closes b as well, but b has no end tag of its own to pair with.
        QTest::newRow("never closed") << QByteArray("<p><b>x</p>") << QByteArray("b>x") << false << QByteArray()
                                      << QByteArray();
        QTest::newRow("attributes") << QByteArray("<a href=\"x>y\">z</a>") << QByteArray("ref") << true
                                    << QByteArray("a") << QByteArray("a");
        QTest::newRow("script") << QByteArray("<script>a<b</script>") << QByteArray("cript>") << true
                                << QByteArray("script") << QByteArray("script");
        QTest::newRow("stray end tag") << QByteArray("<i></b></i>") << QByteArray("b>") << false << QByteArray()
                                       << QByteArray();
    }
    void matchingTag()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, caretBefore);
        QFETCH(bool, matched);
        QFETCH(QByteArray, openName);
        QFETCH(QByteArray, closeName);
        // The first occurrence counts and case matters: "DIV>" is found at byte 27, past both
        // lower-case div tags.
        const qsizetype caret = text.indexOf(caretBefore);
        // A marker missing from its text gives -1; without this check a row expecting no match
        // could pass for the wrong reason.
        QVERIFY(caret >= 0);
        const std::optional<TagScan::TagPair> pair = TagScan::matchingTag(text, caret);
        QCOMPARE(pair.has_value(), matched);
        if (!pair)
            return;
        // Each range covers the bare name, without brackets, slash or attributes, and its end is
        // one past the last byte.
        QCOMPARE(text.mid(pair->open.start, pair->open.end - pair->open.start), openName);
        QCOMPARE(text.mid(pair->close.start, pair->close.end - pair->close.start), closeName);
        QVERIFY(pair->open.end <= pair->close.start);
    }

    // Only the bytes in the window are read: a partner outside it is not found.
    void searchWindow()
    {
        // The text is 1007 bytes long, with the end tag at 1003 to 1006, so neither window below
        // holds both tags.
        const QByteArray text = "<b>" + QByteArray(1000, 'x') + "</b>";
        QVERIFY(TagScan::matchingTag(text, 1).has_value());
        QVERIFY(!TagScan::matchingTag(text, 1, 0, 500).has_value());
        QVERIFY(!TagScan::matchingTag(text, text.size() - 2, 500).has_value());
    }
};

QTEST_MAIN(TestTagScan)
#include "tst_tagscan.moc"
