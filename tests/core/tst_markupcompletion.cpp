// The element and attribute table the editor completes from, and the reading
// of what to offer at the caret.
#include "core/writing/htmlelements.h"
#include "core/writing/markupcolouring.h"
#include "core/writing/markupcompletion.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

namespace MCo = MarkupCompletion;

namespace {

// Copies the table's views into byte arrays, so that the tests can use contains() and QCOMPARE,
// which prints lists when they differ. The result owns its bytes and does not depend on `words`
// staying alive.
QByteArrayList asBytes(const std::vector<std::string_view> &words)
{
    QByteArrayList list;
    // A string_view need not end in a NUL, so its length is passed along with the pointer.
    for (const std::string_view word : words)
        list.append(QByteArray(word.data(), qsizetype(word.size())));
    return list;
}

} // namespace

// Works from the bottom up: first the table itself (attributes, fixed values, element names), then
// contextAt(), which reads the tag around the caret, then entries(), which turns that context and
// the table into the words offered. When several tests fail, start with the table ones, since
// entries() builds on them.
class TestMarkupCompletion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows of the standard's element index and attribute table, the HTML 4
    // presentational attributes the program's own pages use among them.
    void knownRows_data()
    {
        // `has` and `hasNot` are samples, not full lists, so an attribute added to the table
        // breaks a row only if `hasNot` names it. The element names are in mixed case on purpose:
        // the look-up must ignore case.
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QByteArrayList>("has");
        QTest::addColumn<QByteArrayList>("hasNot");
        QTest::newRow("TABLE") << QByteArray("TABLE")
                               << QByteArrayList{"border", "cellpadding", "cellspacing", "width", "bgcolor",
                                                 "align",  "summary",     "class",       "id"}
                               << QByteArrayList{"href", "src", "colspan"};
        // title and onclick are global attributes in HTML, so this row also checks that they come
        // together with the element's own, such as src and alt.
        QTest::newRow("IMG") << QByteArray("img")
                             << QByteArrayList{"src",    "alt",     "width",  "height", "border", "hspace",
                                               "vspace", "loading", "srcset", "title",  "onclick"}
                             << QByteArrayList{"href", "action"};
        QTest::newRow("A") << QByteArray("a") << QByteArrayList{"href", "target", "name", "rel", "download"}
                           << QByteArrayList{"src", "alt"};
        QTest::newRow("BODY") << QByteArray("Body")
                              << QByteArrayList{"bgcolor", "text", "link", "vlink", "alink", "background", "onload"}
                              << QByteArrayList{"href"};
        QTest::newRow("FONT") << QByteArray("FONT") << QByteArrayList{"color", "face", "size"} << QByteArrayList{"src"};
        QTest::newRow("HR") << QByteArray("hr") << QByteArrayList{"noshade", "size", "width", "align"}
                            << QByteArrayList{"alt"};
        QTest::newRow("TD") << QByteArray("td")
                            << QByteArrayList{"colspan", "rowspan", "valign", "align", "bgcolor", "nowrap", "width"}
                            << QByteArrayList{"alt"};
        // An element missing from the table does not give an empty list: it still gets class, id
        // and style, but nothing that belongs to particular elements, such as src.
        QTest::newRow("unknown: the global ones")
            << QByteArray("blah") << QByteArrayList{"class", "id", "style"} << QByteArrayList{"src", "href"};
    }
    void knownRows()
    {
        QFETCH(QByteArray, element);
        QFETCH(QByteArrayList, has);
        QFETCH(QByteArrayList, hasNot);
        // The lists in the rows are in lower case and contains() minds case, so the names must
        // come back in lower case whatever the case of `element`.
        const QByteArrayList attributes = asBytes(HtmlElements::attributesOf(element));
        for (const QByteArray &name : has)
            QVERIFY2(attributes.contains(name), name);
        for (const QByteArray &name : hasNot)
            QVERIFY2(!attributes.contains(name), name);
        // Has to hold for the next check to mean anything: adjacent_find compares neighbours only,
        // and sorting is what brings equal names together.
        QVERIFY(std::is_sorted(attributes.begin(), attributes.end()));
        // Returning the end means no name is listed twice, as would happen if one stood both among
        // the global attributes and among the element's own.
        QCOMPARE(std::adjacent_find(attributes.begin(), attributes.end()), attributes.end());
    }

    void fixedValues_data()
    {
        // The element and attribute may be in any case, as INPUT and TYPE are in the first row,
        // but the values are compared exactly.
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QByteArray>("attribute");
        QTest::addColumn<QByteArrayList>("values"); // some of them; empty: none at all
        QTest::newRow("input type") << QByteArray("INPUT") << QByteArray("TYPE")
                                    << QByteArrayList{"checkbox", "radio", "submit", "text", "hidden", "password"};
        QTest::newRow("button type") << QByteArray("button") << QByteArray("type")
                                     << QByteArrayList{"button", "reset", "submit"};
        // Here case carries meaning: "a" and "A", like "i" and "I", are different list numberings
        // in HTML, so values must not be folded to one case.
        QTest::newRow("ol type") << QByteArray("ol") << QByteArray("type") << QByteArrayList{"1", "a", "A", "i", "I"};
        QTest::newRow("a target") << QByteArray("a") << QByteArray("target") << QByteArrayList{"_blank", "_top"};
        QTest::newRow("form method") << QByteArray("form") << QByteArray("method") << QByteArrayList{"get", "post"};
        // dir is a global attribute, so its values must be found through an element that does not
        // define them itself.
        QTest::newRow("dir anywhere") << QByteArray("p") << QByteArray("dir") << QByteArrayList{"ltr", "rtl", "auto"};
        // The same attribute has different values on different elements: middle is expected for
        // img, center and justify for p in the row below. Looking up by attribute name alone would
        // not do.
        QTest::newRow("img align") << QByteArray("img") << QByteArray("align")
                                   << QByteArrayList{"left", "right", "middle"};
        QTest::newRow("p align") << QByteArray("p") << QByteArray("align") << QByteArrayList{"center", "justify"};
        QTest::newRow("td valign") << QByteArray("td") << QByteArray("valign")
                                   << QByteArrayList{"top", "middle", "bottom", "baseline"};
        QTest::newRow("free value") << QByteArray("img") << QByteArray("src") << QByteArrayList{};
        // input, button and ol have fixed values for type, but a does not. A miss must give an
        // empty list and not the values of another element.
        QTest::newRow("type on an element without fixed types")
            << QByteArray("a") << QByteArray("type") << QByteArrayList{};
    }
    void fixedValues()
    {
        QFETCH(QByteArray, element);
        QFETCH(QByteArray, attribute);
        QFETCH(QByteArrayList, values);
        const QByteArrayList found = asBytes(HtmlElements::valuesOf(element, attribute));
        // Tests for a subset, so a row need not list all the values.
        for (const QByteArray &value : values)
            QVERIFY2(found.contains(value), value);
        // With an empty list the loop above checks nothing, so a row that expects no values needs
        // this comparison of its own.
        if (values.isEmpty())
            QCOMPARE(found, QByteArrayList());
    }

    // Every element the colouring knows is in the table, in any case, and
    // nothing else is.
    void elementLookUp()
    {
        // What find() returns is used only as a yes or no here.
        for (const char *name : {"a", "TABLE", "Body", "h6", "xmp", "center", "font", "search"})
            QVERIFY2(HtmlElements::find(name), name);
        // Covers the empty name, names that merely start like a real one, a hyphenated name, which
        // the table does not hold although the colouring accepts such names as tags, and one
        // longer than any HTML element's name.
        for (const char *name : {"", "h7", "tablex", "blah", "a-b", "verylongelementnamethatisnot"})
            QVERIFY2(!HtmlElements::find(name), name);
        const auto elements = HtmlElements::elements();
        // The order is by name, compared with plain <. An element added to the table has to go in
        // its sorted place.
        QVERIFY(std::is_sorted(elements.begin(), elements.end(),
                               [](const auto &a, const auto &b) { return a.name < b.name; }));
        // Goes from the table to the colouring: a name added to the table must also be one that
        // isKnownElement() accepts, or the editor would offer an element and then colour it as
        // unknown.
        for (const HtmlElements::Element &element : elements)
            QVERIFY(
                MarkupColouring::isKnownElement(QByteArrayView(element.name.data(), qsizetype(element.name.size()))));
    }

    void contextAtTheCaret_data()
    {
        // The caret stands between `before` and `after`. `offer` is an int, so the enum needs no
        // metatype declaration to pass through the table; contextAtTheCaret() casts the result to
        // match.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<int>("offer");
        QTest::addColumn<QByteArray>("typed");
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QByteArray>("attribute");
        QTest::addColumn<QByteArrayList>("present");
        using O = MCo::Offer;
        // A bare "<" is enough to offer element names, with nothing typed yet to narrow them.
        QTest::newRow("after <") << QByteArray("<P>x<") << QByteArray() << int(O::ElementName) << QByteArray()
                                 << QByteArray() << QByteArray() << QByteArrayList{};
        QTest::newRow("element name typed") << QByteArray("x <ta") << QByteArray() << int(O::ElementName)
                                            << QByteArray("ta") << QByteArray() << QByteArray() << QByteArrayList{};
        // The space is what moves the offer from element names to attributes. `element` keeps the
        // case of the page, IMG here.
        QTest::newRow("after the name and a space")
            << QByteArray("<IMG ") << QByteArray(">") << int(O::AttributeName) << QByteArray() << QByteArray("IMG")
            << QByteArray() << QByteArrayList{};
        // Attributes are gathered on both sides of the caret, in the order of the text and in
        // lower case: src from before it, then ALT as alt, and border from after it. The
        // half-typed "wi" is what is being completed, so it goes to `typed` and not to `present`.
        QTest::newRow("attribute typed, others before and after")
            << QByteArray("<img src=\"a.png\" wi") << QByteArray(" ALT=\"x\" border=0>") << int(O::AttributeName)
            << QByteArray("wi") << QByteArray("img") << QByteArray() << QByteArrayList{"src", "alt", "border"};
        QTest::newRow("after a boolean attribute")
            << QByteArray("<input checked ") << QByteArray() << int(O::AttributeName) << QByteArray()
            << QByteArray("input") << QByteArray() << QByteArrayList{"checked"};
        QTest::newRow("a tag across lines")
            << QByteArray("<TABLE\r\n  BORDER=1\r\n  ") << QByteArray() << int(O::AttributeName) << QByteArray()
            << QByteArray("TABLE") << QByteArray() << QByteArrayList{"border"};
        // The tag has to be read with its quotes. Looking only for the nearest ">" would put the
        // caret outside the tag and offer nothing.
        QTest::newRow("> in a quoted value does not end the tag")
            << QByteArray("<a title='1 > 0' ") << QByteArray() << int(O::AttributeName) << QByteArray()
            << QByteArray("a") << QByteArray() << QByteArrayList{"title"};
        // `attribute` keeps the page's spelling, TYPE, while `present` holds it in lower case. The
        // attribute whose value is being typed counts as present too.
        QTest::newRow("value after =\"") << QByteArray("<INPUT TYPE=\"") << QByteArray("\">") << int(O::AttributeValue)
                                         << QByteArray() << QByteArray("INPUT") << QByteArray("TYPE")
                                         << QByteArrayList{"type"};
        QTest::newRow("value typed in single quotes")
            << QByteArray("<a target='_b") << QByteArray() << int(O::AttributeValue) << QByteArray("_b")
            << QByteArray("a") << QByteArray("target") << QByteArrayList{"target"};
        // The caret splits the word src. Only the part before it, "s", counts as typed; the "rc"
        // behind it is the rest of the same word and must not be listed as an attribute, so only
        // alt remains.
        QTest::newRow("caret in a name: its rest is no attribute")
            << QByteArray("<img s") << QByteArray("rc=\"x\" alt>") << int(O::AttributeName) << QByteArray("s")
            << QByteArray("img") << QByteArray() << QByteArrayList{"alt"};
        // Fillers for the rows below. Each row has to give all the columns, even those that the
        // test does not compare when nothing is offered.
        const QByteArrayList none;
        const QByteArray empty;
        QTest::newRow("text") << QByteArray("<P>some words ") << empty << int(O::Nothing) << empty << empty << empty
                              << none;
        QTest::newRow("end tag") << QByteArray("<P></") << empty << int(O::Nothing) << empty << empty << empty << none;
        QTest::newRow("comment") << QByteArray("<!-- ") << empty << int(O::Nothing) << empty << empty << empty << none;
        // A "<" followed by a space opens no tag, unlike the bare "<" of the first row.
        QTest::newRow("less than then space")
            << QByteArray("a < ") << empty << int(O::Nothing) << empty << empty << empty << none;
        // While the caret touches the name, the name is still being typed, even when it is already
        // complete.
        QTest::newRow("right after the name, no space")
            << QByteArray("<img") << empty << int(O::ElementName) << QByteArray("img") << empty << empty << none;
        // An attribute needs a space before it, so nothing is offered straight after the closing
        // quote.
        QTest::newRow("right after a value's quote")
            << QByteArray("<img src=\"x\"") << empty << int(O::Nothing) << empty << empty << empty << none;
        // Values are offered only between quotes. In this row and the next, an unquoted value gets
        // no offer, whether it is begun or still empty.
        QTest::newRow("unquoted value") << QByteArray("<td width=5") << empty << int(O::Nothing) << empty << empty
                                        << empty << none;
        QTest::newRow("after =") << QByteArray("<td width=") << empty << int(O::Nothing) << empty << empty << empty
                                 << none;
        QTest::newRow("tag ended") << QByteArray("<B>bold ") << empty << int(O::Nothing) << empty << empty << empty
                                   << none;
        QTest::newRow("self-closing ended")
            << QByteArray("<br/> ") << empty << int(O::Nothing) << empty << empty << empty << none;
        QTest::newRow("no tag at all") << QByteArray("plain ") << empty << int(O::Nothing) << empty << empty << empty
                                       << none;
    }
    void contextAtTheCaret()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(int, offer);
        QFETCH(QByteArray, typed);
        QFETCH(QByteArray, element);
        QFETCH(QByteArray, attribute);
        QFETCH(QByteArrayList, present);
        const MCo::Context context = MCo::contextAt(before, after);
        QCOMPARE(int(context.offer), offer);
        // When nothing is offered the other fields carry no promise, so they are not compared.
        if (offer == int(MCo::Offer::Nothing))
            return;
        // Compared exactly, case included, since the page's own spelling has to come through in
        // `typed`, `element` and `attribute`.
        QCOMPARE(context.typed, typed);
        QCOMPARE(context.element, element);
        QCOMPARE(context.attribute, attribute);
        QCOMPARE(context.present, present);
    }

    void entriesInThePageCase()
    {
        // `after` can be left out, which reads the caret as standing at the end of the text.
        MCo::Context context = MCo::contextAt("<ta");
        // The second argument asks for upper case. "ta" leaves a single entry, so exactly one
        // element on offer may begin that way.
        QCOMPARE(MCo::entries(context, true), (QByteArrayList{"TABLE"}));
        QCOMPARE(MCo::entries(context, false), (QByteArrayList{"table"}));
        // Long-gone and browser-only elements are known but not offered.
        context = MCo::contextAt("<");
        const QByteArrayList names = MCo::entries(context, false);
        QVERIFY(names.contains("center") && names.contains("font") && names.contains("h1"));
        QVERIFY(!names.contains("blink") && !names.contains("ilayer"));
        // Attributes already in the tag are not offered again.
        context = MCo::contextAt("<IMG SRC=\"a.png\" ", " WIDTH=3>");
        // One attribute stands on each side of the caret, SRC before and WIDTH after, and both
        // have to be left out.
        const QByteArrayList attributes = MCo::entries(context, true);
        QVERIFY(attributes.contains("ALT") && attributes.contains("HEIGHT"));
        // Looks for "src" as well as "SRC", so a filter that fails to match because of case does
        // not go unnoticed.
        QVERIFY(!attributes.contains("SRC") && !attributes.contains("WIDTH") && !attributes.contains("src"));
        // Values as HTML writes them, whatever the page's case; filtered by what is typed.
        context = MCo::contextAt("<INPUT TYPE=\"CH");
        // The typed "CH" is in upper case and upper case is asked for, yet the entry is
        // "checkbox": matching ignores case and values keep the table's spelling.
        QCOMPARE(MCo::entries(context, true), (QByteArrayList{"checkbox"}));
        context = MCo::contextAt("<img src=\"");
        QCOMPARE(MCo::entries(context, false), QByteArrayList());
        // A typed word that no element begins with gives an empty list, not the whole one.
        QCOMPARE(MCo::entries(MCo::contextAt("<tablex"), false), QByteArrayList());
    }

    // Any bytes at all around the caret: an offer or none, never a failure,
    // and what is offered starts with what was typed.
    void anyTextIsSafe()
    {
        static const char *const kPieces[] = {"<",   ">", "</",   "/",       "=", "\"",   "'", " ",        "\r\n", "\n",
                                              "img", "A", "type", "TYPE=\"", "-", "<!--", "x", "\xc3\xa9", "\0"};
        // The seed is fixed, so each run goes through the same texts in the same order.
        QRandomGenerator random(5);
        for (int round = 0; round < 3000; ++round) {
            QByteArray before;
            QByteArray after;
            // The count is drawn once, from 0 to 11, and then counted down, so an empty `before`
            // is among the cases. The loop for `after` does the same with 0 to 5.
            for (int i = random.bounded(12); i > 0; --i)
                before += kPieces[random.bounded(int(std::size(kPieces)))];
            for (int i = random.bounded(6); i > 0; --i)
                after += kPieces[random.bounded(int(std::size(kPieces)))];
            const MCo::Context context = MCo::contextAt(before, after);
            // What was typed must be the very bytes left of the caret, which are the ones an
            // accepted entry completes. It holds for an empty `typed` as well, since any text ends
            // with nothing.
            QVERIFY(before.endsWith(context.typed));
            // Even rounds ask for upper case and odd ones for lower. Both sides of the check are
            // lowered because an entry may differ in case from what was typed.
            for (const QByteArray &entry : MCo::entries(context, round % 2 == 0))
                QVERIFY(entry.toLower().startsWith(context.typed.toLower()));
            (void)MCo::tagsInUpperCase(before);
        }
    }

    // The answer has three values: true for upper case, false for lower, and nullopt when there is
    // no tag to judge by. The last sample has six lower-case tags and then two upper-case ones,
    // yet expects true, so a plain majority over the whole page would be wrong.
    void pageCase()
    {
        QCOMPARE(MCo::tagsInUpperCase("<HTML><HEAD><TITLE>x</TITLE>"), std::optional<bool>(true));
        // DOCTYPE and the value "A" are in upper case here but must not count: only the names of
        // tags do.
        QCOMPARE(MCo::tagsInUpperCase("<!DOCTYPE html><html><body class=\"A\">"), std::optional<bool>(false));
        // A mix of cases: the upper-case P and DIV outweigh the single lower-case b.
        QCOMPARE(MCo::tagsInUpperCase("<P>One <b>mostly</b> upper</P><DIV></DIV>"), std::optional<bool>(true));
        // The "<" before a space is not a tag, so there is nothing to judge by and the result is
        // empty rather than false.
        QCOMPARE(MCo::tagsInUpperCase("no tags < here"), std::nullopt);
        // The digit in h1 has no case; the letter alone must settle it.
        QCOMPARE(MCo::tagsInUpperCase("<h1></h1>"), std::optional<bool>(false));
        // The last tags decide.
        QCOMPARE(MCo::tagsInUpperCase("<html><head><title>x</title></head><body>\r\n<DIV><P>"),
                 std::optional<bool>(true));
    }
};

// Supplies a main() without a GUI application, which is enough because the tests call the table
// and the completion functions directly, with no editor involved.
QTEST_GUILESS_MAIN(TestMarkupCompletion)
#include "tst_markupcompletion.moc"
