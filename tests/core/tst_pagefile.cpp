#include "core/pagefile.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringDecoder>

#include <QTest>
#include <array>

using PageFile::Encoding;

namespace {

QByteArray allHighBytes()
{
    QByteArray bytes;
    for (int b = 0x80; b <= 0xFF; ++b)
        bytes.append(char(b));
    return bytes;
}

QByteArray allBytesButLineBreaks()
{
    QByteArray bytes;
    for (int b = 0; b <= 0xFF; ++b) {
        if (b != '\r' && b != '\n')
            bytes.append(char(b));
    }
    return bytes;
}

} // namespace

class TestPageFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void roundTrip_data();
    void roundTrip();
    void windows1252KeepsEveryByte();
    void windows1252ForeignCharacterIsReference();
    void editorBytesAgreeWithDecode_data();
    void editorBytesAgreeWithDecode();
    void utf8CheckAgreesWithTheDecoder();
};

void TestPageFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Encoding>("encoding");

    QTest::newRow("empty file") << QByteArray() << QString() << Encoding::Utf8;
    QTest::newRow("saved abc") << QByteArray("abc\r\n") << QStringLiteral("abc") << Encoding::Utf8;
    QTest::newRow("no final break") << QByteArray("abc") << QStringLiteral("abc") << Encoding::Utf8;
    QTest::newRow("only one final break dropped")
        << QByteArray("abc\r\n\r\n") << QStringLiteral("abc\r\n") << Encoding::Utf8;
    QTest::newRow("just a break") << QByteArray("\r\n") << QString() << Encoding::Utf8;
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringLiteral("a\r\nb") << Encoding::Utf8;
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QStringLiteral("a\r\nb") << Encoding::Utf8;
    QTest::newRow("mixed breaks") << QByteArray("a\n\rb\r\r\nc") << QStringLiteral("a\r\n\r\nb\r\n\r\nc")
                                  << Encoding::Utf8;
    QTest::newRow("NUL kept") << QByteArray("a\0b\r\n", 5) << QString::fromUtf16(u"a\0b", 3) << Encoding::Utf8;
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xD0\x96\r\n") << QStringLiteral("caf\u00E9 \u0416")
                           << Encoding::Utf8;
    QTest::newRow("UTF-8 outside the BMP")
        << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("\U0001F600") << Encoding::Utf8;
    QTest::newRow("byte-order mark dropped")
        << QByteArray("\xEF\xBB\xBFhi\r\n") << QStringLiteral("hi") << Encoding::Utf8WithBom;
    QTest::newRow("only the first mark dropped")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFhi") << QStringLiteral("\uFEFFhi") << Encoding::Utf8WithBom;
    QTest::newRow("Windows-1252 letters") << QByteArray("caf\xE9 \x80 \x93q\x94\r\n")
                                          << QStringLiteral("caf\u00E9 \u20AC \u201Cq\u201D") << Encoding::Windows1252;
    QTest::newRow("truncated UTF-8 at the end is not lost")
        << QByteArray("ab\xC3") << QStringLiteral("ab\u00C3") << Encoding::Windows1252;
    QTest::newRow("overlong UTF-8") << QByteArray("\xC0\xAF") << QStringLiteral("\u00C0\u00AF")
                                    << Encoding::Windows1252;
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QStringLiteral("\u00ED\u00A0\u20AC")
                                       << Encoding::Windows1252;
    QTest::newRow("mark then invalid: mark kept as letters")
        << QByteArray("\xEF\xBB\xBF\xFF") << QStringLiteral("\u00EF\u00BB\u00BF\u00FF") << Encoding::Windows1252;
}

void TestPageFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(Encoding, encoding);
    const PageFile::Decoded decoded = PageFile::decode(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
}

void TestPageFile::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("abc") << QStringLiteral("abc") << Encoding::Utf8 << QByteArray("abc\r\n");
    QTest::newRow("empty") << QString() << Encoding::Utf8 << QByteArray("\r\n");
    QTest::newRow("UTF-8 has no mark") << QStringLiteral("\u00E9") << Encoding::Utf8 << QByteArray("\xC3\xA9\r\n");
    QTest::newRow("mark kept") << QStringLiteral("\u00E9") << Encoding::Utf8WithBom
                               << QByteArray("\xEF\xBB\xBF\xC3\xA9\r\n");
    QTest::newRow("1252 letters") << QStringLiteral("\u00E9\u20AC\u0178") << Encoding::Windows1252
                                  << QByteArray("\xE9\x80\x9F\r\n");
    QTest::newRow("1252 Zhe as reference")
        << QStringLiteral("a\u0416b") << Encoding::Windows1252 << QByteArray("a&#1046;b\r\n");
    QTest::newRow("1252 emoji as one reference")
        << QStringLiteral("\U0001F600") << Encoding::Windows1252 << QByteArray("&#128512;\r\n");
    QTest::newRow("1252 C1 control without a letter")
        << QStringLiteral("\u0080") << Encoding::Windows1252 << QByteArray("&#128;\r\n");
    QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3) << Encoding::Windows1252 << QByteArray("a\0b\r\n", 5);
    QTest::newRow("breaks written as held") << QStringLiteral("a\r\nb") << Encoding::Utf8 << QByteArray("a\r\nb\r\n");
}

void TestPageFile::encode()
{
    QFETCH(QString, text);
    QFETCH(Encoding, encoding);
    QFETCH(QByteArray, bytes);
    QCOMPARE(PageFile::encode(text, encoding), bytes);
}

// Saving, opening and saving again gives the same bytes, whatever the page holds.
void TestPageFile::roundTrip_data()
{
    QTest::addColumn<QByteArray>("file");

    QTest::newRow("empty") << QByteArray("\r\n");
    QTest::newRow("abc") << QByteArray("abc\r\n");
    QTest::newRow("text ending in CR LF") << QByteArray("abc\r\n\r\n");
    QTest::newRow("non-ASCII UTF-8") << QByteArray("\xC3\xA9\xE2\x82\xAC\xD0\x96\r\n");
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF<p>\xC3\xA9</p>\r\n");
    QTest::newRow("all Windows-1252 bytes") << allBytesButLineBreaks() + "\r\n";
    QTest::newRow("1252 high bytes") << allHighBytes() + "\r\n";
}

void TestPageFile::roundTrip()
{
    QFETCH(QByteArray, file);
    const PageFile::Decoded first = PageFile::decode(file);
    const QByteArray saved = PageFile::encode(first.text, first.encoding);
    QCOMPARE(saved, file);
    const PageFile::Decoded second = PageFile::decode(saved);
    QCOMPARE(second.text, first.text);
    QCOMPARE(PageFile::encode(second.text, second.encoding), saved);
}

void TestPageFile::windows1252KeepsEveryByte()
{
    const QString text = PageFile::decode(allHighBytes()).text;
    QCOMPARE(text.size(), 128);
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
    QCOMPARE(text.at(0), QChar(0x20AC));    // 0x80
    QCOMPARE(text.at(0x01), QChar(0x0081)); // unassigned bytes stay as their C1 control
    QCOMPARE(text.at(0x69), QChar(0x00E9)); // 0xE9
}

// A page read as Windows-1252 gets a letter the code page cannot hold: it is
// written as a reference and comes back as that reference, never as '?'.
void TestPageFile::windows1252ForeignCharacterIsReference()
{
    PageFile::Decoded page = PageFile::decode("caf\xE9\r\n");
    QCOMPARE(page.encoding, Encoding::Windows1252);
    page.text += QStringLiteral(" \u0416");
    const QByteArray saved = PageFile::encode(page.text, page.encoding);
    QCOMPARE(saved, QByteArray("caf\xE9 &#1046;\r\n"));
    QVERIFY(!saved.contains('?') && !saved.contains('\x1A'));
    const PageFile::Decoded reopened = PageFile::decode(saved);
    QCOMPARE(reopened.text, QStringLiteral("caf\u00E9 &#1046;"));
    QCOMPARE(reopened.encoding, Encoding::Windows1252);
}

QTEST_GUILESS_MAIN(TestPageFile)
// The fast path for UTF-8 pages gives exactly what the general path gives, or
// steps aside and leaves the bytes as they were.
void TestPageFile::editorBytesAgreeWithDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fast");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("saved page") << QByteArray("<P>caf\xC3\xA9</P>\r\nend\r\n") << true;
    QTest::newRow("no final break") << QByteArray("a\r\nb") << true;
    QTest::newRow("only a break") << QByteArray("\r\n") << true;
    QTest::newRow("two final breaks") << QByteArray("a\r\n\r\n") << true;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFhi\r\n") << true;
    QTest::newRow("two byte-order marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFhi\r\n") << true;
    QTest::newRow("NUL") << QByteArray("a\0b\r\n", 5) << true;
    QTest::newRow("four-byte character") << QByteArray("\xF0\x9F\x98\x80\r\n") << true;
    QTest::newRow("LF only") << QByteArray("a\nb\n") << false;
    QTest::newRow("CR only") << QByteArray("a\rb") << false;
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9\r\n") << false;
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("truncated at the end") << QByteArray("ab\xE2\x82") << false;
}

void TestPageFile::editorBytesAgreeWithDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fast);
    const PageFile::Decoded general = PageFile::decode(bytes);
    QByteArray input = bytes;
    const std::optional<PageFile::EditorBytes> quick = PageFile::asEditorBytes(input);
    QCOMPARE(quick.has_value(), fast);
    if (!quick) {
        QCOMPARE(input, bytes);
        return;
    }
    QCOMPARE(quick->utf8, general.text.toUtf8());
    QCOMPARE(quick->encoding, general.encoding);
    QCOMPARE(PageFile::encodeUtf8Text(quick->utf8, quick->encoding), PageFile::encode(general.text, general.encoding));
}

void TestPageFile::utf8CheckAgreesWithTheDecoder()
{
    // Random bytes biased towards the lead and continuation bytes where the
    // rules are, judged by both.
    QRandomGenerator random(20261220);
    const std::array<char, 12> interesting{'\x80', '\xBF', '\xC0', '\xC2', '\xDF', '\xE0',
                                           '\xED', '\xEF', '\xF0', '\xF4', '\xF5', 'a'};
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        const int length = random.bounded(12);
        for (int i = 0; i < length; ++i)
            bytes +=
                random.bounded(2) ? interesting[random.bounded(int(interesting.size()))] : char(random.bounded(256));
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder.decode(bytes); // the conversion runs here
        QVERIFY2(PageFile::isValidUtf8(bytes) == !decoder.hasError(), bytes.toHex(' ').constData());
    }
}

#include "tst_pagefile.moc"
