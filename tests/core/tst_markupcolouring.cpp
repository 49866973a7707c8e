// The editor's colouring of mark-up, line by line: which style each kind of
// mark-up gets, what a line break inside a tag, a comment, a script or a
// style sheet carries over, and that starting at any line gives what reading
// through gives.
#include "core/writing/markupcolouring.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

namespace MC = MarkupColouring;

// QTest passes the cells of a data table by metatype, so the Style column that styles_data() fills
// and QFETCH reads back needs this. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(MarkupColouring::Style)

namespace {

// The styles of `text` coloured one line at a time (each line with its
// break), the state carried from line to line as the editor carries it.
QByteArray stylesByLine(const QByteArray &text)
{
    // One output byte per input byte. The fill of 0xff reads as 255 through quint8, so a byte the
    // colouring leaves unwritten shows up in the checks against StyleCount instead of passing as
    // some real style.
    QByteArray styles(text.size(), char(0xff));
    // Splitting into lines is left to styleLines(), which takes the whole text at once and fills a
    // buffer that must be as long as the text.
    MC::styleLines(text, MC::kStartOfPage, styles.data());
    return styles;
}

// The reference reading for linesColourAsTheWhole(): the text with all its breaks goes to
// styleLine() in a single call, so no state has to be packed and unpacked between lines.
QByteArray stylesWhole(const QByteArray &text)
{
    // The same fill as in stylesByLine(). A byte skipped by only one of the two readings then
    // makes the comparison fail.
    QByteArray styles(text.size(), char(0xff));
    MC::styleLine(text, MC::kStartOfPage, styles.data());
    return styles;
}

// Joins `pieces` fragments drawn at random. Neighbours can combine into mark-up that neither holds
// alone: "--" followed by ">" closes a comment, and "<" followed by "a" opens a tag. The caller
// owns the generator, so its seed settles the whole sequence of texts.
QByteArray randomMarkup(QRandomGenerator &random, int pieces)
{
    // Openers, closers and fragments of both, so most texts are badly nested or cut short.
    // "\xc3\xa9" is a two-byte UTF-8 character and "\xff" is a byte that valid UTF-8 does not
    // contain. ";" is listed twice and so comes up twice as often as the others.
    static const char *const kPieces[] = {
        "<",         ">",
        "</",        "/>",
        "<!",        "<!--",
        "-->",       "--",
        "<![CDATA[", "]]>",
        "]",         "<?",
        "?>",        "&",
        "&amp;",     "&#",
        "&#x",       ";",
        "<b",        "<p ",
        "<script>",  "</script>",
        "<style>",   "</style>",
        "<STYLE ",   "style=",
        "=",         "\"",
        "'",         " ",
        "\r\n",      "\n",
        "a",         "1",
        "{",         "}",
        ":",         ";",
        "/*",        "*/",
        "//",        "`",
        "\\",        "@media",
        "@import",   "<!DOCTYPE html>",
        "<x-y>",     "<DIV class=a>",
        "color:red", "\xc3\xa9",
        "\xff",      "\0",
    };
    QByteArray text;
    for (int i = 0; i < pieces; ++i) {
        // The upper bound of bounded() is exclusive, so the index runs from 0 to the last entry.
        const char *piece = kPieces[random.bounded(int(std::size(kPieces)))];
        // The "\0" entry looks like an empty C string, and building a QByteArray from it would add
        // nothing. Testing its first byte lets it add one real NUL instead, so each piece makes
        // the text at least one byte longer.
        text += piece[0] ? QByteArray(piece) : QByteArray(1, '\0');
    }
    return text;
}

} // namespace

// The sample tests colour a text into a buffer with one style per byte and look at the bytes of a
// known piece. The random tests have no expected colours: they compare two readings of one text,
// or check only that each style is in range. To cover a new kind of mark-up, add a row to
// styles_data().
class TestMarkupColouring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests and turns QStandardPaths to its test locations, so that
    // nothing looked up through it lands in the user's own settings or data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Every byte of `piece` (its first occurrence after `after`) has `style`.
    void styles_data()
    {
        // The column names must match the QFETCH names in styles(), and each row must give its
        // cells in this order: text, piece, after, style.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<MC::Style>("style");
        const QByteArray startup("<HTML><HEAD>\r\n<TITLE>ENTER YOUR PAGE TITLE HERE</TITLE>\r\n"
                                 "<META NAME=\"Generator\" CONTENT=\"Quillmere\">\r\n</HEAD>\r\n");
        QTest::newRow("known element") << startup << QByteArray("<TITLE>") << QByteArray() << MC::Tag;
        QTest::newRow("end tag") << startup << QByteArray("</HEAD>") << QByteArray() << MC::Tag;
        QTest::newRow("text") << startup << QByteArray("ENTER YOUR") << QByteArray() << MC::Text;
        QTest::newRow("attribute name") << startup << QByteArray("CONTENT") << QByteArray() << MC::AttributeName;
        QTest::newRow("quoted value") << startup << QByteArray("\"Quillmere\"") << QByteArray() << MC::QuotedValue;
        // The first "=" of the sample is the one after NAME in the META tag, so an empty `after`
        // is enough.
        QTest::newRow("= in a tag") << startup << QByteArray("=") << QByteArray() << MC::OtherInTag;
        // Only the name is checked here, not the "<" before it. The next row is its counterpart: a
        // name with a hyphen, my-card, gets the plain Tag style although it is no standard
        // element.
        QTest::newRow("unknown element") << QByteArray("<blah x>") << QByteArray("blah") << QByteArray()
                                         << MC::UnknownTag;
        QTest::newRow("custom element") << QByteArray("<my-card>") << QByteArray("my-card") << QByteArray() << MC::Tag;
        QTest::newRow("unquoted value") << QByteArray("<TD WIDTH=50%>x") << QByteArray("50%") << QByteArray()
                                        << MC::UnquotedValue;
        QTest::newRow("single quoted") << QByteArray("<a href='x y'>") << QByteArray("'x y'") << QByteArray()
                                       << MC::QuotedValue;
        // The quote has to hide the ">". If it ended the tag at a>b, the rest of the value would
        // be read as text.
        QTest::newRow("> in a value") << QByteArray("<a title=\"a>b\">c") << QByteArray("a>b") << QByteArray()
                                      << MC::QuotedValue;
        QTest::newRow("named entity") << QByteArray("a &amp; b") << QByteArray("&amp;") << QByteArray() << MC::Entity;
        QTest::newRow("numeric entity") << QByteArray("&#169;&#xA9;") << QByteArray("&#169;&#xA9;") << QByteArray()
                                        << MC::Entity;
        QTest::newRow("& alone is text") << QByteArray("a & b") << QByteArray("&") << QByteArray() << MC::Text;
        // The closing ";" is what makes an entity: "&copy 2" stays text as a whole, the "&"
        // included.
        QTest::newRow("entity without ;") << QByteArray("&copy 2") << QByteArray("&copy") << QByteArray() << MC::Text;
        QTest::newRow("comment") << QByteArray("a<!-- <b> -->b") << QByteArray("<!-- <b> -->") << QByteArray()
                                 << MC::Comment;
        QTest::newRow("after a comment") << QByteArray("<!-- x -->b") << QByteArray("b") << QByteArray() << MC::Text;
        QTest::newRow("comment over lines")
            << QByteArray("<!-- a\r\n<b>\r\n-->c") << QByteArray("<b>") << QByteArray() << MC::Comment;
        // The first line ends after "--" and the second starts with ">". The comment closes only
        // if the state carried over the break remembers the dashes, and <b> can be a tag only if
        // it did close.
        QTest::newRow("comment's end split by a break")
            << QByteArray("<!-- a --\n><b>") << QByteArray("<b>") << QByteArray() << MC::Tag;
        // The two dashes after "<!--" already belong to the end mark, so "x" is outside the
        // comment.
        QTest::newRow("empty comment") << QByteArray("<!---->x") << QByteArray("x") << QByteArray() << MC::Text;
        // Dashes followed by something other than ">" leave the comment open, and so does the lone
        // ">" after b. The "c" lies behind both.
        QTest::newRow("-- alone does not end it")
            << QByteArray("<!-- a -- b > c -->") << QByteArray("c") << QByteArray() << MC::Comment;
        QTest::newRow("doctype") << QByteArray("<!DOCTYPE html PUBLIC \"x\">") << QByteArray("<!DOCTYPE html PUBLIC")
                                 << QByteArray() << MC::Declaration;
        // An "&" that starts no entity must not swallow what follows. In this row and the next
        // two, the "<" right after it still has to open its construct.
        QTest::newRow("& before a doctype")
            << QByteArray("&<!DOCTYPE html>") << QByteArray("<!DOCTYPE html>") << QByteArray() << MC::Declaration;
        QTest::newRow("& before a comment")
            << QByteArray("&<!-- x -->") << QByteArray("<!-- x -->") << QByteArray() << MC::Comment;
        QTest::newRow("& before CDATA") << QByteArray("&<![CDATA[ <b> ]]>y") << QByteArray("<![CDATA[ <b> ]]>")
                                        << QByteArray() << MC::CData;
        QTest::newRow("instruction") << QByteArray("<?xml version=\"1.0\"?>") << QByteArray("<?xml version")
                                     << QByteArray() << MC::Instruction;
        QTest::newRow("tag over lines") << QByteArray("<IMG\r\nSRC=\"a.png\"\r\nALT=x>") << QByteArray("ALT")
                                        << QByteArray() << MC::AttributeName;
        QTest::newRow("value over lines")
            << QByteArray("<a title=\"one\r\ntwo\">") << QByteArray("two") << QByteArray() << MC::QuotedValue;
        // The `after` cell moves the search past the "=", so the piece is the ">" directly behind
        // it. That ">" has to close the tag and not start an unquoted value.
        QTest::newRow("= and no value") << QByteArray("<a href=>x") << QByteArray(">") << QByteArray("=") << MC::Tag;
        QTest::newRow("after = and no value")
            << QByteArray("<a href= >x") << QByteArray("x") << QByteArray() << MC::Text;
        QTest::newRow("a lone < is text") << QByteArray("1 < 2") << QByteArray("<") << QByteArray() << MC::Text;

        const QByteArray script("<SCRIPT type=\"text/javascript\">\r\nvar s = \"</b>\"; // note\r\n"
                                "if (a < b) { x = 42; }\r\n/* a\r\nb */ y\r\n</SCRIPT>after");
        QTest::newRow("script keyword") << script << QByteArray("var") << QByteArray() << MC::ScriptKeyword;
        QTest::newRow("script string") << script << QByteArray("\"</b>\"") << QByteArray() << MC::ScriptString;
        QTest::newRow("script line comment") << script << QByteArray("// note") << QByteArray() << MC::ScriptComment;
        // The first "<" of the sample opens the SCRIPT tag. Searching after "(a " reaches the
        // comparison in the if instead.
        QTest::newRow("script < is script") << script << QByteArray("<") << QByteArray("(a ") << MC::Script;
        QTest::newRow("script number") << script << QByteArray("42") << QByteArray() << MC::ScriptNumber;
        QTest::newRow("script block comment over lines")
            << script << QByteArray("b */") << QByteArray("/* a") << MC::ScriptComment;
        QTest::newRow("script word") << script << QByteArray("y") << QByteArray("*/") << MC::Script;
        QTest::newRow("script's end tag") << script << QByteArray("</SCRIPT>") << QByteArray() << MC::Tag;
        QTest::newRow("after the script") << script << QByteArray("after") << QByteArray() << MC::Text;
        // The end tag wins over the open string: a script ends at </script> even between quotes,
        // as HTML reads it.
        QTest::newRow("end tag inside a script string")
            << QByteArray("<script>x='</script>';") << QByteArray("</script>") << QByteArray() << MC::Tag;
        // The whole name has to match. "</scripts>" only begins like the end tag, so the "x"
        // behind it is still script.
        QTest::newRow("</scripts> does not end it")
            << QByteArray("<script></scripts>x") << QByteArray("x") << QByteArray() << MC::Script;

        // A rule inside a group: BODY stands within the braces of @media and must still be a
        // selector, not a property. After the two closing braces, h1 has to be a selector again,
        // so the nesting must be carried over the line breaks.
        const QByteArray css("<STYLE>\r\n/* a */ @media screen {\r\n  BODY, p.x { color: red;\r\n"
                             "  font-family: \"Arial\" }\r\n}\r\nh1 { margin: 0 }\r\n</STYLE><p>");
        QTest::newRow("css comment") << css << QByteArray("/* a */") << QByteArray() << MC::CssComment;
        QTest::newRow("css at-rule") << css << QByteArray("@media") << QByteArray() << MC::CssAtRule;
        QTest::newRow("css selector") << css << QByteArray("BODY") << QByteArray() << MC::CssSelector;
        QTest::newRow("css class selector") << css << QByteArray("p.x") << QByteArray() << MC::CssSelector;
        QTest::newRow("css property") << css << QByteArray("color") << QByteArray() << MC::CssProperty;
        QTest::newRow("css value") << css << QByteArray("red") << QByteArray() << MC::CssValue;
        QTest::newRow("css property on the next line")
            << css << QByteArray("font-family") << QByteArray() << MC::CssProperty;
        QTest::newRow("css string") << css << QByteArray("\"Arial\"") << QByteArray() << MC::CssString;
        QTest::newRow("css rule after a group") << css << QByteArray("h1") << QByteArray() << MC::CssSelector;
        QTest::newRow("css value after a group") << css << QByteArray("0") << QByteArray("margin") << MC::CssValue;
        QTest::newRow("style's end tag") << css << QByteArray("</STYLE>") << QByteArray() << MC::Tag;
        QTest::newRow("after the style sheet") << css << QByteArray("<p>") << QByteArray() << MC::Tag;

        // The same "color: " stands in two attributes. Only the one in STYLE is read as CSS; the
        // one in class keeps the plain style for quoted values.
        const QByteArray attribute("<P STYLE=\"color: navy; margin: 0\" class=\"color: x\">");
        QTest::newRow("style attribute property")
            << attribute << QByteArray("color") << QByteArray() << MC::CssProperty;
        QTest::newRow("style attribute value") << attribute << QByteArray("navy") << QByteArray() << MC::CssValue;
        QTest::newRow("style attribute second property")
            << attribute << QByteArray("margin") << QByteArray() << MC::CssProperty;
        QTest::newRow("style attribute's quotes") << attribute << QByteArray("\"") << QByteArray() << MC::QuotedValue;
        QTest::newRow("other attributes are plain values")
            << attribute << QByteArray("\"color: x\"") << QByteArray() << MC::QuotedValue;
        // The CSS string opened by the double quote is still open when the attribute's single
        // quote comes. The attribute must end there all the same, or the "x" after the tag would
        // be taken for part of the value.
        QTest::newRow("style attribute ends at its quote")
            << QByteArray("<p style='a:\"b'>x") << QByteArray("x") << QByteArray() << MC::Text;
    }
    // Runs once per row. It colours the whole text even where the piece is short, so a piece far
    // down depends on the state carried through all the lines above it.
    void styles()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, piece);
        QFETCH(QByteArray, after);
        QFETCH(MC::Style, style);
        // A non-empty `after` must occur in the text, because its position is used unchecked. For
        // text "<a href=>x" and after "=", the "=" is at 7 and the search for the piece starts at
        // 8.
        const qsizetype from = after.isEmpty() ? 0 : text.indexOf(after) + after.size();
        const qsizetype at = text.indexOf(piece, from);
        // QVERIFY leaves the function when it fails, so the loop below does not run with a
        // position of -1.
        QVERIFY(at >= 0);
        const QByteArray styles = stylesByLine(text);
        for (qsizetype i = at; i < at + piece.size(); ++i) {
            // The buffer holds plain char, so the expected style is cast to char as well and both
            // sides convert alike. The first wrong byte ends the row, and its message names both
            // styles.
            if (styles[i] != char(style))
                QFAIL(qPrintable(QStringLiteral("byte %1 ('%2'): %3, not %4")
                                     .arg(i)
                                     .arg(QChar(text[i]))
                                     .arg(QString::fromLatin1(MC::styleName(MC::Style(styles[i]))),
                                          QString::fromLatin1(MC::styleName(style)))));
        }
    }

    // A state packed at a line's end is what the next line needs: colouring
    // line by line, starting each from the state the one before left, gives
    // what one reading through the whole text gives; every byte gets a style
    // of the set. Over random mark-up soup.
    void linesColourAsTheWhole()
    {
        // Inputs the fuzzer found: empty display lines inside a style sheet.
        for (const QByteArray &text : {QByteArray("<style>@\xff\n\n"), QByteArray("<STYLE>{:n\n\n")})
            QCOMPARE(stylesByLine(text), stylesWhole(text));
        // A fixed seed gives the same texts on each run, so a failing round comes back.
        QRandomGenerator random(24);
        for (int round = 0; round < 3000; ++round) {
            // From 1 to 60 pieces, since bounded(60) gives 0 to 59. The text is therefore not
            // empty.
            const QByteArray text = randomMarkup(random, 1 + random.bounded(60));
            const QByteArray byLine = stylesByLine(text);
            // Prints the input before QCOMPARE ends the test; a mismatch between two style buffers
            // would not show which text caused it.
            if (byLine != stylesWhole(text))
                qWarning() << text;
            QCOMPARE(byLine, stylesWhole(text));
            // Equal readings could still share a mistake, such as a byte both leave at 0xff, so
            // the range is checked as well.
            for (const char style : byLine)
                QVERIFY(quint8(style) < MC::StyleCount);
        }
    }

    // Any state the editor may hand back (its line states are plain ints)
    // colours every byte with a style of the set.
    void anyStateIsSafe()
    {
        QRandomGenerator random(7);
        const QByteArray text = randomMarkup(random, 400);
        QByteArray styles(text.size(), char(0xff));
        // Bit patterns at the edges: all bits set, the largest and smallest int, the low 22 bits,
        // the low four, and one ordinary number. They stand for states that no earlier line has
        // produced.
        for (const MC::LineState state : {-1, 0x7fffffff, int(0x80000000), 0x3fffff, 12345, 15}) {
            // Filled afresh for each state. Otherwise a byte skipped this time would keep the
            // valid style from the round before and pass.
            styles.fill(char(0xff));
            MC::styleLine(text, state, styles.data());
            for (const char style : styles)
                QVERIFY(quint8(style) < MC::StyleCount);
        }
    }

    // Turned off, style sheets take the colours of what they stand in, and
    // the mark-up after them is read as before.
    void styleSheetsUncoloured()
    {
        const QByteArray text = "<STYLE>p { color: red }</STYLE><P style=\"color: red\">x</P>";
        QByteArray styles(text.size(), char(0xff));
        MC::styleLine(text, MC::kStartOfPage, styles.data(), {.css = false});
        // Gives the style at the first byte of the first match, so each piece must occur in the
        // text and be long enough to pick the right place: "color: red }" is in the sheet, "color:
        // red\"" in the attribute. It refers to `styles`, so after the second styleLine() call it
        // reads the new colours.
        const auto styleOf = [&](const char *piece) { return MC::Style(styles[text.indexOf(piece)]); };
        QCOMPARE(styleOf("p {"), MC::Text);
        QCOMPARE(styleOf("color: red }"), MC::Text);
        // The name in </STYLE>. With CSS colouring off, the sheet still has to be followed up to
        // its end tag, or the P tag after it would be coloured as text.
        QCOMPARE(styleOf("STYLE><P"), MC::Tag);
        QCOMPARE(styleOf("style="), MC::AttributeName);
        QCOMPARE(styleOf("color: red\""), MC::QuotedValue);
        QCOMPARE(styleOf("x</P"), MC::Text);
        // On, the same pieces are CSS.
        MC::styleLine(text, MC::kStartOfPage, styles.data());
        QCOMPARE(styleOf("p {"), MC::CssSelector);
        QCOMPARE(styleOf("color: red\""), MC::CssProperty);
    }

    // Names are matched whole and in any case. Elements long out of use, such as center and xmp,
    // count as known.
    void knownElements()
    {
        for (const char *name : {"a", "HTML", "Body", "blockquote", "font", "center", "h6", "xmp", "wbr", "svg"})
            QVERIFY2(MC::isKnownElement(name), name);
        // Near misses: the empty name, a heading level past h6, names that begin with a hyphen or
        // a digit, and "tablex", which only starts like a known one.
        for (const char *name : {"", "blah", "h7", "-x", "1a", "tablex"})
            QVERIFY2(!MC::isKnownElement(name), name);
    }
};

// Supplies a main() that runs the private slots without a GUI application. The moc include below
// is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMarkupColouring)
#include "tst_markupcolouring.moc"
