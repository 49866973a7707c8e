/*
 * Checks how the bytes of a page file become editor text and go back again. decode() picks an
 * encoding, turns line breaks into CR LF, drops one final break and a leading byte-order mark, and
 * notes encoding, mark and break style in a Format, from which encode() restores them. For UTF-8
 * pages asEditorBytes() and encodeUtf8Text() do the same on UTF-8 bytes, and EditorBytesStream
 * reads in pieces; both are held to the results of the whole-file functions. Expected files are
 * literal bytes or come from Qt's encoder, so a mistake shared by decode() and encode() still
 * shows.
 */
#include "core/page/editorbytesstream.h"
#include "core/page/pagefile.h"

#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <QTest>
#include <array>

using PageFile::Format;
using PageFile::LineBreaks;

namespace PageFile {
// QCOMPARE shows a format as "UTF-16LE with mark, LF".
char *toString(const Format &format)
{
    // QCOMPARE finds this overload through the namespace of its argument, so it has to stand in
    // PageFile. Qt Test frees the returned string with delete[], which is why it is a qstrdup()
    // copy and not a pointer into the local array.
    const QByteArray text =
        format.encoding + (format.bom ? " with mark" : "") + (format.lineBreaks == LineBreaks::Lf ? ", LF" : ", CR LF");
    return qstrdup(text.constData());
}
} // namespace PageFile

// Lets a Format travel through a test table's columns and QFETCH, which hold values by meta-type.
Q_DECLARE_METATYPE(PageFile::Format)

namespace {

Format fmt(const char *encoding, bool bom = false, LineBreaks breaks = LineBreaks::CrLf)
{
    return Format{encoding, bom, breaks};
}
// CR LF is also the style expected of files without a line break, with lone CRs or with mixed
// breaks; LF is expected just where the breaks are all LF.
const Format kUtf8 = fmt("UTF-8");
const Format kUtf8Lf = fmt("UTF-8", false, LineBreaks::Lf);
const Format kUtf8Bom = fmt("UTF-8", true);
const Format k1252 = fmt("windows-1252");
const Format k1252Lf = fmt("windows-1252", false, LineBreaks::Lf);

// The text as Qt and ICU write it in an encoding, after the mark if asked:
// the files the tables read are made independently of the code under test.
QByteArray inEncoding(const QString &text, const char *encoding, bool bom = false)
{
    // QStringEncoder writes no mark unless told to, so U+FEFF is put in front as an ordinary
    // character. Encoded with the rest it becomes the right bytes for the encoding: EF BB BF in
    // UTF-8, FF FE in UTF-16LE.
    QStringEncoder encoder(encoding);
    return encoder.encode(bom ? QString(QChar(0xFEFF)) + text : text);
}

QByteArray allHighBytes()
{
    QByteArray bytes;
    // The counter is an int because a char could not go past 0xFF to end the loop. The result is
    // 128 bytes, with 0x80 + i at index i.
    for (int b = 0x80; b <= 0xFF; ++b)
        bytes.append(char(b));
    return bytes;
}

// 254 bytes, NUL among them. CR and LF are left out because decode() rewrites breaks: a lone CR
// would be saved as CR LF, and the file would not come back byte for byte.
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

// Qt Test runs a slot once for each row that the slot of the same name ending in _data has added.
// The conversions are reached through free functions and local streams, so the tests share no
// state.
class TestPageFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sends QStandardPaths to test locations, away from the user's own settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void decode_data();
    void decode();
    void readsEveryEncoding_data();
    void readsEveryEncoding();
    void untouchedSaveKeepsEveryByte_data();
    void untouchedSaveKeepsEveryByte();
    void encode_data();
    void encode();
    void unencodableCharacters_data();
    void unencodableCharacters();
    void roundTrip_data();
    void roundTrip();
    void windows1252KeepsEveryByte();
    void windows1252ForeignCharacterIsReference();
    void iso885916KeepsEveryByte();
    void lateDeclaration_data();
    void lateDeclaration();
    void editorBytesAgreeWithDecode_data();
    void editorBytesAgreeWithDecode();
    // The same rows serve both tests, so a case added for the fast path is also tried in pieces.
    void editorBytesInPieces_data() { editorBytesAgreeWithDecode_data(); }
    void editorBytesInPieces();
    void utf8CheckAgreesWithTheDecoder();
};

// The text column holds what the editor gets: breaks as CR LF, without the mark and without one
// final break.
void TestPageFile::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Format>("format");

    QTest::newRow("empty file") << QByteArray() << QString() << kUtf8;
    QTest::newRow("saved abc") << QByteArray("abc\r\n") << QStringLiteral("abc") << kUtf8;
    // The text is the same as for "abc\r\n", and the Format does not tell the two apart. As
    // encode() ends a page with a break, this file would gain one when saved.
    QTest::newRow("no final break") << QByteArray("abc") << QStringLiteral("abc") << kUtf8;
    // Just one break goes because encode() adds just one: the text "abc\r\n" is written as
    // "abc\r\n\r\n" again.
    QTest::newRow("only one final break dropped") << QByteArray("abc\r\n\r\n") << QStringLiteral("abc\r\n") << kUtf8;
    QTest::newRow("just a break") << QByteArray("\r\n") << QString() << kUtf8;
    // The editor's text has CR LF even for an LF page. The Format remembers the style, and
    // encode() turns the breaks back.
    QTest::newRow("LF only") << QByteArray("a\nb\n") << QStringLiteral("a\r\nb") << kUtf8Lf;
    QTest::newRow("just an LF") << QByteArray("\n") << QString() << kUtf8Lf;
    QTest::newRow("CR only") << QByteArray("a\rb\r") << QStringLiteral("a\r\nb") << kUtf8;
    // A CR pairs with an LF directly after it, not before it. So \n\r is two breaks, and \r\r\n is
    // two as well: a lone CR, then a pair.
    QTest::newRow("mixed breaks") << QByteArray("a\n\rb\r\r\nc") << QStringLiteral("a\r\n\r\nb\r\n\r\nc") << kUtf8;
    QTest::newRow("LF and one CR LF") << QByteArray("a\nb\r\nc\n") << QStringLiteral("a\r\nb\r\nc") << kUtf8;
    // The length is given because a constructor that takes just a char pointer would stop at the
    // NUL.
    QTest::newRow("NUL kept") << QByteArray("a\0b\r\n", 5) << QString::fromUtf16(u"a\0b", 3) << kUtf8;
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xD0\x96\r\n") << QStringLiteral("caf\u00E9 \u0416") << kUtf8;
    QTest::newRow("UTF-8 outside the BMP") << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("\U0001F600") << kUtf8;
    QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBFhi\r\n") << QStringLiteral("hi") << kUtf8Bom;
    // The second mark is content. It stays in the text as U+FEFF, so saving can write both again.
    QTest::newRow("only the first mark dropped")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFhi") << QStringLiteral("\uFEFFhi") << kUtf8Bom;
    QTest::newRow("Windows-1252 letters")
        << QByteArray("caf\xE9 \x80 \x93q\x94\r\n") << QStringLiteral("caf\u00E9 \u20AC \u201Cq\u201D") << k1252;
    QTest::newRow("Windows-1252 with LF") << QByteArray("caf\xE9\n") << QStringLiteral("caf\u00E9") << k1252Lf;
    // 0xC3 opens a two-byte character that never comes, so the file is not valid UTF-8. The whole
    // of it is read as Windows-1252, where 0xC3 is a letter, and no byte is lost.
    QTest::newRow("truncated UTF-8 at the end is not lost")
        << QByteArray("ab\xC3") << QStringLiteral("ab\u00C3") << k1252;
    // C0 AF spells "/" in two bytes where one is enough, which UTF-8 forbids. The next row spells
    // the surrogate U+D800, which is forbidden too.
    QTest::newRow("overlong UTF-8") << QByteArray("\xC0\xAF") << QStringLiteral("\u00C0\u00AF") << k1252;
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QStringLiteral("\u00ED\u00A0\u20AC") << k1252;
    // The mark alone does not settle the encoding. FF cannot occur in UTF-8, so the file falls
    // back to Windows-1252, the three mark bytes show as letters, and the Format says there is no
    // mark.
    QTest::newRow("mark then invalid: mark kept as letters")
        << QByteArray("\xEF\xBB\xBF\xFF") << QStringLiteral("\u00EF\u00BB\u00BF\u00FF") << k1252;
}

void TestPageFile::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(Format, format);
    const PageFile::Decoded decoded = PageFile::decode(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.format, format);
}

// Pages as they come: each opens showing its characters, in the encoding
// that writes them back.
void TestPageFile::readsEveryEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Format>("format");

    const QString cyrillic = QStringLiteral("<p>\u0416\u0443\u043A \u0438 \u0451\u0436</p>\r\n<p>end</p>\r\n");
    // Takes off the final CR LF, two UTF-16 units, as decode() does. The break between the
    // paragraphs stays.
    const QString shown = cyrillic.chopped(2);
    QTest::newRow("UTF-16LE with mark") << inEncoding(cyrillic, "UTF-16LE", true) << shown << fmt("UTF-16LE", true);
    QTest::newRow("UTF-16BE with mark") << inEncoding(cyrillic, "UTF-16BE", true) << shown << fmt("UTF-16BE", true);
    QTest::newRow("UTF-16LE without mark") << inEncoding(cyrillic, "UTF-16LE") << shown << fmt("UTF-16LE");
    QTest::newRow("UTF-16BE without mark") << inEncoding(cyrillic, "UTF-16BE") << shown << fmt("UTF-16BE");
    // Hardly an ASCII letter, but every line break a code unit of its own.
    const QString japanese = QStringLiteral("\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8\u3067\u3059\r\n"
                                            "\u4E8C\u884C\u76EE\r\n");
    QTest::newRow("UTF-16LE without mark, no mark-up")
        << inEncoding(japanese, "UTF-16LE") << japanese.chopped(2) << fmt("UTF-16LE");
    // The literal is split after the mark because a hex escape swallows the hex digits that
    // follow: "\xFEa" would be a single escape. The length is 2 bytes of mark and 6 units of 2
    // bytes, 14 in all.
    QTest::newRow("UTF-16LE: the two bytes of a break") << QByteArray("\xFF\xFE"
                                                                      "a\0\r\0\n\0b\0\r\0\n\0",
                                                                      14)
                                                        << QStringLiteral("a\r\nb") << fmt("UTF-16LE", true);
    QTest::newRow("UTF-32LE with mark") << inEncoding(cyrillic, "UTF-32LE", true) << shown << fmt("UTF-32LE", true);
    QTest::newRow("UTF-32BE with mark") << inEncoding(cyrillic, "UTF-32BE", true) << shown << fmt("UTF-32BE", true);
    QTest::newRow("UTF-8 with mark") << inEncoding(cyrillic, "UTF-8", true) << shown << kUtf8Bom;
    QTest::newRow("UTF-8") << inEncoding(cyrillic, "UTF-8") << shown << kUtf8;

    QTest::newRow("declared ISO-8859-5") << QByteArray("<meta charset=\"iso-8859-5\"><p>\xB6\xE3\xDA</p>\r\n")
                                         << QStringLiteral("<meta charset=\"iso-8859-5\"><p>\u0416\u0443\u043A</p>")
                                         << fmt("ISO-8859-5");
    // Tag and attribute names in capitals count too, and the charset is taken from inside the
    // CONTENT value. The expected encoding has the converter's name, KOI8-R, not the label's
    // spelling.
    QTest::newRow("declared the http-equiv way")
        << QByteArray("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=koi8-r\">\xF6\xD5\xCB\n")
        << QStringLiteral("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=koi8-r\">\u0416\u0443\u043A")
        << fmt("KOI8-R", false, LineBreaks::Lf);
    QTest::newRow("declared Shift_JIS") << QByteArray("<meta charset=shift_jis>\x82\xA0\x93\xFA\r\n")
                                        << QStringLiteral("<meta charset=shift_jis>\u3042\u65E5") << fmt("Shift_JIS");
    QTest::newRow("declared in an XML declaration")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n<p>\xAElu\xBBou\xE8k\xFD</p>\r\n")
        << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\r\n<p>\u017Dlu\u0165ou\u010Dk\u00FD</p>")
        << fmt("ISO-8859-2");
    // Not in ICU: the page file's own table, every byte a character.
    QTest::newRow("declared ISO-8859-16")
        << QByteArray("<meta charset=iso-8859-16><p>\xAA\xBA\xDE\xFE \xC3\xE3 \xA4\xA5\xB5 \x80\xFF</p>\r\n")
        << QStringLiteral("<meta charset=iso-8859-16><p>\u0218\u0219\u021A\u021B \u0102\u0103 \u20AC\u201E\u201D "
                          "\u0080\u00FF</p>")
        << fmt("ISO-8859-16");
    // Browsers take the label latin1 to mean Windows-1252, so 0x80 is the euro sign and not a
    // control character.
    QTest::newRow("declared latin1 is read as browsers do")
        << QByteArray("<meta charset=latin1>\x80\r\n") << QStringLiteral("<meta charset=latin1>\u20AC") << k1252;
    QTest::newRow("declared UTF-8") << QByteArray("<meta charset=utf-8>\xC3\xA9")
                                    << QStringLiteral("<meta charset=utf-8>\u00E9") << kUtf8;
    // The declaration could be read as ASCII, so the page cannot be in UTF-16 and the label is not
    // taken at its word. The EBCDIC label in the next row is contradicted in the same way.
    QTest::newRow("a UTF-16 label in an ASCII page means UTF-8")
        << QByteArray("<meta charset=utf-16>\xC3\xA9") << QStringLiteral("<meta charset=utf-16>\u00E9") << kUtf8;
    QTest::newRow("EBCDIC cannot be declared in ASCII")
        << QByteArray("<meta charset=ibm037>\xC3\xA9") << QStringLiteral("<meta charset=ibm037>\u00E9") << kUtf8;
    // An unknown label is passed over and the bytes decide: a lone E9 is not valid UTF-8, which
    // leaves Windows-1252.
    QTest::newRow("unknown charset") << QByteArray("<meta charset=no-such-thing>\xE9")
                                     << QStringLiteral("<meta charset=no-such-thing>\u00E9") << k1252;
    // Were the commented label obeyed, F6 would show as U+0416, as in the KOI8-R row above, and
    // not as U+00F6.
    QTest::newRow("declaration in a comment") << QByteArray("<!-- <meta charset=koi8-r> -->\xF6")
                                              << QStringLiteral("<!-- <meta charset=koi8-r> -->\u00F6") << k1252;
    // 0x82 is the first half of a Shift_JIS character whose second half is missing. Reading it so
    // would lose the byte, so the declaration is dropped.
    QTest::newRow("bytes the declared charset does not define")
        << QByteArray("<meta charset=shift_jis>\x82") << QStringLiteral("<meta charset=shift_jis>\u201A") << k1252;
    // With 1024 letters after "<p>" the declaration lies beyond the first 1024 bytes. It also
    // follows body text, so the late search through the head, tested in lateDeclaration(), does
    // not pick it up.
    const QByteArray late = "<p>" + QByteArray(1024, 'x') + "</p><meta charset=koi8-r>\xF6";
    QTest::newRow("declaration after the first 1024 bytes")
        << late << QString::fromLatin1(late.chopped(1)) + QChar(0xF6) << k1252;

    // Five bytes do not divide into two-byte units, so the mark is not believed, and its bytes
    // show as letters.
    QTest::newRow("UTF-16 mark on an odd length: kept byte for byte")
        << QByteArray("\xFF\xFE"
                      "a\0b",
                      5)
        << QString::fromUtf16(u"\u00FF\u00FEa\0b", 5) << k1252;
    // These five bytes have no character in Windows-1252. They become the control characters of
    // the same number, which gives encode() something to write them back from.
    QTest::newRow("Windows-1252's undefined bytes")
        << QByteArray("\x81\x8D\x8F\x90\x9D\r\n") << QStringLiteral("\u0081\u008D\u008F\u0090\u009D") << k1252;
}

void TestPageFile::readsEveryEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(Format, format);
    const PageFile::Decoded decoded = PageFile::decode(bytes);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.format, format);
}

// Opened and saved untouched, a page gets back exactly its bytes: every
// encoding, both break styles, the final break included.
void TestPageFile::untouchedSaveKeepsEveryByte_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Format>("format");

    // The encoding is the name expected in the Format, and the declared label may differ from it:
    // "big5" is to give Big5-HKSCS, and "euc-kr" windows-949.
    struct Page
    {
        const char *encoding;
        bool bom;
        const char *declared; // the label in a <meta>, if any
        QString body;
    };
    // Mixes scripts and a character outside the BMP, so it goes with the Unicode encodings alone.
    // The other pages have bodies their own encoding can hold, or the expected file would already
    // be damaged.
    const QString everything = QStringLiteral("<p>caf\u00E9 \u0416 \u65E5 \U0001F600 \u20AC</p>");
    const QString cyrillic = QStringLiteral("<p>\u0416\u0443\u043A \u0438 \u0451\u0436</p>");
    const QList<Page> pages = {
        {"UTF-8", false, nullptr, everything},
        {"UTF-8", true, nullptr, everything},
        {"UTF-16LE", true, nullptr, everything},
        {"UTF-16BE", true, nullptr, everything},
        {"UTF-16LE", false, nullptr, everything},
        {"UTF-16BE", false, nullptr, everything},
        {"UTF-32LE", true, nullptr, everything},
        {"UTF-32BE", true, nullptr, everything},
        {"windows-1252", false, nullptr,
         QStringLiteral("<p>caf\u00E9 \u20AC \u0081\u008D\u008F\u0090\u009D \u00FF</p>")},
        {"ISO-8859-5", false, "iso-8859-5", cyrillic},
        {"KOI8-R", false, "koi8-r", cyrillic},
        {"windows-1251", false, "windows-1251", cyrillic},
        {"Shift_JIS", false, "shift_jis", QStringLiteral("<p>\u3042\u65E5\u672C\u8A9E \uFF76\uFF85</p>")},
        {"EUC-JP", false, "euc-jp", QStringLiteral("<p>\u3042\u65E5\u672C\u8A9E</p>")},
        {"GB18030", false, "gb18030", QStringLiteral("<p>\u4E2D\u6587 \U0001F600</p>")},
        {"Big5-HKSCS", false, "big5", QStringLiteral("<p>\u4E2D\u6587</p>")},
        {"windows-949", false, "euc-kr", QStringLiteral("<p>\uD55C\uAD6D\uC5B4</p>")},
    };
    for (const Page &page : pages) {
        for (const LineBreaks breaks : {LineBreaks::CrLf, LineBreaks::Lf}) {
            const QLatin1String eol(breaks == LineBreaks::Lf ? "\n" : "\r\n");
            QString text = page.declared
                               ? QStringLiteral("<meta charset=\"%1\">").arg(QLatin1String(page.declared)) + eol
                               : QString();
            // The file ends in two breaks. Opening drops one and saving adds one, so a miscount in
            // either direction changes the bytes.
            text += page.body + eol + page.body + eol + eol;
            // addRow() formats like printf. Encoding, mark, declaration and break style together
            // give the 17 pages times 2 styles 34 different row names.
            QTest::addRow("%s%s%s, %s", page.encoding, page.bom ? " with mark" : "", page.declared ? " (declared)" : "",
                          breaks == LineBreaks::Lf ? "LF" : "CR LF")
                << inEncoding(text, page.encoding, page.bom) << fmt(page.encoding, page.bom, breaks);
        }
    }
}

void TestPageFile::untouchedSaveKeepsEveryByte()
{
    QFETCH(QByteArray, file);
    QFETCH(Format, format);
    const PageFile::Decoded decoded = PageFile::decode(file);
    QCOMPARE(decoded.format, format);
    QVERIFY(!decoded.text.contains(QLatin1String("\n\n")));
    QCOMPARE(PageFile::encode(decoded.text, decoded.format), file);
    // A copy goes to the fast path, so file stays as the reference to compare with.
    QByteArray bytes = file;
    // Either the fast path takes the page and its save gives the same bytes, or the page must not
    // be UTF-8. Without the else branch, a fast path that refused everything would pass.
    if (std::optional<PageFile::EditorBytes> quick = PageFile::asEditorBytes(bytes))
        QCOMPARE(PageFile::encodeUtf8Text(quick->utf8, quick->format), file);
    else
        QVERIFY(!PageFile::isUtf8(format));
}

void TestPageFile::encode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Format>("format");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("abc") << QStringLiteral("abc") << kUtf8 << QByteArray("abc\r\n");
    // An empty text still gets its final break, the counterpart of decode() reading "\r\n" as
    // empty.
    QTest::newRow("empty") << QString() << kUtf8 << QByteArray("\r\n");
    QTest::newRow("UTF-8 has no mark") << QStringLiteral("\u00E9") << kUtf8 << QByteArray("\xC3\xA9\r\n");
    QTest::newRow("mark kept") << QStringLiteral("\u00E9") << kUtf8Bom << QByteArray("\xEF\xBB\xBF\xC3\xA9\r\n");
    QTest::newRow("1252 letters") << QStringLiteral("\u00E9\u20AC\u0178") << k1252 << QByteArray("\xE9\x80\x9F\r\n");
    // References are decimal: U+0416 is 4 * 256 + 22 = 1046.
    QTest::newRow("1252 Zhe as reference") << QStringLiteral("a\u0416b") << k1252 << QByteArray("a&#1046;b\r\n");
    // The emoji is two UTF-16 units in a QString. They are joined before the number is written,
    // 0x1F600 = 128512; a reference for each half would name surrogates, which are not characters.
    QTest::newRow("1252 emoji as one reference")
        << QStringLiteral("\U0001F600") << k1252 << QByteArray("&#128512;\r\n");
    QTest::newRow("1252 C1 control is the undefined byte")
        << QStringLiteral("\u0081") << k1252 << QByteArray("\x81\r\n");
    QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3) << k1252 << QByteArray("a\0b\r\n", 5);
    QTest::newRow("breaks written as held") << QStringLiteral("a\r\nb") << kUtf8 << QByteArray("a\r\nb\r\n");
    QTest::newRow("LF page: the editor's CR LF as LF") << QStringLiteral("a\r\nb") << kUtf8Lf << QByteArray("a\nb\n");
    QTest::newRow("LF page, empty") << QString() << kUtf8Lf << QByteArray("\n");
    QTest::newRow("LF page in Windows-1252")
        << QStringLiteral("\u00E9\r\n\u00E9") << k1252Lf << QByteArray("\xE9\n\xE9\n");
    QTest::newRow("UTF-16LE with mark") << QStringLiteral("a\r\n\u0416") << fmt("UTF-16LE", true)
                                        << QByteArray("\xFF\xFE"
                                                      "a\0\r\0\n\0\x16\x04\r\0\n\0",
                                                      14);
    QTest::newRow("UTF-16BE, LF") << QStringLiteral("a\r\nb") << fmt("UTF-16BE", false, LineBreaks::Lf)
                                  << QByteArray("\0a\0\n\0b\0\n", 8);
    // Each character takes four bytes, high byte first: mark, emoji, CR and LF make 16.
    QTest::newRow("UTF-32BE with mark") << QStringLiteral("\U0001F600") << fmt("UTF-32BE", true)
                                        << QByteArray("\0\0\xFE\xFF\0\x01\xF6\x00\0\0\0\r\0\0\0\n", 16);
    QTest::newRow("ISO-8859-5") << QStringLiteral("\u0416") << fmt("ISO-8859-5") << QByteArray("\xB6\r\n");
    QTest::newRow("an encoding nobody knows is written as UTF-8")
        << QStringLiteral("\u00E9") << fmt("no-such-encoding") << QByteArray("\xC3\xA9\r\n");
}

void TestPageFile::encode()
{
    QFETCH(QString, text);
    QFETCH(Format, format);
    QFETCH(QByteArray, bytes);
    QCOMPARE(PageFile::encode(text, format), bytes);
    // The QString and the UTF-8 way of saving must agree, but encodeUtf8Text() is for UTF-8
    // formats, so other rows skip it.
    if (PageFile::isUtf8(format))
        QCOMPARE(PageFile::encodeUtf8Text(text.toUtf8(), format), bytes);
}

// A character the page's encoding cannot hold is written so that it means the
// same where it stands, and never as a '?'.
void TestPageFile::unencodableCharacters_data()
{
    // The bytes column leaves out the final break that encode() adds; the test cuts it off before
    // comparing.
    QTest::addColumn<QString>("text");
    QTest::addColumn<Format>("format");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("mark-up") << QStringLiteral("<p>\u0416</p>") << k1252 << QByteArray("<p>&#1046;</p>");
    QTest::newRow("attribute value") << QStringLiteral("<a title=\"\u0416\">") << k1252
                                     << QByteArray("<a title=\"&#1046;\">");
    // A script's content is raw text in which references are not decoded: &#1046; would stay as
    // seven characters. A JavaScript escape means the letter itself.
    QTest::newRow("script") << QStringLiteral("<script>s = '\u0416';</script>") << k1252
                            << QByteArray("<script>s = '\\u0416';</script>");
    QTest::newRow("script, outside the BMP") << QStringLiteral("<script>s = '\U0001F600';</script>") << k1252
                                             << QByteArray("<script>s = '\\u{1F600}';</script>");
    // CSS reads up to six hex digits and swallows one space after them. The first space in the
    // output belongs to the escape, and the second is the text's own, before the 1.
    QTest::newRow("style") << QStringLiteral("<style>p:after { content: \"\u0416 1\" }</style>") << k1252
                           << QByteArray("<style>p:after { content: \"\\000416  1\" }</style>");
    // The same letter is written in two ways here: an attribute value is decoded as mark-up, while
    // the content after the tag is script.
    QTest::newRow("script start tag is mark-up") << QStringLiteral("<script title=\"\u0416\">\u0416</script>") << k1252
                                                 << QByteArray("<script title=\"&#1046;\">\\u0416</script>");
    QTest::newRow("quoted > in the start tag") << QStringLiteral("<script data-x='a>b'>\u0416</script>") << k1252
                                               << QByteArray("<script data-x='a>b'>\\u0416</script>");
    // The end tag is matched whatever its case and with a space before the ">", after which
    // references are used again.
    QTest::newRow("end tag: mark-up again")
        << QStringLiteral("<SCRIPT>\u0416</SCRIPT >\u0416") << k1252 << QByteArray("<SCRIPT>\\u0416</SCRIPT >&#1046;");
    // The way of writing follows the place in the text: script, then style, then plain mark-up,
    // with three spellings of one letter.
    QTest::newRow("style after script") << QStringLiteral("<script>\u0416</script><style>\u0416</style>\u0416") << k1252
                                        << QByteArray("<script>\\u0416</script><style>\\000416 </style>&#1046;");
    QTest::newRow("</p> does not end a script")
        << QStringLiteral("<script>'</p>\u0416'</script>") << k1252 << QByteArray("<script>'</p>\\u0416'</script>");
    // The whole tag name has to match, not just its beginning.
    QTest::newRow("<scripts> is no script")
        << QStringLiteral("<scripts>\u0416") << k1252 << QByteArray("<scripts>&#1046;");
    QTest::newRow("<script> in a comment")
        << QStringLiteral("<!-- <script> -->\u0416") << k1252 << QByteArray("<!-- <script> -->&#1046;");
    // With no end tag the script runs to the end of the text, so the letter is still escaped for
    // script.
    QTest::newRow("script without its end")
        << QStringLiteral("<script>\u0416") << k1252 << QByteArray("<script>\\u0416");
    // Each character is judged by itself: U+3042 fits Shift_JIS and keeps its two bytes, while
    // U+00E9 does not and becomes 0xE9 = 233.
    QTest::newRow("Shift_JIS page") << QStringLiteral("<p>\u3042\u00E9</p>") << fmt("Shift_JIS")
                                    << QByteArray("<p>\x82\xA0&#233;</p>");
    QTest::newRow("ISO-8859-5 script") << QStringLiteral("<script>'\u0416\u00E9'</script>") << fmt("ISO-8859-5")
                                       << QByteArray("<script>'\xB6\\u00E9'</script>");
    // ICU writes U+F86F as the bytes of U+2116, which read back as U+2116.
    QTest::newRow("a one-way mapping is no fit")
        << QStringLiteral("\uF86F") << fmt("Shift_JIS") << QByteArray("&#63599;");
    QTest::newRow("UTF-16 holds everything") << QStringLiteral("<script>\u0416</script>") << fmt("UTF-16BE")
                                             << inEncoding(QStringLiteral("<script>\u0416</script>"), "UTF-16BE");
}

void TestPageFile::unencodableCharacters()
{
    QFETCH(QString, text);
    QFETCH(Format, format);
    QFETCH(QByteArray, bytes);
    const QByteArray saved = PageFile::encode(text, format);
    // Saving an empty text gives just the ending, so its size is what to cut: 2 bytes in
    // Windows-1252, 4 in UTF-16BE. A format with a mark would add the mark to that size and cut
    // too much, so rows here need formats without one.
    QCOMPARE(saved.chopped(PageFile::encode(QString(), format).size()), bytes);
    // Converters commonly put a "?" for what they cannot write. For this check to mean anything,
    // no row may hold a "?" of its own.
    QVERIFY(!saved.contains('?'));
}

// Saving, opening and saving again gives the same bytes, whatever the page holds.
void TestPageFile::roundTrip_data()
{
    QTest::addColumn<QByteArray>("file");

    // The files here all end in a break, since one without would gain it on the first save and not
    // match.
    QTest::newRow("empty") << QByteArray("\r\n");
    QTest::newRow("abc") << QByteArray("abc\r\n");
    QTest::newRow("text ending in CR LF") << QByteArray("abc\r\n\r\n");
    QTest::newRow("non-ASCII UTF-8") << QByteArray("\xC3\xA9\xE2\x82\xAC\xD0\x96\r\n");
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF<p>\xC3\xA9</p>\r\n");
    // 0x7F is followed directly by 0x80, a continuation byte with no lead byte, so the file cannot
    // pass as UTF-8 and is read as Windows-1252.
    QTest::newRow("all Windows-1252 bytes") << allBytesButLineBreaks() + "\r\n";
    QTest::newRow("1252 high bytes") << allHighBytes() + "\r\n";
}

void TestPageFile::roundTrip()
{
    QFETCH(QByteArray, file);
    const PageFile::Decoded first = PageFile::decode(file);
    const QByteArray saved = PageFile::encode(first.text, first.format);
    QCOMPARE(saved, file);
    // The second opening guards against drift: text that decoded differently after a save would
    // change the page a little more each time.
    const PageFile::Decoded second = PageFile::decode(saved);
    QCOMPARE(second.text, first.text);
    QCOMPARE(PageFile::encode(second.text, second.format), saved);
}

void TestPageFile::windows1252KeepsEveryByte()
{
    // The bytes start with 0x80, which cannot begin a UTF-8 character, so Windows-1252 is chosen.
    // One character per byte means that index i belongs to byte 0x80 + i.
    const QString text = PageFile::decode(allHighBytes()).text;
    QCOMPARE(text.size(), 128);
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
    QCOMPARE(text.at(0), QChar(0x20AC));    // 0x80
    QCOMPARE(text.at(0x01), QChar(0x0081)); // unassigned bytes stay as their C1 control
    QCOMPARE(text.at(0x69), QChar(0x00E9)); // 0xE9
}

// ISO-8859-16, read by the page file's own table: every byte comes back, and
// a letter it lacks is written as a reference.
void TestPageFile::iso885916KeepsEveryByte()
{
    const QByteArray file = "<meta charset=\"iso-8859-16\">" + allBytesButLineBreaks() + "\r\n";
    PageFile::Decoded page = PageFile::decode(file);
    QCOMPARE(page.format, fmt("ISO-8859-16"));
    // 254 different bytes must give 254 different characters; two bytes sharing one would lower
    // the count. The declaration adds none, being ASCII already in the set, and the final CR LF
    // has been dropped.
    QCOMPARE(QSet<QChar>(page.text.cbegin(), page.text.cend()).size(), 254);
    QCOMPARE(PageFile::encode(page.text, page.format), file);
    page.text += QStringLiteral(" \u00E5\u0416");
    QVERIFY(PageFile::encode(page.text, page.format).endsWith(" &#229;&#1046;\r\n"));
}

// A page read as Windows-1252 gets a letter the code page cannot hold: it is
// written as a reference and comes back as that reference, never as '?'.
void TestPageFile::windows1252ForeignCharacterIsReference()
{
    PageFile::Decoded page = PageFile::decode("caf\xE9\r\n");
    QCOMPARE(page.format, k1252);
    page.text += QStringLiteral(" \u0416");
    const QByteArray saved = PageFile::encode(page.text, page.format);
    QCOMPARE(saved, QByteArray("caf\xE9 &#1046;\r\n"));
    // 0x1A is the substitute character some converters write for what they cannot map, so it would
    // be the same loss as a "?".
    QVERIFY(!saved.contains('?') && !saved.contains('\x1A'));
    const PageFile::Decoded reopened = PageFile::decode(saved);
    // The reference comes back as the characters typed in the source, not as the letter, since
    // decode() does not interpret mark-up.
    QCOMPARE(reopened.text, QStringLiteral("caf\u00E9 &#1046;"));
    QCOMPARE(reopened.format, k1252);
}

// A charset declared after the first 1024 bytes counts while the page is not
// UTF-8 and the declaration is still in the head, as a browser reads the
// page again when it meets one there; as always only when writing the text
// back gives the bytes read.
void TestPageFile::lateDeclaration_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Format>("format");

    const QString czech = QStringLiteral("<p>\u017Dlu\u0165ou\u010Dk\u00FD k\u016F\u0148</p>");
    // A page written in ISO-8859-2 whose head holds the meta after filler.
    const auto page = [&](const QByteArray &filler, const QString &meta, const char *encoding = "ISO-8859-2") {
        // The returned pair is the file's bytes, with a final CR LF, and the text expected from
        // them, without it.
        const QString text = QStringLiteral("<html><head>") + QString::fromLatin1(filler) + meta +
                             QStringLiteral("</head>\r\n<body>") + czech + QStringLiteral("</body></html>");
        return std::pair{inEncoding(text + QStringLiteral("\r\n"), encoding), text};
    };
    const QString meta = QStringLiteral("<meta charset=\"iso-8859-2\">");
    const auto add = [&](const char *name, const std::pair<QByteArray, QString> &made, const Format &format) {
        // Where the late declaration must be ignored, the text is the same bytes read as
        // Windows-1252. Latin-1 gives that result, since the two differ just in 0x80-0x9F: the
        // Czech letter stored as AE then shows as U+00AE.
        const QString text =
            format == k1252 ? QString::fromLatin1(made.first.chopped(2)) : made.second; // no 0x80-0x9F here
        QTest::newRow(name) << made.first << text << format;
    };
    const Format latin2 = fmt("ISO-8859-2");
    // "<html><head>" is 12 bytes and the comment 4 + 900 + 3, so the meta starts at 919 and its 27
    // bytes end before 1024. With 990 dashes it starts at 1009 and straddles the limit; with 1020
    // it starts at 1039, past it.
    add("in the first 1024 bytes", page("<!--" + QByteArray(900, '-') + "-->", meta), latin2);
    add("across byte 1024", page("<!--" + QByteArray(990, '-') + "-->", meta), latin2);
    add("just after", page("<!--" + QByteArray(1020, '-') + "-->", meta), latin2);
    // 400 lines of 47 bytes, 18800 in all, put the declaration far behind the first 1024 bytes.
    const QByteArray licence =
        "<!--\r\n" + QByteArray("Permission is hereby granted, free of charge.\r\n").repeated(400) + "-->\r\n";
    add("far after a licence", page(licence, meta), latin2);
    // Title, link and script belong in a head, so they do not end the search. The rows below with
    // body or text before the meta do end it.
    add("after the title and links",
        page(licence + "<title>Page</title><link rel=stylesheet href=a.css><script src=a.js></script>", meta), latin2);
    // "l2" is another label for ISO-8859-2, so the Format still carries the full name.
    add("http-equiv", page(licence, QStringLiteral("<META HTTP-EQUIV=Content-Type CONTENT='text/html; charset=l2'>")),
        latin2);
    // An unknown label does not stop the search; the next declaration is still looked at.
    add("unknown label, then a known one", page(licence, QStringLiteral("<meta charset=bogus>") + meta), latin2);
    add("windows-1250", page(licence, QStringLiteral("<meta charset=cp1250>"), "windows-1250"), fmt("windows-1250"));
    add("after body", page(licence + "</head><body>", meta), k1252);
    add("after text", page(licence + "Title ", meta), k1252);
    // The filler opens the comment and the text after the meta closes it, so the declaration is
    // inside. The next row hides it in a script's string in the same way.
    add("inside a comment", page(licence + "<!-- ", meta + QStringLiteral(" -->")), k1252);
    add("inside a script", page(licence + "<script>document.write('", meta + QStringLiteral("')</script>")), k1252);
    // A UTF-8 page is read as UTF-8 whatever it says late.
    const QString utf8Page = QString::fromLatin1(licence) + meta + czech;
    QTest::newRow("UTF-8 page") << inEncoding(utf8Page + QStringLiteral("\r\n"), "UTF-8") << utf8Page << kUtf8;
    // Shift_JIS declared, but a lead byte without its second byte.
    const QByteArray broken = licence + "<meta charset=shift_jis><p>\x82\xA0\x82</p>\r\n";
    // 82 A0 is a whole character, but the second 82 is followed by "<", which cannot complete one.
    // Read as Windows-1252, both 82 bytes are U+201A, so Latin-1's U+0082 is replaced to get the
    // expected text.
    QTest::newRow("bytes the declared charset does not write back")
        << broken << QString::fromLatin1(broken.chopped(2)).replace(QChar(0x82), QChar(0x201A)) << k1252;
}

void TestPageFile::lateDeclaration()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(Format, format);
    const PageFile::Decoded decoded = PageFile::decode(bytes);
    QCOMPARE(decoded.format, format);
    QCOMPARE(decoded.text, text);
    // Holds for the ignored declarations too: a page shown with the wrong letters must still be
    // saved with its own bytes.
    QCOMPARE(PageFile::encode(decoded.text, decoded.format), bytes);
}

// The fast path for UTF-8 pages gives exactly what the general path gives, or
// steps aside and leaves the bytes as they were.
void TestPageFile::editorBytesAgreeWithDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Whether asEditorBytes() has to take the page. False means that it must return nothing, not
    // that the page cannot be opened.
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
    QTest::newRow("LF only") << QByteArray("a\nb\n") << true;
    QTest::newRow("LF with a mark") << QByteArray("\xEF\xBB\xBF\xC3\xA9\n\n") << true;
    QTest::newRow("declared UTF-8") << QByteArray("<meta charset=utf-8>\r\n") << true;
    // One break style in the Format cannot describe both, so the general path has to even them
    // out. A lone CR, in the next row, has no style of its own either.
    QTest::newRow("mixed breaks") << QByteArray("a\nb\r\n") << false;
    QTest::newRow("CR only") << QByteArray("a\rb") << false;
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9\r\n") << false;
    // Pure ASCII is valid UTF-8, but the page has to be saved as KOI8-R once other letters are
    // typed. Taking it for UTF-8 would contradict its declaration.
    QTest::newRow("declared KOI8-R, ASCII so far") << QByteArray("<meta charset=koi8-r>\r\n") << false;
    // NUL is a legal UTF-8 byte, so a validity check would let this through although it is
    // UTF-16LE mark-up.
    QTest::newRow("UTF-16 that is also valid UTF-8") << QByteArray("<\0p\0>\0\r\0\n\0", 10) << false;
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    // F4 90 80 80 would be U+110000, one past the last code point.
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
        // A refused file is meant to go on to decode(), so a refusal that had already changed the
        // bytes would spoil the page.
        QCOMPARE(input, bytes);
        return;
    }
    QCOMPARE(quick->utf8, general.text.toUtf8());
    QCOMPARE(quick->format, general.format);
    // Compares what each path would save, not the original file: a page without a final break
    // gains one, and both must add it alike.
    QCOMPARE(PageFile::encodeUtf8Text(quick->utf8, quick->format), PageFile::encode(general.text, general.format));
}

// Read in pieces of any size, a file comes to the same judgement and the same
// editor bytes as read whole: characters, CR LF pairs, the mark and the final
// break cut anywhere.
void TestPageFile::editorBytesInPieces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fast);
    QByteArray input = bytes;
    const std::optional<PageFile::EditorBytes> whole = PageFile::asEditorBytes(input);
    for (const qsizetype piece : {1, 2, 3, 5}) {
        // The stream goes over the file twice: check() on all the pieces, then format() for the
        // verdict, then convert() on the same pieces and finish() last. A new stream is used for
        // each piece size, so nothing is carried over.
        EditorBytesStream stream;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            stream.check(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        QCOMPARE(stream.format().has_value(), fast);
        // A page the stream has refused has no format to compare and nothing to convert; whole is
        // empty here too.
        if (!fast)
            continue;
        QCOMPARE(*stream.format(), whole->format);
        QByteArray converted;
        for (qsizetype at = 0; at < bytes.size(); at += piece)
            converted += stream.convert(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)));
        // Whether a break is the final one is not known until no bytes follow, so the output is
        // complete just after finish().
        converted += stream.finish();
        QCOMPARE(converted, whole->utf8);
    }
}

void TestPageFile::utf8CheckAgreesWithTheDecoder()
{
    // Random bytes biased towards the lead and continuation bytes where the
    // rules are, judged by both.
    QRandomGenerator random(20261220);
    // Edges of the UTF-8 rules: 80 and BF bound the continuation bytes, C2 and DF the two-byte
    // leads, E0, ED, F0 and F4 narrow the byte after them, and C0 and F5 are not allowed at all.
    const std::array<char, 12> interesting{'\x80', '\xBF', '\xC0', '\xC2', '\xDF', '\xE0',
                                           '\xED', '\xEF', '\xF0', '\xF4', '\xF5', 'a'};
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        // Lengths run from 0 to 11, so the empty input and characters cut off at the end both come
        // up.
        const int length = random.bounded(12);
        for (int i = 0; i < length; ++i)
            bytes +=
                random.bounded(2) ? interesting[random.bounded(int(interesting.size()))] : char(random.bounded(256));
        // Stateless makes an unfinished character at the end count as an error. By default the
        // decoder would keep it for a next call and report none.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = decoder.decode(bytes); // the conversion runs here
        QVERIFY2(PageFile::isValidUtf8(bytes) == !decoder.hasError(), bytes.toHex(' ').constData());
        // Cut into pieces anywhere, the same judgement.
        EditorBytesStream stream;
        // The bound is one more than the size, so the cut can fall before the first byte or after
        // the last, and either piece can be empty.
        const int cut = random.bounded(int(bytes.size()) + 1);
        stream.check(QByteArrayView(bytes).first(cut));
        stream.check(QByteArrayView(bytes).sliced(cut));
        QByteArray copy = bytes;
        // The stream is compared with asEditorBytes(), not with isValidUtf8(), because valid UTF-8
        // can still be refused, for a lone CR for example.
        QVERIFY2(stream.format().has_value() == PageFile::asEditorBytes(copy).has_value(),
                 bytes.toHex(' ').constData());
    }
}

// These tests need no windows, so the main function creates a QCoreApplication and runs without a
// display.
QTEST_GUILESS_MAIN(TestPageFile)
#include "tst_pagefile.moc"
