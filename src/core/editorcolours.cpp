/*
 * Builds the editor's two colour sets, one on white and one on dark grey, and does the colour
 * arithmetic that picks between them. forBackground() asks isDark(), which compares contrast
 * ratios worked out from relative luminance. Each set is built on first use and then shared by
 * reference.
 */
#include "core/editorcolours.h"

#include <algorithm>
#include <cmath>

namespace EditorColours {

namespace {

// Undoes the sRGB curve, giving light from 0 to 1. Channels up to 10 take the straight part (10 /
// 255 is about 0.039), and 11 and above the power curve.
double linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The casts keep only the low eight bits, so the shifts need no masks: 0xffefff gives 0xff, 0xef,
// 0xff.
constexpr Rgb rgb(unsigned value) { return {std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)}; }

using MarkupColouring::Style;

// Close to the colours the editor has always had, darkened where they did
// not reach the ratio on white (comments, unknown tags, unquoted values).
Set makeLight()
{
    const Rgb white = rgb(0xffffff);
    const Rgb declaration = rgb(0xefefff);
    const Rgb embedded = rgb(0xf0f0ff);
    Set set;
    // Nothing fills in a style left out below, so a new one needs a call here and in makeDark().
    auto style = [&set](Style s, unsigned fore, Rgb back) { set.styles[s] = {rgb(fore), back}; };
    style(MarkupColouring::Text, 0x000000, white);
    style(MarkupColouring::Tag, 0x000080, white);
    style(MarkupColouring::UnknownTag, 0xd00000, white);
    style(MarkupColouring::AttributeName, 0x008080, white);
    style(MarkupColouring::QuotedValue, 0x7f007f, white);
    style(MarkupColouring::UnquotedValue, 0xb000b0, rgb(0xffefff));
    style(MarkupColouring::Entity, 0x800080, white);
    // Measure a changed colour against its own background: this one on white gives a
    // contrastRatio() of about 5.2.
    style(MarkupColouring::Comment, 0x707000, white);
    style(MarkupColouring::Declaration, 0x000080, declaration);
    style(MarkupColouring::CData, 0x000000, rgb(0xffdf00));
    style(MarkupColouring::Instruction, 0x0000ff, white);
    style(MarkupColouring::OtherInTag, 0x800080, white);
    // Script and style sheet colours from here on share one background, so an embedded block shows
    // as a single tinted area.
    style(MarkupColouring::Script, 0x000000, embedded);
    style(MarkupColouring::ScriptComment, 0x007000, embedded);
    style(MarkupColouring::ScriptString, 0x7f007f, embedded);
    style(MarkupColouring::ScriptKeyword, 0x00007f, embedded);
    style(MarkupColouring::ScriptNumber, 0x007070, embedded);
    style(MarkupColouring::StyleSheet, 0x000000, embedded);
    style(MarkupColouring::CssSelector, 0x000080, embedded);
    style(MarkupColouring::CssProperty, 0x0040e0, embedded);
    style(MarkupColouring::CssValue, 0x7f007f, embedded);
    style(MarkupColouring::CssComment, 0x007000, embedded);
    style(MarkupColouring::CssAtRule, 0x686800, embedded);
    style(MarkupColouring::CssString, 0x800000, embedded);
    set.lineNumbers = {rgb(0x000000), rgb(0xe0e0e0)};
    set.caret = rgb(0x000000);
    set.problemUnderline = rgb(0xd01010);
    set.problemMarker = {rgb(0x800000), rgb(0xc00000)};
    set.tagBox = rgb(0x3584e4);
    set.tagBoxAlpha = 50;
    set.matchedBracket = {rgb(0x000000), rgb(0xc6dcf6)};
    return set;
}

// The same hues, light on a dark grey.
Set makeDark()
{
    const Rgb paper = rgb(0x1e1e1e);
    const Rgb declaration = rgb(0x262638);
    const Rgb embedded = rgb(0x1a1a2c);
    Set set;
    auto style = [&set](Style s, unsigned fore, Rgb back) { set.styles[s] = {rgb(fore), back}; };
    style(MarkupColouring::Text, 0xd8d8d8, paper);
    style(MarkupColouring::Tag, 0x7fb2ff, paper);
    style(MarkupColouring::UnknownTag, 0xff8080, paper);
    style(MarkupColouring::AttributeName, 0x4ec9b0, paper);
    style(MarkupColouring::QuotedValue, 0xe08fe0, paper);
    style(MarkupColouring::UnquotedValue, 0xff8cff, rgb(0x2a1e2a));
    style(MarkupColouring::Entity, 0xd7a0ff, paper);
    style(MarkupColouring::Comment, 0xb0b060, paper);
    style(MarkupColouring::Declaration, 0x9cb4ff, declaration);
    style(MarkupColouring::CData, 0xffd75f, rgb(0x3a3200));
    style(MarkupColouring::Instruction, 0x6fa8ff, paper);
    style(MarkupColouring::OtherInTag, 0xd7a0ff, paper);
    style(MarkupColouring::Script, 0xd8d8d8, embedded);
    style(MarkupColouring::ScriptComment, 0x6fc26f, embedded);
    style(MarkupColouring::ScriptString, 0xe08fe0, embedded);
    style(MarkupColouring::ScriptKeyword, 0x7fb2ff, embedded);
    style(MarkupColouring::ScriptNumber, 0x5fd0d0, embedded);
    style(MarkupColouring::StyleSheet, 0xd8d8d8, embedded);
    style(MarkupColouring::CssSelector, 0x7fb2ff, embedded);
    style(MarkupColouring::CssProperty, 0x8cc8ff, embedded);
    style(MarkupColouring::CssValue, 0xe08fe0, embedded);
    style(MarkupColouring::CssComment, 0x6fc26f, embedded);
    style(MarkupColouring::CssAtRule, 0xc8c870, embedded);
    style(MarkupColouring::CssString, 0xff9f7f, embedded);
    set.lineNumbers = {rgb(0xa0a0a0), rgb(0x2a2a2a)};
    set.caret = rgb(0xf0f0f0);
    set.problemUnderline = rgb(0xff6060);
    set.problemMarker = {rgb(0xffb0b0), rgb(0xff6060)};
    set.tagBox = rgb(0x5a9ef0);
    set.tagBoxAlpha = 50;
    set.matchedBracket = {rgb(0xffffff), rgb(0x2f4f78)};
    return set;
}

} // namespace

double relativeLuminance(Rgb colour)
{
    // The weights add up to 1, so white gives 1 and black 0. Green counts most: pure green gives
    // 0.7152, pure blue 0.0722.
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double contrastRatio(Rgb a, Rgb b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, black and white 1.05 / 0.05 = 21; the 0.05 also keeps the divisor above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Lays top on over. Alpha 0 gives over unchanged and 255 gives top; it must stay within that
// range, or a sum may no longer fit the byte it is cast to.
Rgb blend(Rgb over, Rgb top, int alpha)
{
    auto mix = [alpha](int under, int above) {
        // Adding 127 rounds to the nearest value instead of down: 132 laid on 255 at alpha 50 is
        // 230.88, which becomes 231, not 230.
        return std::uint8_t((under * (255 - alpha) + above * alpha + 127) / 255);
    };
    return {mix(over.r, top.r), mix(over.g, top.g), mix(over.b, top.b)};
}

// Judged by contrast rather than by an average of the channels. A tie counts as light.
bool isDark(Rgb background) { return contrastRatio(background, rgb(0xffffff)) > contrastRatio(background, {}); }

const Set &light()
{
    // Built on the first call, once even if several threads arrive together, so the reference
    // stays good for later calls.
    static const Set set = makeLight();
    return set;
}

const Set &dark()
{
    static const Set set = makeDark();
    return set;
}

// The window colour only picks the set and is not mixed into it: a mid-grey window still gets
// paper of 0xffffff or 0x1e1e1e.
const Set &forBackground(Rgb window) { return isDark(window) ? dark() : light(); }

} // namespace EditorColours
