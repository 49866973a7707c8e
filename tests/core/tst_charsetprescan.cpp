/*
 * Runs page bytes through the two scans for a declared encoding, the short one at the start of a
 * page and the one that reads on through the head, and checks the table of labels. For the scans a
 * _data slot fills rows of bytes and expected encoding, and the slot it is named after runs once
 * per row. Two tests walk the label table itself, so a label added there needs no new row. The
 * last of these follows each encoding on into the page file, which decodes a small page and must
 * encode it back to the same bytes.
 */
#include "core/page/charsetprescan.h"
#include "core/page/encodinglabels.h"
#include "core/page/pagefile.h"

#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <QTest>

// Which encoding a page declares, as a browser finds it, and every label a
// page may give.
class TestCharsetPrescan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prescan_data();
    void prescan();
    void inHead_data();
    void inHead();
    void everyLabelNamesItsEncoding();
    void labelsAsBrowsersKnowThem_data();
    void labelsAsBrowsersKnowThem();
    void everyEncodingReadsAPage();
};

void TestCharsetPrescan::prescan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Rows expect the encoding's own spelling, not the label's: charset = koi8-r must come back as
    // KOI8-R. A null byte array stands for a page that declares nothing usable.
    QTest::addColumn<QByteArray>("encoding");

    QTest::newRow("none") << QByteArray("<html><p>hi</p>") << QByteArray();
    QTest::newRow("charset") << QByteArray("<meta charset=\"ISO-8859-5\">") << QByteArray("ISO-8859-5");
    QTest::newRow("unquoted, spaces") << QByteArray("<meta  charset = koi8-r >") << QByteArray("KOI8-R");
    QTest::newRow("single quotes, slash") << QByteArray("<meta/charset='latin2'/>") << QByteArray("ISO-8859-2");
    QTest::newRow("label with spaces and capitals")
        << QByteArray("<meta charset=\" CsISOLatin2\t\">") << QByteArray("ISO-8859-2");
    QTest::newRow("http-equiv") << QByteArray("<meta http-equiv=content-type content='text/html; charset=\"big5\"'>")
                                << QByteArray("Big5");
    QTest::newRow("content after http-equiv, other order")
        << QByteArray("<meta content=\"text/html;charset=gbk\" http-equiv=\"Content-Type\">") << QByteArray("GBK");
    QTest::newRow("content without the pragma")
        << QByteArray("<meta content=\"text/html; charset=koi8-r\">") << QByteArray();
    QTest::newRow("the first meta that names one")
        << QByteArray("<meta name=x><meta charset=koi8-r><meta charset=big5>") << QByteArray("KOI8-R");
    QTest::newRow("first of two charset attributes")
        << QByteArray("<meta charset=koi8-r charset=big5>") << QByteArray("KOI8-R");
    QTest::newRow("in a comment") << QByteArray("<!-- <meta charset=koi8-r> --><meta charset=big5>")
                                  << QByteArray("Big5");
    // The dashes that open the comment also close it when the bracket follows at once. A scan that
    // looked for a second pair of dashes would swallow the meta and find nothing.
    QTest::newRow("comment closed by its own dashes")
        << QByteArray("<!--><meta charset=koi8-r>") << QByteArray("KOI8-R");
    QTest::newRow("in another tag's attribute")
        << QByteArray("<div title=\"<meta charset=koi8-r>\"><meta charset=big5>") << QByteArray("Big5");
    QTest::newRow("metadata is no meta") << QByteArray("<metadata charset=koi8-r>") << QByteArray();
    QTest::newRow("processing instruction")
        << QByteArray("<?xml encoding=\"koi8-r\"?><meta charset=big5>") << QByteArray("Big5");
    // 1010 spaces and the 14 bytes up to the equals sign fill the 1024 bytes exactly, so the scan
    // ends just before the label and must not use a tag it cannot finish.
    QTest::newRow("cut off at 1024 bytes") << QByteArray(1010, ' ') + "<meta charset=koi8-r>" << QByteArray();
    // A label browsers do not know: the meta is passed over, the scan goes on.
    QTest::newRow("unknown label, then a known one")
        << QByteArray("<meta charset=\"bogus\"><meta charset=\"iso8859-2\">") << QByteArray("ISO-8859-2");
    QTest::newRow("unknown pragma label, then a known one")
        << QByteArray("<meta http-equiv=content-type content=\"text/html; charset=bogus\"><meta charset=l2>")
        << QByteArray("ISO-8859-2");
    QTest::newRow("only unknown labels") << QByteArray("<meta charset=bogus><meta charset=utf-32>") << QByteArray();
    QTest::newRow("an unknown charset attribute outweighs the pragma")
        << QByteArray("<meta http-equiv=content-type charset=bogus content=\"text/html; charset=koi8-r\">"
                      "<meta charset=big5>")
        << QByteArray("Big5");
    QTest::newRow("the charset attribute outweighs an earlier pragma")
        << QByteArray("<meta http-equiv=content-type content=\"text/html; charset=koi8-r\" charset=big5>")
        << QByteArray("Big5");
    QTest::newRow("EBCDIC is no label") << QByteArray("<meta charset=ibm037><meta charset=koi8-r>")
                                        << QByteArray("KOI8-R");
    // The meta was found by reading single bytes as ASCII, which in real UTF-16 would have zeros
    // between the letters. The declaration cannot be true, and UTF-8 is taken for it.
    QTest::newRow("UTF-16 in an ASCII page means UTF-8") << QByteArray("<meta charset=utf-16>") << QByteArray("UTF-8");
    QTest::newRow("UTF-16BE likewise") << QByteArray("<meta charset=unicodefffe>") << QByteArray("UTF-8");
    QTest::newRow("x-user-defined as windows-1252")
        << QByteArray("<meta charset=x-user-defined>") << QByteArray("windows-1252");
    QTest::newRow("Latin-1 as windows-1252") << QByteArray("<meta charset=iso-8859-1>") << QByteArray("windows-1252");
    // An XML declaration at the start counts when no meta does.
    QTest::newRow("XML declaration") << QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-2\"?>\n<html>")
                                     << QByteArray("ISO-8859-2");
    QTest::newRow("XML declaration, spaces, single quotes")
        << QByteArray("<?xml version='1.0' encoding =\t'Windows-1250' ?>") << QByteArray("windows-1250");
    QTest::newRow("a meta outweighs the XML declaration")
        << QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-2\"?><meta charset=koi8-r>") << QByteArray("KOI8-R");
    QTest::newRow("XML declaration with an unknown label")
        << QByteArray("<?xml version=\"1.0\" encoding=\"bogus\"?>") << QByteArray();
    QTest::newRow("XML declaration, UTF-16 label")
        << QByteArray("<?xml version=\"1.0\" encoding=\"utf-16\"?>") << QByteArray("UTF-8");
    QTest::newRow("XML declaration not at the start")
        << QByteArray(" <?xml version=\"1.0\" encoding=\"iso-8859-2\"?>") << QByteArray();
    QTest::newRow("encoding after the declaration")
        << QByteArray("<?xml version=\"1.0\"?><p encoding=\"iso-8859-2\">") << QByteArray();
    // Spaces are trimmed from a meta's label but not here: latin2 with a space before it is no
    // label in an XML declaration.
    QTest::newRow("space in the XML label") << QByteArray("<?xml encoding=\" latin2\"?>") << QByteArray();
    // The length is given because the zeros would otherwise end the string after its first byte.
    // Ten bytes are five characters of two bytes each, and the place of the zeros tells the byte
    // order.
    QTest::newRow("XML declaration in UTF-16LE") << QByteArray("<\0?\0x\0m\0l\0", 10) << QByteArray("UTF-16LE");
    QTest::newRow("XML declaration in UTF-16BE") << QByteArray("\0<\0?\0x\0m\0l", 10) << QByteArray("UTF-16BE");
    // Unlike an unknown label, replacement ends the scan, so the koi8-r after it is not reached.
    QTest::newRow("replacement is an encoding")
        << QByteArray("<meta charset=iso-2022-kr><meta charset=koi8-r>") << QByteArray("replacement");
}

void TestCharsetPrescan::prescan()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoding);
    QCOMPARE(CharsetPrescan::prescan(bytes), encoding);
}

void TestCharsetPrescan::inHead_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("encoding");

    // The comment takes 4010 bytes, well past the 1024 at which the short scan gives up, so these
    // rows pass only if the scan reads further.
    const QByteArray licence = "<!--\n" + QByteArray(4000, '=') + "\n-->\n";
    QTest::newRow("after a long comment") << licence + "<meta charset=iso-8859-2>" << QByteArray("ISO-8859-2");
    // The title holds a byte that is no valid UTF-8 and a tag that would start the body anywhere
    // else. Both are plain title text here, and the scan must come through them still in the head.
    QTest::newRow("in a full head")
        << "<!DOCTYPE html>\n<html lang=cs>\n<head>\n" + licence +
               "<title>\xA9 <b></title>\n<link rel=stylesheet href=a.css>\n<style>p{}</style>\n"
               "<script src=a.js></script>\n<base href=x>\n<meta name=viewport content=x>\n"
               "<meta http-equiv=Content-Type content=\"text/html; charset=windows-1250\">"
        << QByteArray("windows-1250");
    QTest::newRow("unknown label passed over")
        << licence + "<meta charset=bogus><meta charset=koi8-r>" << QByteArray("KOI8-R");
    QTest::newRow("unknown charset, the pragma counts")
        << licence + "<meta charset=bogus http-equiv=content-type content='text/html; charset=koi8-r'>"
        << QByteArray("KOI8-R");
    QTest::newRow("pragma without http-equiv")
        << licence + "<meta content='text/html; charset=koi8-r'>" << QByteArray();
    QTest::newRow("ignored end tag") << licence + "</p><meta charset=koi8-r>" << QByteArray("KOI8-R");
    QTest::newRow("UTF-16 means UTF-8") << licence + "<meta charset=utf-16le>" << QByteArray("UTF-8");
    QTest::newRow("between </head> and <body>")
        << licence + "</head>\n<meta charset=koi8-r><body>" << QByteArray("KOI8-R");
    QTest::newRow("after body") << licence + "</head><body><meta charset=koi8-r>" << QByteArray();
    QTest::newRow("after </body>") << licence + "</body><meta charset=koi8-r>" << QByteArray();
    QTest::newRow("after text past </head>") << licence + "</head>x<meta charset=koi8-r>" << QByteArray();
    QTest::newRow("after an implied body") << licence + "<div><meta charset=koi8-r>" << QByteArray();
    QTest::newRow("after text") << licence + "Hello <meta charset=koi8-r>" << QByteArray();
    // A bracket with a space after it opens no tag. It is text, and text starts the body.
    QTest::newRow("after a lone <") << licence + "< <meta charset=koi8-r>" << QByteArray();
    QTest::newRow("in a comment") << licence + "<!-- <meta charset=koi8-r> -->" << QByteArray();
    QTest::newRow("in a comment, then one")
        << licence + "<!-- <meta charset=koi8-r> --><meta charset=big5>" << QByteArray("Big5");
    QTest::newRow("in a script") << licence + "<script>document.write('<meta charset=koi8-r>')</script>"
                                 << QByteArray();
    // Only the full name script ends the script. Taking scripts for its end would bring the meta
    // inside the string into view.
    QTest::newRow("in a script, a look-alike end")
        << licence + "<script>'</scripts><meta charset=koi8-r>'</script>" << QByteArray();
    QTest::newRow("after a script") << licence + "<SCRIPT>'<p>'</Script ><meta charset=koi8-r>" << QByteArray("KOI8-R");
    QTest::newRow("in a title") << licence + "<title><meta charset=koi8-r></title>" << QByteArray();
    // An unclosed comment runs to the end of the bytes, so the scan must stop there instead of
    // going back to look inside.
    QTest::newRow("in an unclosed comment") << licence + "<!-- <meta charset=koi8-r>" << QByteArray();
}

void TestCharsetPrescan::inHead()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, encoding);
    QCOMPARE(CharsetPrescan::inHead(bytes), encoding);
}

// Each label once, lower case, found in any case and with spaces around it,
// naming one of the encodings browsers know.
void TestCharsetPrescan::everyLabelNamesItsEncoding()
{
    const QSet<QByteArray> encodings = {
        "UTF-8",        "IBM866",       "ISO-8859-2",   "ISO-8859-3",     "ISO-8859-4",     "ISO-8859-5",
        "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-8-I",   "ISO-8859-10",    "ISO-8859-13",
        "ISO-8859-14",  "ISO-8859-15",  "ISO-8859-16",  "KOI8-R",         "KOI8-U",         "macintosh",
        "windows-874",  "windows-1250", "windows-1251", "windows-1252",   "windows-1253",   "windows-1254",
        "windows-1255", "windows-1256", "windows-1257", "windows-1258",   "x-mac-cyrillic", "GBK",
        "gb18030",      "Big5",         "EUC-JP",       "ISO-2022-JP",    "Shift_JIS",      "EUC-KR",
        "replacement",  "UTF-16BE",     "UTF-16LE",     "x-user-defined",
    };
    QSet<QByteArray> labels;
    QSet<QByteArray> named;
    for (const EncodingLabels::Label &entry : EncodingLabels::all()) {
        const QByteArray label(entry.label);
        QVERIFY2(!labels.contains(label), entry.label);
        labels.insert(label);
        QCOMPARE(label.toLower(), label);
        QVERIFY2(encodings.contains(entry.encoding), entry.encoding);
        named.insert(entry.encoding);
        QCOMPARE(EncodingLabels::encodingOf(label), QByteArray(entry.encoding));
        QCOMPARE(EncodingLabels::encodingOf(label.toUpper()), QByteArray(entry.encoding));
        // HTML counts tab, line feed, form feed, carriage return and space as white space around a
        // label, and this adds each of them.
        QCOMPARE(EncodingLabels::encodingOf(" \t" + label + "\r\n\f"), QByteArray(entry.encoding));
        // As a page declares it.
        QCOMPARE(CharsetPrescan::prescan("<meta charset=\"" + label + "\">").isEmpty(), false);
    }
    // The loop has shown that no label names an encoding outside the list; equality also shows the
    // reverse, that none of the 40 is left without a label.
    QCOMPARE(named, encodings);
}

// Rows checked against the table browsers use, the ones most often met and
// those where the label says something else than its encoding.
void TestCharsetPrescan::labelsAsBrowsersKnowThem_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<QByteArray>("encoding");

    const std::pair<const char *, const char *> rows[] = {
        {"iso8859-2", "ISO-8859-2"},
        {"latin2", "ISO-8859-2"},
        {"l2", "ISO-8859-2"},
        {"csisolatin2", "ISO-8859-2"},
        {"x-sjis", "Shift_JIS"},
        {"ms932", "Shift_JIS"},
        {"windows-31j", "Shift_JIS"},
        {"latin1", "windows-1252"},
        {"iso-8859-1", "windows-1252"},
        {"ascii", "windows-1252"},
        {"us-ascii", "windows-1252"},
        {"iso-8859-9", "windows-1254"},
        {"latin5", "windows-1254"},
        {"tis-620", "windows-874"},
        {"iso-8859-11", "windows-874"},
        {"gb2312", "GBK"},
        {"chinese", "GBK"},
        {"gb18030", "gb18030"},
        {"big5-hkscs", "Big5"},
        {"ks_c_5601-1987", "EUC-KR"},
        {"windows-949", "EUC-KR"},
        {"koi8-ru", "KOI8-U"},
        {"koi", "KOI8-R"},
        {"logical", "ISO-8859-8-I"},
        {"visual", "ISO-8859-8"},
        {"x-mac-ukrainian", "x-mac-cyrillic"},
        {"mac", "macintosh"},
        {"utf-16", "UTF-16LE"},
        {"unicode", "UTF-16LE"},
        {"ucs-2", "UTF-16LE"},
        {"unicodefffe", "UTF-16BE"},
        {"hz-gb-2312", "replacement"},
        {"iso-2022-kr", "replacement"},
        {"unicode-1-1-utf-8", "UTF-8"},
        {"utf8", "UTF-8"},
        {"866", "IBM866"},
        {"ansi_x3.4-1968", "windows-1252"},
        {"sun_eu_greek", "ISO-8859-7"},
        {"asmo-708", "ISO-8859-6"},
        // Not labels browsers know, though converters do.
        {"utf-32", ""},
        {"utf-7", ""},
        {"ibm037", ""},
        {"latin-2", ""},
        {"iso-8859-2x", ""},
        {"windows-1252 ", "windows-1252"},
        {"", ""},
        {"   ", ""},
    };
    // The quotes in the row's name make the spaces visible that tell one label from another, as in
    // the windows-1252 row with a space at its end.
    for (const auto &[label, encoding] : rows)
        QTest::addRow("\"%s\"", label) << QByteArray(label) << QByteArray(encoding);
}

void TestCharsetPrescan::labelsAsBrowsersKnowThem()
{
    QFETCH(QByteArray, label);
    QFETCH(QByteArray, encoding);
    QCOMPARE(EncodingLabels::encodingOf(label), encoding);
}

// What a page that declares each encoding is read with: a converter Qt and
// ICU have, which reads ASCII as ASCII, or for ISO-8859-16, which ICU lacks,
// the page file's own table. The two that stand for no text have none: a
// page declaring replacement is read as if it declared nothing, one
// declaring x-user-defined as windows-1252, as the prescan takes it.
void TestCharsetPrescan::everyEncodingReadsAPage()
{
    // Tab and line ends come first so that sliced(3) can leave them out of the page below, while
    // the converters are still tried on them. With the 95 characters from space to tilde that
    // makes 98 bytes.
    QByteArray ascii("\t\n\r");
    for (char c = 0x20; c < 0x7F; ++c)
        ascii += c;
    QSet<QByteArray> seen;
    for (const EncodingLabels::Label &entry : EncodingLabels::all()) {
        const QByteArray encoding(entry.encoding);
        if (seen.contains(encoding))
            continue;
        seen.insert(encoding);
        const QByteArray converter = EncodingLabels::converterName(encoding);
        // The page declares the encoding by its own name, not by the label of the entry, and
        // everything after the meta is ASCII, so its bytes are the same whichever ASCII-compatible
        // encoding is taken.
        const QByteArray page = "<meta charset=\"" + encoding + "\">\r\n<p>" + ascii.sliced(3) + "</p>\r\n";
        const PageFile::Decoded decoded = PageFile::decode(page);
        QCOMPARE(PageFile::encode(decoded.text, decoded.format), page);
        if (encoding == "replacement" || encoding == "x-user-defined") {
            QVERIFY(converter.isEmpty());
            // The prescan takes x-user-defined as windows-1252.
            QCOMPARE(decoded.format.encoding, QByteArray(encoding == "replacement" ? "UTF-8" : "windows-1252"));
            continue;
        }
        const bool utf16 = encoding.startsWith("UTF-16");
        // The format keeps the converter's name, not the name in the label table. For UTF-16 it is
        // UTF-8, since the prescan has already replaced it.
        QCOMPARE(decoded.format.encoding, utf16 ? QByteArray("UTF-8") : converter);
        if (encoding == "ISO-8859-16")
            continue;
        QStringDecoder decoder(converter.constData(), QStringDecoder::Flag::Stateless);
        QStringEncoder encoder(converter.constData(), QStringEncoder::Flag::Stateless);
        // Checked ahead of the UTF-16 case: those converters must exist too, though the ASCII
        // comparison below, one byte to a character, could not hold for them.
        QVERIFY2(decoder.isValid() && encoder.isValid(), converter.constData());
        if (utf16)
            continue; // never the page's: the prescan takes them as UTF-8
        // Latin-1 gives every byte below 0x80 the code point of the same value, which makes it the
        // yardstick. A converter that read 0x5C as a yen sign, as some for Shift_JIS do, would
        // fail here.
        QCOMPARE(decoder.decode(ascii), QString::fromLatin1(ascii));
        QVERIFY(!decoder.hasError());
        QCOMPARE(QByteArray(encoder.encode(QString::fromLatin1(ascii))), ascii);
    }
}

QTEST_GUILESS_MAIN(TestCharsetPrescan)
#include "tst_charsetprescan.moc"
