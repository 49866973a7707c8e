/*
 * Colours HTML with a hand-written state machine that writes one style byte for each input byte.
 * styleLines cuts a text into lines and hands the state from one to the next; styleLine unpacks
 * that state, lets a Reader go over the line and packs what is left. In the Reader, run calls step
 * until the line is used up, and step picks a handler by the lexical state. A handler paints a
 * piece, which also moves the reading position, and changes the state where something opens or
 * closes. Whatever must survive a line break has to be in State, since nothing else outlives a
 * line.
 */
#include "core/writing/markupcolouring.h"

#include "core/writing/htmlelements.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace MarkupColouring {

namespace {

// Where the reading stands: the mark-up's own state, and within a script or a
// style sheet that of its language.
enum class Lex : std::uint8_t {
    // Text has to stay 0, since an all-zero state is the start of a page, and StyleText has to
    // stay last, since unpack clamps to it. pack gives the value four bits.
    Text,
    InTag,       // between a tag's name or attributes and its '>'
    BeforeValue, // after an attribute's '='
    ValueDq,
    ValueSq,
    Comment,
    Declaration,
    CData,
    Instruction,
    ScriptText,
    StyleText,
};
// The start tag being read opens a script or a style sheet at its '>'.
enum class Opens : std::uint8_t { Nothing, Script, StyleSheet };
// Code has to stay 0 and Template last, for the same reasons as in Lex; three bits hold the value.
enum class Js : std::uint8_t { Code, LineComment, BlockComment, StringDq, StringSq, Template };
// Comment and String have to stay behind the other four, because unpack limits cssAfter to the
// values up to AtRule.
enum class Css : std::uint8_t { Selector, Property, Value, AtRule, Comment, String };

// What one line hands to the next. Each field has its own bits in pack and unpack, so a new field
// needs a place in both, and its default must pack to zero or kStartOfPage would no longer unpack
// to a fresh State.
struct State
{
    Lex lex = Lex::Text;
    Opens opens = Opens::Nothing;
    bool styleAttribute = false; // the value coming is a style="..." one
    // '-' or ']' just read in a comment or CDATA section (0 to 2), or a '*' in
    // a script's or style sheet's comment (1).
    std::uint8_t marks = 0;
    // Serves style sheets and style attributes alike: endTag starts it at Selector, beforeValue at
    // Property.
    Css css = Css::Selector;
    Css cssAfter = Css::Selector; // where a CSS comment or string returns to
    bool cssSingleQuote = false;
    bool cssInGroup = false;      // inside @media { ... }: rules, not declarations
    bool cssGroupPrelude = false; // the at-rule being read opens such a group
    Js js = Js::Code;
    bool escape = false; // a backslash just read in a string

    // The layout from the low bit up: lex 4 bits, opens 2, styleAttribute 1, marks 2, css 3,
    // cssAfter 3, three flags of 1 each, js 3, escape 1, which makes 22 bits. Inside a script's
    // start tag, for example, lex is InTag (1) and opens is Script (1), so the result is 1 | 1 <<
    // 4 = 17.
    LineState pack() const
    {
        return int(lex) | int(opens) << 4 | int(styleAttribute) << 6 | int(marks) << 7 | int(css) << 9 |
               int(cssAfter) << 12 | int(cssSingleQuote) << 15 | int(cssInGroup) << 16 | int(cssGroupPrelude) << 17 |
               int(js) << 18 | int(escape) << 21;
    }
    // Takes any int. Each field is cut out of the unsigned value and clamped to its last valid
    // entry, so a stray number still gives a state that every switch knows: lex bits of 13 become
    // StyleText, which is 10.
    static State unpack(LineState packed)
    {
        const auto bits = [packed](int shift, int count) { return (unsigned(packed) >> shift) & ((1U << count) - 1); };
        State s;
        s.lex = Lex(std::min(bits(0, 4), unsigned(Lex::StyleText)));
        s.opens = Opens(std::min(bits(4, 2), unsigned(Opens::StyleSheet)));
        s.styleAttribute = bits(6, 1);
        s.marks = std::uint8_t(std::min(bits(7, 2), 2U));
        s.css = Css(std::min(bits(9, 3), unsigned(Css::String)));
        // Clamped to AtRule and not to String: a comment or string that returned to Comment or
        // String would never get back to the rules around it.
        s.cssAfter = Css(std::min(bits(12, 3), unsigned(Css::AtRule)));
        s.cssSingleQuote = bits(15, 1);
        s.cssInGroup = bits(16, 1);
        s.cssGroupPrelude = bits(17, 1);
        s.js = Js(std::min(bits(18, 3), unsigned(Js::Template)));
        s.escape = bits(21, 1);
        return s;
    }
};

// These tests know ASCII only and ignore the locale. A byte of a multi-byte UTF-8 character is
// neither space, letter nor digit to them.
constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr bool isAlnum(char c) { return isLetter(c) || isDigit(c); }
constexpr char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Whether `text` is `word` in any case (word is lower case).
bool equalsWord(QByteArrayView text, std::string_view word)
{
    if (size_t(text.size()) != word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (lower(text[qsizetype(i)]) != word[i])
            return false;
    }
    return true;
}

// Entries must be lower case and at most 16 bytes long, or inList cannot find them.
constexpr std::string_view kScriptKeywords[] = {
    "async",     "await",  "break",  "case",   "catch",      "class",   "const", "continue", "debugger",
    "default",   "delete", "do",     "else",   "export",     "extends", "false", "finally",  "for",
    "function",  "if",     "import", "in",     "instanceof", "let",     "new",   "null",     "of",
    "return",    "static", "super",  "switch", "this",       "throw",   "true",  "try",      "typeof",
    "undefined", "var",    "void",   "while",  "with",       "yield",
};
static_assert(std::is_sorted(std::begin(kScriptKeywords), std::end(kScriptKeywords)));

// At-rules whose braces hold further rules instead of declarations: after the brace of @media a
// selector is read, after that of @font-face a property. The list must stay sorted for inList.
constexpr std::string_view kGroupRules[] = {
    "-moz-document", "container", "document", "layer", "media", "scope", "starting-style", "supports",
};

// Whether `word`, in any case, is in the sorted lower-case `list`.
template<size_t N> bool inList(const std::string_view (&list)[N], QByteArrayView word)
{
    // The word is lowered into a fixed buffer, so looking up each word of a script allocates
    // nothing. A longer word is turned down unread; the longest entry of the two lists,
    // starting-style, has 14 bytes.
    constexpr qsizetype kLongest = 16;
    if (word.isEmpty() || word.size() > kLongest)
        return false;
    std::array<char, kLongest> buffer{};
    for (qsizetype i = 0; i < word.size(); ++i)
        buffer[size_t(i)] = lower(word[i]);
    const std::string_view key(buffer.data(), size_t(word.size()));
    return std::binary_search(std::begin(list), std::end(list), key);
}

// Goes once over one line, from its first byte to its last. It borrows the line and the style
// buffer, so both must outlive it, and the buffer needs room for as many bytes as the line has.
class Reader
{
public:
    Reader(QByteArrayView line, State state, char *styles, Options options)
        : m_p(line.data())
        , m_n(line.size())
        , m_s(state)
        , m_styles(styles)
        , m_css(options.css)
    { }

    State run()
    {
        while (m_i < m_n) {
            const qsizetype before = m_i;
            // A lone LF is a display break, which the page does not hold:
            // whatever it stands in goes on after it.
            if (m_p[m_i] == '\n' && (m_i == 0 || m_p[m_i - 1] != '\r')) {
                // Only the style is taken from the state, which itself stays untouched: a
                // backslash before the break still escapes the byte after it.
                paint(m_i + 1, styleOfState());
                continue;
            }
            step();
            // Each step colours at least one byte; this is only a safety net
            // that keeps the reading going whatever a step did.
            if (m_i <= before)
                paint(before + 1, Text);
        }
        return m_s;
    }

private:
    // The style of a byte that continues what the state stands in.
    Style styleOfState() const
    {
        switch (m_s.lex) {
        case Lex::Text: return Text;
        case Lex::InTag:
        case Lex::BeforeValue: return Tag;
        case Lex::ValueDq:
        case Lex::ValueSq: return m_s.styleAttribute && m_css ? cssStyleOfState() : QuotedValue;
        case Lex::Comment: return Comment;
        case Lex::Declaration: return Declaration;
        case Lex::CData: return CData;
        case Lex::Instruction: return Instruction;
        case Lex::ScriptText:
            return m_s.js == Js::Code                                        ? Script
                   : m_s.js == Js::LineComment || m_s.js == Js::BlockComment ? ScriptComment
                                                                             : ScriptString;
        case Lex::StyleText: return m_css ? cssStyleOfState() : Text;
        }
        return Text;
    }
    // As the pieces of a style sheet colour spaces and line breaks.
    Style cssStyleOfState() const
    {
        switch (m_s.css) {
        case Css::Selector:
        case Css::Property: return StyleSheet;
        case Css::Value:
        case Css::AtRule: return CssValue;
        case Css::Comment: return CssComment;
        case Css::String: return CssString;
        }
        return StyleSheet;
    }

    // Looks ahead without a bounds check at the caller. A NUL byte in the line gives the same
    // answer as the line's end, so code that must tell them apart compares with m_n as well.
    char at(qsizetype i) const { return i < m_n ? m_p[i] : '\0'; }
    // Colours up to `to` (exclusive) and moves there.
    void paint(qsizetype to, Style style)
    {
        // Callers may ask for more than the line holds. The position never moves back, so a byte
        // once coloured is not read again.
        to = std::min(to, m_n);
        if (to > m_i)
            std::memset(m_styles + m_i, style, size_t(to - m_i));
        m_i = std::max(m_i, to);
    }
    // The first position from `from` on where `stop` holds, or `end` when there is none. It
    // neither colours nor moves; the caller passes the result to paint.
    template<typename Stop> qsizetype scan(qsizetype from, qsizetype end, Stop stop) const
    {
        while (from < end && !stop(m_p[from]))
            ++from;
        return from;
    }

    // Needs a byte at the reading position, since handlers read it unchecked; the loop in run sees
    // to that.
    void step()
    {
        switch (m_s.lex) {
        case Lex::Text: text(); return;
        case Lex::InTag: inTag(); return;
        case Lex::BeforeValue: beforeValue(); return;
        case Lex::ValueDq:
        case Lex::ValueSq: quotedValue(); return;
        case Lex::Comment: pairedEnd('-', Comment); return;
        case Lex::CData: pairedEnd(']', CData); return;
        case Lex::Declaration: untilAngle(Declaration); return;
        case Lex::Instruction: untilAngle(Instruction); return;
        case Lex::ScriptText:
            // Tested before the script's own state is looked at, so the end tag also ends an open
            // string or comment. The position is still on the '<', which text then reads as an
            // ordinary tag.
            if (endsRawText("script"))
                text();
            else
                script();
            return;
        case Lex::StyleText:
            // The same order as for scripts. With CSS colouring off the content is painted up to
            // the next '<', so that each one comes back here to be tested.
            if (endsRawText("style"))
                text();
            else if (!m_css)
                paint(scan(m_i + 1, m_n, [](char x) { return x == '<'; }), Text);
            else
                css(m_n, false);
            return;
        }
    }

    void text()
    {
        const char c = m_p[m_i];
        if (c == '<') {
            lessThan();
            return;
        }
        if (c == '&') {
            entity();
            return;
        }
        paint(scan(m_i + 1, m_n, [](char x) { return x == '<' || x == '&'; }), Text);
    }

    // Chooses by the bytes after the '<', which must be on the same line. A '<' before a space, a
    // digit or the line's end, as in "a < b", is plain text.
    void lessThan()
    {
        const char next = at(m_i + 1);
        if (isLetter(next)) {
            paint(m_i + 1, Tag);
            const QByteArrayView name = tagName();
            m_s.opens = equalsWord(name, "script")  ? Opens::Script
                        : equalsWord(name, "style") ? Opens::StyleSheet
                                                    : Opens::Nothing;
            m_s.lex = Lex::InTag;
        } else if (next == '/' && isLetter(at(m_i + 2))) {
            paint(m_i + 2, Tag);
            tagName();
            // The end tag of a script or style sheet must not open one again at its '>'.
            m_s.opens = Opens::Nothing;
            m_s.lex = Lex::InTag;
        } else if (next == '/' && at(m_i + 2) != '>' && m_i + 2 < m_n) {
            // </ and no name: read to the '>' as a declaration, as browsers do
            paint(m_i + 2, Declaration);
            m_s.lex = Lex::Declaration;
        } else if (next == '!') {
            const QByteArrayView rest(m_p + m_i, m_n - m_i);
            if (rest.startsWith("<!--")) {
                paint(m_i + 4, Comment);
                // "<!-->" and "<!--->" are whole comments
                m_s.marks = 2;
                m_s.lex = Lex::Comment;
            } else if (rest.startsWith("<![CDATA[")) {
                paint(m_i + 9, CData);
                // Starts at 0, unlike a comment: a '>' right after the opening bracket belongs to
                // the section, and two ']' must come before one that closes it.
                m_s.marks = 0;
                m_s.lex = Lex::CData;
            } else {
                paint(m_i + 2, Declaration);
                m_s.lex = Lex::Declaration;
            }
        } else if (next == '?') {
            paint(m_i + 2, Instruction);
            m_s.lex = Lex::Instruction;
        } else {
            paint(m_i + 1, Text);
        }
    }

    // The element name at the reading position, coloured.
    QByteArrayView tagName()
    {
        // Both callers have seen a letter here, so the name is not empty. The view returned points
        // into the line and is still good after paint has moved on.
        const qsizetype start = m_i;
        const qsizetype end = scan(start, m_n, [](char x) { return isSpace(x) || x == '/' || x == '>'; });
        const QByteArrayView name(m_p + start, end - start);
        paint(end, isKnownElement(name) ? Tag : UnknownTag);
        return name;
    }

    // &name; &#123; &#x1F; (a name or number without its ';' is text)
    void entity()
    {
        // In "&#123;" j passes the '#' and the digits and stops at the ';', so all six bytes are
        // painted as one. In "AT&T" no ';' follows the name, so only the '&' is painted and text
        // goes on from the T.
        qsizetype j = m_i + 1;
        if (at(j) == '#') {
            ++j;
            if (lower(at(j)) == 'x')
                j = scan(j + 1, m_n, [](char x) { return !isHexDigit(x); });
            else
                j = scan(j, m_n, [](char x) { return !isDigit(x); });
        } else {
            j = scan(j, m_n, [](char x) { return !isAlnum(x); });
        }
        // A letter or digit must stand right before j, which keeps "&;" and "&#;" as text. The
        // name is not looked up in a list of entities.
        const bool named = j > m_i + 1 && isAlnum(m_p[j - 1]);
        if (named && at(j) == ';')
            paint(j + 1, Entity);
        else
            paint(m_i + 1, Text);
    }

    // Runs at the '>' of start tags and end tags alike, and after a '/' too, so a script tag
    // written with "/>" still opens a script. The content starts with fresh script and CSS states;
    // cssAfter and cssSingleQuote need no reset, as css sets both on entering a comment or string.
    void endTag()
    {
        m_s.lex = m_s.opens == Opens::Script       ? Lex::ScriptText
                  : m_s.opens == Opens::StyleSheet ? Lex::StyleText
                                                   : Lex::Text;
        m_s.opens = Opens::Nothing;
        m_s.styleAttribute = false;
        m_s.js = Js::Code;
        m_s.css = Css::Selector;
        m_s.cssInGroup = false;
        m_s.marks = 0;
        m_s.escape = false;
    }

    void inTag()
    {
        const char c = m_p[m_i];
        if (isSpace(c)) {
            paint(scan(m_i + 1, m_n, [](char x) { return !isSpace(x); }), Tag);
        } else if (c == '>') {
            paint(m_i + 1, Tag);
            endTag();
        } else if (c == '/' && at(m_i + 1) == '>') {
            paint(m_i + 2, Tag);
            endTag();
        } else if (c == '=') {
            paint(m_i + 1, OtherInTag);
            m_s.lex = Lex::BeforeValue;
        } else if (c == '/') {
            paint(m_i + 1, OtherInTag);
        } else {
            // The first byte is taken whatever it is, so a stray quote or '<' becomes part of a
            // name and the reading still moves on.
            const qsizetype start = m_i;
            const qsizetype end =
                scan(start + 1, m_n, [](char x) { return isSpace(x) || x == '/' || x == '>' || x == '='; });
            // Set anew by each name: in a tag with a bare style followed by class="x", the flag is
            // off again before the value comes. White space around the '=' leaves it alone.
            m_s.styleAttribute = equalsWord(QByteArrayView(m_p + start, end - start), "style");
            paint(end, AttributeName);
        }
    }

    void beforeValue()
    {
        const char c = m_p[m_i];
        if (isSpace(c)) {
            paint(scan(m_i + 1, m_n, [](char x) { return !isSpace(x); }), Tag);
        } else if (c == '"' || c == '\'') {
            paint(m_i + 1, QuotedValue);
            m_s.lex = c == '"' ? Lex::ValueDq : Lex::ValueSq;
            // A style attribute holds declarations without a selector, so its CSS starts at a
            // property name.
            m_s.css = Css::Property;
            m_s.cssInGroup = false;
            m_s.marks = 0;
            m_s.escape = false;
        } else if (c == '>') {
            // no value after all: the tag ends here
            m_s.lex = Lex::InTag;
            // Handles the same '>' at once. Left unpainted, it would fall to the safety net in
            // run, which would style it as text and step over the end of the tag.
            inTag();
        } else {
            // A '/' belongs to the value: in href=/a/ the last slash is painted with it, and the
            // tag goes on to its '>'.
            paint(scan(m_i + 1, m_n, [](char x) { return isSpace(x) || x == '>'; }), UnquotedValue);
            m_s.lex = Lex::InTag;
            m_s.styleAttribute = false;
        }
    }

    void quotedValue()
    {
        const char quote = m_s.lex == Lex::ValueDq ? '"' : '\'';
        // The first matching quote ends the value, even inside an open CSS string or comment, so
        // the end is fixed before any CSS is read and css is kept from going past it.
        const auto *found = static_cast<const char *>(std::memchr(m_p + m_i, quote, size_t(m_n - m_i)));
        const qsizetype end = found ? found - m_p : m_n;
        if (m_s.styleAttribute && m_css) {
            while (m_i < end) {
                const qsizetype before = m_i;
                css(end, true);
                if (m_i <= before)
                    paint(before + 1, StyleSheet);
            }
        } else {
            paint(end, QuotedValue);
        }
        // Without a closing quote the state stays as it is, and the next line carries on inside
        // the value with the CSS state reached here.
        if (found) {
            paint(end + 1, QuotedValue);
            m_s.lex = Lex::InTag;
            m_s.styleAttribute = false;
        }
    }

    // A comment up to "-->" or a CDATA section up to "]]>".
    void pairedEnd(char mark, Style style)
    {
        // marks counts the mark bytes in a row and stops at 2, so three dashes before the '>' end
        // a comment as two do. The loop runs to the line's end by itself and therefore has to look
        // out for display breaks, which run does for the other handlers.
        while (m_i < m_n) {
            const char c = m_p[m_i];
            // Worked out before paint moves the position. Skipping the break leaves marks alone,
            // so two dashes, a lone LF and a '>' still end the comment, while a CR sets the count
            // back to 0.
            const bool displayBreak = c == '\n' && (m_i == 0 || m_p[m_i - 1] != '\r');
            paint(m_i + 1, style);
            if (displayBreak)
                continue;
            if (c == mark) {
                m_s.marks = std::uint8_t(std::min(2, m_s.marks + 1));
            } else if (c == '>' && m_s.marks == 2) {
                m_s.marks = 0;
                m_s.lex = Lex::Text;
                return;
            } else {
                m_s.marks = 0;
            }
        }
    }

    void untilAngle(Style style)
    {
        // Quotes are not heeded: the first '>' ends the piece, and without one it goes on into the
        // next line.
        const auto *found = static_cast<const char *>(std::memchr(m_p + m_i, '>', size_t(m_n - m_i)));
        if (!found) {
            paint(m_n, style);
            return;
        }
        paint(found - m_p + 1, style);
        m_s.lex = Lex::Text;
    }

    // Script and style sheets end at their end tag, wherever it stands in
    // their own language, as in a browser.
    bool endsRawText(std::string_view name)
    {
        if (m_p[m_i] != '<' || at(m_i + 1) != '/')
            return false;
        const qsizetype nameEnd = m_i + 2 + qsizetype(name.size());
        // The length is tested first, so the view never reaches past the line.
        if (nameEnd > m_n || !equalsWord(QByteArrayView(m_p + m_i + 2, qsizetype(name.size())), name))
            return false;
        const char after = at(nameEnd);
        // The name must be whole: a tag that goes on as "styles" does not end a style sheet. The
        // line's end completes a name too.
        if (nameEnd < m_n && !isSpace(after) && after != '/' && after != '>')
            return false;
        // Changes the state but colours nothing, so the caller has to go on with text at the same
        // '<'.
        m_s.lex = Lex::Text;
        return true;
    }

    // One piece of a script: up to the next '<' at most, which may end it.
    void script()
    {
        const char c = m_p[m_i];
        switch (m_s.js) {
        case Js::LineComment:
            // A lone LF is a display break, not a line end of the page.
            if (c != '\r') {
                // Stopping at '<' gives step the chance to test for the end tag. When the reading
                // already stands on a '<' that ends nothing, the scan stops at once and the m_i +
                // 1 below takes that byte.
                const qsizetype end = scan(m_i, m_n, [](char x) { return x == '\r' || x == '<'; });
                paint(std::max(end, m_i + 1), ScriptComment);
                if (at(end) == '\r')
                    m_s.js = Js::Code;
                return;
            }
            // The CR ends the comment and is itself coloured as code, below the switch.
            m_s.js = Js::Code;
            break;
        case Js::BlockComment:
            // Goes byte by byte, so step sees each '<'. marks is 1 only right after a '*' and
            // starts at 0, so the star that opens the comment cannot close it as well: slash,
            // star, slash leaves it open.
            paint(m_i + 1, ScriptComment);
            if (c == '/' && m_s.marks == 1)
                m_s.js = Js::Code;
            m_s.marks = c == '*' ? 1 : 0;
            return;
        case Js::StringDq:
        case Js::StringSq:
        case Js::Template: {
            const char quote = m_s.js == Js::StringDq ? '"' : m_s.js == Js::StringSq ? '\'' : '`';
            paint(m_i + 1, ScriptString);
            // Tested first, so an escaped quote does not end the string and a backslash before a
            // CR carries it into the next line. An unescaped CR ends a quoted string, but not a
            // template.
            if (m_s.escape)
                m_s.escape = false;
            else if (c == '\\')
                m_s.escape = true;
            else if (c == quote || (c == '\r' && m_s.js != Js::Template))
                m_s.js = Js::Code;
            return;
        }
        case Js::Code: break;
        }
        // Only code gets this far: the comment and string cases have returned, except for the CR
        // that ended a line comment.
        const char next = at(m_i + 1);
        if (c == '/' && (next == '/' || next == '*')) {
            paint(m_i + 2, ScriptComment);
            m_s.js = next == '/' ? Js::LineComment : Js::BlockComment;
            m_s.marks = 0;
        } else if (c == '"' || c == '\'' || c == '`') {
            paint(m_i + 1, ScriptString);
            m_s.js = c == '"' ? Js::StringDq : c == '\'' ? Js::StringSq : Js::Template;
            m_s.escape = false;
        } else if (isDigit(c)) {
            // Letters, '.' and '_' count as part of the number, so 0x1F, 1.5e3 and 1_000 are each
            // one piece, while 1e+5 is two numbers with code between them.
            paint(scan(m_i + 1, m_n, [](char x) { return !isAlnum(x) && x != '.' && x != '_'; }), ScriptNumber);
        } else if (isLetter(c) || c == '_' || c == '$' || (c & 0x80)) {
            const qsizetype end =
                scan(m_i + 1, m_n, [](char x) { return !(isAlnum(x) || x == '_' || x == '$' || (x & 0x80)); });
            // Bytes from 0x80 up count as part of a name, so a keyword is not picked out of a
            // longer word that goes on in non-ASCII letters.
            const bool keyword = inList(kScriptKeywords, QByteArrayView(m_p + m_i, end - m_i));
            paint(end, keyword ? ScriptKeyword : Script);
        } else {
            paint(m_i + 1, Script);
        }
    }

    // One piece of a style sheet, or of a style attribute's declarations
    // (`declarations`), not past `end`, and up to the next '<' at most.
    void css(qsizetype end, bool declarations)
    {
        const char c = m_p[m_i];
        // Bounded by `end` and not by the line, so that in a style attribute the closing quote and
        // what follows are never taken for CSS.
        const char next = m_i + 1 < end ? m_p[m_i + 1] : '\0';
        // cssAfter has to be saved before css changes, or the comment would return into itself.
        // startString keeps the same order.
        auto startComment = [&] {
            paint(m_i + 2, CssComment);
            m_s.cssAfter = m_s.css;
            m_s.css = Css::Comment;
            m_s.marks = 0;
        };
        auto startString = [&] {
            paint(m_i + 1, CssString);
            m_s.cssAfter = m_s.css;
            m_s.cssSingleQuote = c == '\'';
            m_s.css = Css::String;
            m_s.escape = false;
        };
        // Takes at least one byte, because a branch may come here on a byte its own stop names,
        // such as a '/' that opens no comment or a '<' that ends nothing.
        auto run = [&](Style style, auto stop) { paint(std::max(m_i + 1, scan(m_i, end, stop)), style); };
        auto punctuation = [&](Css then) {
            paint(m_i + 1, StyleSheet);
            m_s.css = then;
        };
        switch (m_s.css) {
        case Css::Comment:
            paint(m_i + 1, CssComment);
            if (c == '/' && m_s.marks == 1)
                m_s.css = m_s.cssAfter;
            m_s.marks = c == '*' ? 1 : 0;
            return;
        case Css::String:
            paint(m_i + 1, CssString);
            // As in a script's string, the escape is tested first, and an unescaped CR ends the
            // string, so a forgotten quote spoils one line and not the rest of the sheet.
            if (m_s.escape)
                m_s.escape = false;
            else if (c == '\\')
                m_s.escape = true;
            else if (c == (m_s.cssSingleQuote ? '\'' : '"') || c == '\r')
                m_s.css = m_s.cssAfter;
            return;
        case Css::Selector:
            if (c == '/' && next == '*') {
                startComment();
            } else if (c == '"' || c == '\'') {
                startString();
            } else if (c == '@') {
                const qsizetype nameEnd =
                    scan(m_i + 1, end, [](char x) { return !(isAlnum(x) || x == '-' || x == '_'); });
                // Kept in the state because the '{' that asks for it may come lines later. The
                // name is looked up without its '@'.
                m_s.cssGroupPrelude = inList(kGroupRules, QByteArrayView(m_p + m_i + 1, nameEnd - m_i - 1));
                paint(nameEnd, CssAtRule);
                m_s.css = Css::AtRule;
            } else if (c == '{') {
                punctuation(Css::Property);
            } else if (c == '}') {
                punctuation(Css::Selector);
                m_s.cssInGroup = false;
            } else if (isSpace(c) || c == ',' || c == ';') {
                run(StyleSheet, [](char x) { return !(isSpace(x) || x == ',' || x == ';'); });
            } else {
                run(CssSelector, [](char x) {
                    return isSpace(x) || x == '{' || x == '}' || x == ',' || x == ';' || x == '/' || x == '<' ||
                           x == '"' || x == '\'' || x == '@';
                });
            }
            return;
        case Css::AtRule:
            if (c == '/' && next == '*') {
                startComment();
            } else if (c == '"' || c == '\'') {
                startString();
            } else if (c == '{') {
                m_s.cssInGroup = m_s.cssGroupPrelude;
                // In "@media print { p { color: red } }" the first '{' leads to Selector, the
                // second to Property and the ':' to Value; the first '}' goes back to Selector,
                // where the last one stays. After @font-face the '{' leads straight to Property.
                punctuation(m_s.cssGroupPrelude ? Css::Selector : Css::Property);
            } else if (c == ';') {
                punctuation(Css::Selector);
            } else {
                run(CssValue,
                    [](char x) { return x == '{' || x == ';' || x == '/' || x == '<' || x == '"' || x == '\''; });
            }
            return;
        case Css::Property:
            if (c == '/' && next == '*') {
                startComment();
            } else if (c == ':') {
                punctuation(Css::Value);
            } else if (c == '}') {
                // A style attribute has no rule to leave, so a '}' in it keeps reading
                // declarations; in a style sheet it goes back to selectors.
                punctuation(declarations ? Css::Property : Css::Selector);
            } else if (isSpace(c) || c == ';' || c == '{') {
                run(StyleSheet, [](char x) { return !(isSpace(x) || x == ';' || x == '{'); });
            } else {
                run(CssProperty, [](char x) {
                    return isSpace(x) || x == ':' || x == ';' || x == '{' || x == '}' || x == '/' || x == '<';
                });
            }
            return;
        case Css::Value:
            if (c == '/' && next == '*') {
                startComment();
            } else if (c == '"' || c == '\'') {
                startString();
            } else if (c == ';' || c == '{') {
                punctuation(Css::Property);
            } else if (c == '}') {
                punctuation(declarations ? Css::Property : Css::Selector);
            } else {
                // Spaces, commas and colons stay in the value, which ends at a ';' or a brace. The
                // other stops are there for comments, strings and the end tag.
                run(CssValue, [](char x) {
                    return x == ';' || x == '{' || x == '}' || x == '/' || x == '<' || x == '"' || x == '\'';
                });
            }
            return;
        }
    }

    const char *m_p;
    qsizetype m_n;
    qsizetype m_i = 0;
    State m_s;
    char *m_styles;
    // Style sheets coloured as CSS; else as the text and values they stand in.
    bool m_css;
};

} // namespace

// Each line gets a new Reader, so the returned int is all that links two lines. For an empty line
// that is the state passed in, once unpacked and packed again.
LineState styleLine(QByteArrayView line, LineState state, char *styles, Options options)
{
    return Reader(line, State::unpack(state), styles, options).run().pack();
}

LineState styleLines(QByteArrayView text, LineState state, char *styles,
                     const std::function<void(LineState)> &lineEnded, Options options)
{
    const qsizetype size = text.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        // A CR with an LF behind it is passed over, so the pair stays in one line. "a\r\nb\rc\n"
        // gives "a\r\n", "b\r" and "c\n". Every line holds at least one byte, so the loop ends; an
        // empty text has no lines and returns the state unchanged.
        while (end < size && text[end] != '\n' && !(text[end] == '\r' && end + 1 < size && text[end + 1] != '\n'))
            ++end;
        end = std::min(size, end + 1);
        state = styleLine(text.sliced(start, end - start), state, styles + start, options);
        if (lineEnded)
            lineEnded(state);
        start = end;
    }
    return state;
}

bool isKnownElement(QByteArrayView name)
{
    if (name.isEmpty() || !isLetter(name[0]))
        return false;
    // Any name with a hyphen passes without a look-up, since custom elements are named by the page
    // and are in no table.
    if (name.contains('-'))
        return true;
    return HtmlElements::find(name) != nullptr;
}

const char *styleName(Style style)
{
    // Indexed by Style, so the order must be that of the enum. A new style needs its name at the
    // same place: an entry too few would shift the names or leave a null pointer at the end.
    static constexpr std::array<const char *, StyleCount> kNames = {
        "Text",           "Tag",           "Unknown tag", "Attribute name", "Quoted value",
        "Unquoted value", "Entity",        "Comment",     "Declaration",    "CDATA",
        "Instruction",    "Other in tag",  "Script",      "Script comment", "Script string",
        "Script keyword", "Script number", "Style sheet", "CSS selector",   "CSS property",
        "CSS value",      "CSS comment",   "CSS at-rule", "CSS string",
    };
    return style < StyleCount ? kNames[style] : "";
}

} // namespace MarkupColouring
