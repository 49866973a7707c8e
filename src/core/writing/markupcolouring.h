#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <functional>

// The editor's colouring of HTML mark-up (UTF-8 bytes), one line at a time:
// each byte gets a style, and what is still open at the line's end (a tag, a
// comment, a script, a style sheet) is a small state the next line starts
// from. So colouring can start at any line whose previous line's state is
// known, and a line break inside a tag or comment carries on as the mark-up
// does. It reads any bytes at all and never fails: mark-up it does not
// understand is text.
namespace MarkupColouring {

// Style numbers as the editor component keeps them (below its predefined
// styles, which start at 32).
enum Style : std::uint8_t {
    Text = 0,
    Tag,        // a known element's name and the tag's < > </ />
    UnknownTag, // an element name HTML does not have
    AttributeName,
    QuotedValue,
    UnquotedValue,
    Entity, // &amp; &#169; &#xA9;
    Comment,
    Declaration, // <!DOCTYPE ...> and other <!...>
    CData,       // <![CDATA[ ... ]]>
    Instruction, // <? ... >
    OtherInTag,  // = and stray characters between attributes
    Script,      // the content of <SCRIPT>
    ScriptComment,
    ScriptString,
    ScriptKeyword,
    ScriptNumber,
    StyleSheet, // the content of <STYLE> and style="...": punctuation, spaces
    CssSelector,
    CssProperty,
    CssValue,
    CssComment,
    CssAtRule,
    CssString,
    StyleCount
};

// A short name of each style, for the editor's style descriptions.
const char *styleName(Style style);

// The state between two bytes of the page, packed into an int for the editor
// component's per-line state. 0 is the start of a page (plain text).
using LineState = int;
constexpr LineState kStartOfPage = 0;

struct Options
{
    // The content of <STYLE> and style="..." coloured as CSS; when off, as
    // the text and the attribute values around them.
    bool css = true;
};

// Colours `line` (any bytes; normally one line with its line break), starting
// in `state`: styles[i] becomes the style of line[i]. Returns the state after
// its last byte. Nothing is read before or past the line.
LineState styleLine(QByteArrayView line, LineState state, char *styles, Options options = {});
// The same for a text of whole lines, each coloured from the state the one
// before it left, as the editor colours them: a line ends after an LF, or
// after a CR with no LF behind it. `lineEnded`, when given, is told each
// line's end state in turn.
LineState styleLines(QByteArrayView text, LineState state, char *styles,
                     const std::function<void(LineState)> &lineEnded = {}, Options options = {});

// True when `name` (any case) is an element of HTML, old presentational ones
// included, or a custom element (a name with a hyphen).
bool isKnownElement(QByteArrayView name);

} // namespace MarkupColouring
