/*
 * Answers which elements HTML has, which attributes an element takes and which fixed values an
 * attribute accepts, from tables built into the program. find() looks an element up by binary
 * search, so the element table has to stay sorted, which is checked at compile time.
 * attributesOf() joins the global attributes with the element's own, while valuesOf() walks a
 * second table from top to bottom and takes the first row that fits. Names from the caller may be
 * in any case; the tables hold them in lower case. The views handed out point into string
 * literals, so they stay valid for the whole run.
 */
#include "core/writing/htmlelements.h"

#include <algorithm>
#include <array>

namespace HtmlElements {

namespace {

// Changes only the ASCII letters A to Z and leaves other bytes alone, whatever the locale. The
// standard tolower() depends on the locale and cannot be relied on in constant expressions.
constexpr char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// The attributes every element takes, event handlers included.
constexpr std::string_view kGlobal =
    "accesskey autocapitalize autocorrect autofocus class contenteditable dir draggable enterkeyhint hidden id "
    "inert inputmode is itemid itemprop itemref itemscope itemtype lang nonce popover slot spellcheck style "
    "tabindex title translate writingsuggestions "
    "onabort onauxclick onbeforeinput onbeforetoggle onblur oncancel oncanplay oncanplaythrough onchange onclick "
    "onclose oncontextmenu oncopy oncuechange oncut ondblclick ondrag ondragend ondragenter ondragleave "
    "ondragover ondragstart ondrop ondurationchange onemptied onended onerror onfocus onformdata oninput "
    "oninvalid onkeydown onkeypress onkeyup onload onloadeddata onloadedmetadata onloadstart onmousedown "
    "onmouseenter onmouseleave onmousemove onmouseout onmouseover onmouseup onpaste onpause onplay onplaying "
    "onprogress onratechange onreset onresize onscroll onscrollend onsecuritypolicyviolation onseeked "
    "onseeking onselect onslotchange onstalled onsubmit onsuspend ontimeupdate ontoggle onvolumechange "
    "onwaiting onwheel";

// Shared by td and th. The compiler joins neighbouring literals with nothing between them, so each
// piece but the last must end in a space: without it, "axis" and "char" here would become the
// single word "axischar". The same holds for the other lists split over several lines.
constexpr std::string_view kCell = "colspan rowspan headers abbr scope align valign bgcolor width height nowrap axis "
                                   "char charoff";
// Serves tr as well as tbody, tfoot and thead, so an attribute added here appears on all four.
constexpr std::string_view kRowGroup = "align valign char charoff bgcolor";
// Shared by the six headings, h1 to h6.
constexpr std::string_view kHeading = "align";

using K = Kind;

// Sorted by name (checked below).
constexpr Element kElements[] = {
    {"a", K::Current, "href target download ping rel hreflang type referrerpolicy name charset coords shape rev"},
    {"abbr", K::Current, ""},
    {"acronym", K::Html4, ""},
    {"address", K::Current, ""},
    {"applet", K::Html4, "code codebase archive object alt name width height align hspace vspace"},
    {"area", K::Current, "alt coords shape href target download ping rel referrerpolicy nohref"},
    {"article", K::Current, ""},
    {"aside", K::Current, ""},
    {"audio", K::Current, "src crossorigin preload autoplay loop muted controls"},
    {"b", K::Current, ""},
    {"base", K::Current, "href target"},
    {"basefont", K::Html4, "color face size"},
    {"bdi", K::Current, ""},
    {"bdo", K::Current, ""},
    {"bgsound", K::Other, "src loop balance volume"},
    {"big", K::Html4, ""},
    {"blink", K::Other, ""},
    {"blockquote", K::Current, "cite"},
    {"body", K::Current,
     "bgcolor text link vlink alink background onafterprint onbeforeprint onbeforeunload onhashchange "
     "onlanguagechange onmessage onmessageerror onoffline ononline onpagehide onpagereveal onpageshow "
     "onpageswap onpopstate onrejectionhandled onstorage onunhandledrejection onunload"},
    {"br", K::Current, "clear"},
    {"button", K::Current,
     "command commandfor disabled form formaction formenctype formmethod formnovalidate formtarget name "
     "popovertarget popovertargetaction type value"},
    {"canvas", K::Current, "width height"},
    {"caption", K::Current, "align"},
    {"center", K::Html4, ""},
    {"cite", K::Current, ""},
    {"code", K::Current, ""},
    {"col", K::Current, "span width align valign char charoff"},
    {"colgroup", K::Current, "span width align valign char charoff"},
    {"data", K::Current, "value"},
    {"datalist", K::Current, ""},
    {"dd", K::Current, ""},
    {"del", K::Current, "cite datetime"},
    {"details", K::Current, "name open"},
    {"dfn", K::Current, ""},
    {"dialog", K::Current, "open closedby"},
    {"dir", K::Html4, "compact"},
    {"div", K::Current, "align"},
    {"dl", K::Current, "compact"},
    {"dt", K::Current, ""},
    {"em", K::Current, ""},
    {"embed", K::Current, "src type width height align hspace vspace name"},
    {"fieldset", K::Current, "disabled form name"},
    {"figcaption", K::Current, ""},
    {"figure", K::Current, ""},
    {"font", K::Html4, "color face size"},
    {"footer", K::Current, ""},
    {"form", K::Current, "accept-charset action autocomplete enctype method name novalidate rel target"},
    {"frame", K::Html4, "src name frameborder marginwidth marginheight noresize scrolling longdesc"},
    {"frameset", K::Html4, "rows cols border frameborder framespacing"},
    {"h1", K::Current, kHeading},
    {"h2", K::Current, kHeading},
    {"h3", K::Current, kHeading},
    {"h4", K::Current, kHeading},
    {"h5", K::Current, kHeading},
    {"h6", K::Current, kHeading},
    {"head", K::Current, "profile"},
    {"header", K::Current, ""},
    {"hgroup", K::Current, ""},
    {"hr", K::Current, "align color noshade size width"},
    {"html", K::Current, "manifest version xmlns"},
    {"i", K::Current, ""},
    {"iframe", K::Current,
     "src srcdoc name sandbox allow allowfullscreen width height referrerpolicy loading align frameborder "
     "marginwidth marginheight scrolling longdesc"},
    {"ilayer", K::Other, ""},
    {"image", K::Other, ""},
    {"img", K::Current,
     "alt src srcset sizes crossorigin usemap ismap width height referrerpolicy decoding loading fetchpriority "
     "align border hspace vspace name longdesc lowsrc"},
    {"input", K::Current,
     "accept alpha alt autocomplete checked colorspace dirname disabled form formaction formenctype formmethod "
     "formnovalidate formtarget height list max maxlength min minlength multiple name pattern placeholder "
     "popovertarget popovertargetaction readonly required size src step type value width align usemap"},
    {"ins", K::Current, "cite datetime"},
    {"isindex", K::Other, "prompt"},
    {"kbd", K::Current, ""},
    {"keygen", K::Other, "challenge keytype name"},
    {"label", K::Current, "for form"},
    {"layer", K::Other, ""},
    {"legend", K::Current, "align"},
    {"li", K::Current, "value type"},
    {"link", K::Current,
     "href crossorigin rel as media hreflang type sizes imagesrcset imagesizes referrerpolicy integrity blocking "
     "color disabled fetchpriority charset rev target"},
    {"listing", K::Other, ""},
    {"main", K::Current, ""},
    {"map", K::Current, "name"},
    {"mark", K::Current, ""},
    {"marquee", K::Other,
     "behavior bgcolor direction height hspace loop scrollamount scrolldelay truespeed vspace "
     "width"},
    {"math", K::Current, ""},
    {"menu", K::Current, "compact"},
    {"menuitem", K::Other, ""},
    {"meta", K::Current, "name http-equiv content charset media scheme"},
    {"meter", K::Current, "value min max low high optimum"},
    {"multicol", K::Other, ""},
    {"nav", K::Current, ""},
    {"nextid", K::Other, ""},
    {"nobr", K::Other, ""},
    {"noembed", K::Other, ""},
    {"noframes", K::Html4, ""},
    {"nolayer", K::Other, ""},
    {"noscript", K::Current, ""},
    {"object", K::Current,
     "data type name form width height align border hspace vspace usemap archive classid codebase codetype declare "
     "standby"},
    {"ol", K::Current, "reversed start type compact"},
    {"optgroup", K::Current, "disabled label"},
    {"option", K::Current, "disabled label selected value"},
    {"output", K::Current, "for form name"},
    {"p", K::Current, "align"},
    {"param", K::Html4, "name value type valuetype"},
    {"picture", K::Current, ""},
    {"plaintext", K::Other, ""},
    {"pre", K::Current, "width"},
    {"progress", K::Current, "value max"},
    {"q", K::Current, "cite"},
    {"rb", K::Other, ""},
    {"rp", K::Current, ""},
    {"rt", K::Current, ""},
    {"rtc", K::Other, ""},
    {"ruby", K::Current, ""},
    {"s", K::Current, ""},
    {"samp", K::Current, ""},
    {"script", K::Current,
     "src type nomodule async defer crossorigin integrity referrerpolicy blocking fetchpriority charset language"},
    {"search", K::Current, ""},
    {"section", K::Current, ""},
    {"select", K::Current, "autocomplete disabled form multiple name required size"},
    {"server", K::Other, ""},
    {"slot", K::Current, "name"},
    {"small", K::Current, ""},
    {"source", K::Current, "type media src srcset sizes width height"},
    {"spacer", K::Other, ""},
    {"span", K::Current, ""},
    {"strike", K::Html4, ""},
    {"strong", K::Current, ""},
    {"style", K::Current, "media blocking type"},
    {"sub", K::Current, ""},
    {"summary", K::Current, ""},
    {"sup", K::Current, ""},
    {"svg", K::Current, ""},
    {"table", K::Current, "border align bgcolor background cellpadding cellspacing frame rules summary width height"},
    {"tbody", K::Current, kRowGroup},
    {"td", K::Current, kCell},
    {"template", K::Current, "shadowrootmode shadowrootdelegatesfocus shadowrootclonable shadowrootserializable"},
    {"textarea", K::Current,
     "autocomplete cols dirname disabled form maxlength minlength name placeholder readonly required rows wrap"},
    {"tfoot", K::Current, kRowGroup},
    {"th", K::Current, kCell},
    {"thead", K::Current, kRowGroup},
    {"time", K::Current, "datetime"},
    {"title", K::Current, ""},
    {"tr", K::Current, kRowGroup},
    {"track", K::Current, "default kind label src srclang"},
    {"tt", K::Html4, ""},
    {"u", K::Current, ""},
    {"ul", K::Current, "type compact"},
    {"var", K::Current, ""},
    {"video", K::Current, "src crossorigin poster preload autoplay playsinline loop muted controls width height"},
    {"wbr", K::Current, ""},
    {"xmp", K::Other, ""},
};

// Compares each name with the one before it. The test is strictly less, so a name entered twice
// fails as well as one out of place. The order is by character code, where digits come before
// letters: "h6" stands before "head".
constexpr bool sortedByName()
{
    for (size_t i = 1; i < std::size(kElements); ++i) {
        if (!(kElements[i - 1].name < kElements[i].name))
            return false;
    }
    return true;
}
// Makes a misplaced row a build error. Without it, the binary search in find() could miss elements
// that are in the table.
static_assert(sortedByName());

// An attribute's fixed values; `elements` names those it holds for (apart by
// spaces), empty for every element. The first row that fits is taken, so an
// element's own values come before the general row of the same attribute.
struct Values
{
    // Must be in lower case, because sameName() lowers only the caller's side of the comparison.
    std::string_view attribute;
    std::string_view elements;
    // Apart by spaces, and handed out in the order and the case written here. Case can carry
    // meaning: for an ordered list, "A" and "a" are two different numberings.
    std::string_view values;
};

// Used for both target and formtarget. These are the reserved words alone; in HTML a target can
// also be the name of a frame, which no fixed list can hold.
constexpr std::string_view kAnyTarget = "_blank _parent _self _top";
constexpr std::string_view kReferrer = "no-referrer no-referrer-when-downgrade origin origin-when-cross-origin "
                                       "same-origin strict-origin strict-origin-when-cross-origin unsafe-url";
// Used for a form's enctype and for formenctype, the attribute with which a button overrides it,
// so the two cannot drift apart.
constexpr std::string_view kEnctype = "application/x-www-form-urlencoded multipart/form-data text/plain";
// Shared in the same way by method and formmethod.
constexpr std::string_view kFormMethod = "dialog get post";

// Searched from the top, so the order counts among rows of the same attribute. At present no
// element stands in two rows of one attribute; if you add a general row for "type" or "align", put
// it below the rows that name elements, or it would hide them.
constexpr Values kValues[] = {
    {"align", "img input object embed iframe applet", "bottom left middle right top"},
    {"align", "caption legend", "bottom left right top"},
    {"align", "table hr", "center left right"},
    {"align", "div p h1 h2 h3 h4 h5 h6", "center justify left right"},
    {"align", "col colgroup tbody td tfoot th thead tr", "center char justify left right"},
    {"as", "link", "audio document embed fetch font image object script style track video worker"},
    {"autocapitalize", "", "characters none off on sentences words"},
    {"autocomplete", "", "off on"},
    {"autocorrect", "", "off on"},
    {"behavior", "marquee", "alternate scroll slide"},
    {"clear", "br", "all left none right"},
    {"contenteditable", "", "false plaintext-only true"},
    {"crossorigin", "", "anonymous use-credentials"},
    {"decoding", "", "async auto sync"},
    {"dir", "", "auto ltr rtl"},
    {"direction", "marquee", "down left right up"},
    {"draggable", "", "false true"},
    {"enctype", "", kEnctype},
    {"enterkeyhint", "", "done enter go next previous search send"},
    {"fetchpriority", "", "auto high low"},
    {"formenctype", "", kEnctype},
    {"formmethod", "", kFormMethod},
    {"formtarget", "", kAnyTarget},
    {"frame", "table", "above below border box hsides lhs rhs void vsides"},
    {"frameborder", "", "0 1"},
    {"hidden", "", "hidden until-found"},
    {"http-equiv", "meta", "content-security-policy content-type default-style refresh x-ua-compatible"},
    {"inputmode", "", "decimal email none numeric search tel text url"},
    {"kind", "track", "captions chapters descriptions metadata subtitles"},
    {"loading", "", "eager lazy"},
    {"method", "form", kFormMethod},
    {"popover", "", "auto hint manual"},
    {"popovertargetaction", "", "hide show toggle"},
    {"preload", "", "auto metadata none"},
    {"referrerpolicy", "", kReferrer},
    {"rules", "table", "all cols groups none rows"},
    {"scope", "", "col colgroup row rowgroup"},
    {"scrolling", "", "auto no yes"},
    {"shadowrootmode", "template", "closed open"},
    {"shape", "", "circle default poly rect"},
    {"spellcheck", "", "false true"},
    {"target", "", kAnyTarget},
    {"translate", "", "no yes"},
    {"type", "input",
     "button checkbox color date datetime-local email file hidden image month number password radio range reset "
     "search submit tel text time url week"},
    {"type", "button", "button reset submit"},
    {"type", "ol", "1 A a I i"},
    {"type", "ul", "circle disc square"},
    {"type", "li", "1 A a I i circle disc square"},
    {"type", "script", "importmap module speculationrules text/javascript"},
    {"type", "style", "text/css"},
    {"valign", "", "baseline bottom middle top"},
    {"valuetype", "param", "data object ref"},
    {"wrap", "textarea", "hard off soft"},
    {"writingsuggestions", "", "false true"},
};

// Compares without regard to case by lowering `name` only; `table` must be in lower case already.
// "HREF" matches "href", but a table word with a capital would match nothing.
bool sameName(std::string_view table, QByteArrayView name)
{
    // Different lengths cannot match, so "col" is not taken for "colspan". The check also keeps
    // the index into `name` within bounds in the loop below.
    if (size_t(name.size()) != table.size())
        return false;
    for (size_t i = 0; i < table.size(); ++i) {
        if (lower(name[qsizetype(i)]) != table[i])
            return false;
    }
    return true;
}

// The words of a space-separated list.
template<typename Each> void forEachWord(std::string_view words, Each each)
{
    // Start of the next word. In "color face size", 15 characters long, the words begin at 0, 6
    // and 11; after the last one, start becomes 16 and the loop ends.
    size_t start = 0;
    while (start < words.size()) {
        size_t end = words.find(' ', start);
        // The last word has no space after it and runs to the end of the list.
        if (end == std::string_view::npos)
            end = words.size();
        // Two spaces in a row give an empty stretch, which is passed over, so callers see no empty
        // words.
        if (end > start)
            each(words.substr(start, end - start));
        // Steps over the space itself; staying on it would find the same space again and the loop
        // would not end.
        start = end + 1;
    }
}

// Compares whole words, so "col" is not found in a list that only has "colgroup". An empty name
// matches nothing, since forEachWord() passes on no empty words.
bool holdsWord(std::string_view words, QByteArrayView name)
{
    // forEachWord() has no way to stop early, so the walk goes on after a hit. Once found is true,
    // the `or` skips the remaining comparisons and keeps the result.
    bool found = false;
    forEachWord(words, [&](std::string_view word) { found = found || sameName(word, name); });
    return found;
}

// Copies no text: the views in the list point into `words`. That is sound here because the lists
// passed in are literals; text built at run time would have to outlive the result.
std::vector<std::string_view> wordsOf(std::string_view words)
{
    std::vector<std::string_view> list;
    forEachWord(words, [&](std::string_view word) { list.push_back(word); });
    return list;
}

} // namespace

// A view of the table itself, in order of name; nothing is copied.
std::span<const Element> elements() { return kElements; }

// Returns the element's row whatever the case of `name`, or null when the table has none. The row
// is part of the static table, so the caller must not delete it and may keep the pointer.
const Element *find(QByteArrayView name)
{
    // Longer than the longest name: none (and no copy to make).
    constexpr qsizetype kLongest = 16;
    // The limit is also the size of the buffer below, so this test is what keeps the copy within
    // it. An element with a name of more than 16 characters could be added to the table but not
    // found until the limit is raised.
    if (name.isEmpty() || name.size() > kLongest)
        return nullptr;
    // The search compares bytes exactly, so the name is lowered first. A fixed array on the stack
    // does this without an allocation.
    std::array<char, kLongest> buffer{};
    for (qsizetype i = 0; i < name.size(); ++i)
        buffer[size_t(i)] = lower(name[i]);
    // The length is given explicitly because a name of 16 characters fills the buffer and leaves
    // no zero at its end.
    const std::string_view key(buffer.data(), size_t(name.size()));
    // Finds the first row whose name is not less than the key. This relies on the order that
    // sortedByName() checks.
    const auto *found = std::lower_bound(std::begin(kElements), std::end(kElements), key,
                                         [](const Element &e, std::string_view k) { return e.name < k; });
    // The row reached may be just the next name in order: "foo" lands on "footer", so the names
    // must be compared. A key after the last name, such as "zzz", gives the end of the table,
    // which must be ruled out before the row is read.
    return found != std::end(kElements) && found->name == key ? found : nullptr;
}

// Gives the attributes in alphabetical order, each once. An element that find() does not know, or
// an empty name, still gets the global ones.
std::vector<std::string_view> attributesOf(QByteArrayView element)
{
    std::vector<std::string_view> list = wordsOf(kGlobal);
    if (const Element *found = find(element))
        forEachWord(found->attributes, [&](std::string_view word) { list.push_back(word); });
    // Sorting is needed for more than the order of the result: std::unique() removes only
    // neighbours that are equal, so duplicates must first come together.
    std::sort(list.begin(), list.end());
    // An attribute entered both in the global list and in the element's own is kept once.
    // std::unique() only moves the kept entries to the front; erase() then cuts off the rest.
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// Does not check that the element takes the attribute: a general row answers for any element name,
// even an unknown one. Asking for "loading" on "div" gives "eager lazy", so use attributesOf() to
// learn what belongs to an element.
std::vector<std::string_view> valuesOf(QByteArrayView element, QByteArrayView attribute)
{
    for (const Values &row : kValues) {
        // An empty element list means every element and has to be tested by itself, as holdsWord()
        // finds nothing in an empty list. For "type" on "LI", the rows for input, button, ol and
        // ul are passed over and the li row gives its eight values.
        if (sameName(row.attribute, attribute) && (row.elements.empty() || holdsWord(row.elements, element)))
            return wordsOf(row.values);
    }
    // An empty result means that the table has no fixed values for this pair, as for "href"; it
    // does not mean that the attribute is unknown.
    return {};
}

} // namespace HtmlElements
