/*
 * Builds the editor's two colour sets from one table and measures how well colours read against
 * each other. makeSet() takes the light or the dark half of each table row and adds the colours
 * that belong to no mark-up style. light() and dark() each build their set once and keep it, and
 * forBackground() picks between them by the contrast of the window's colour with white and with
 * black.
 */
#include "core/writing/editorcolours.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace EditorColours {

namespace {

// Undoes the sRGB curve, turning a stored channel into an amount of light from 0 to 1; luminance
// can only be summed from such linear values.
double linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    // The curve is a straight line near black and a power above it. Channel 10 is 0.0392 and takes
    // the line, giving about 0.003; channel 11 is 0.0431 and takes the power.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Splits 0xRRGGBB; each cast keeps the low eight bits, so 0x7fb2ff gives 127, 178, 255.
constexpr Rgb rgb(unsigned value) { return {std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)}; }

using MarkupColouring::Style;

// The light colours are close to those the editor has always had, darkened
// where they did not reach the ratio on white (comments, unknown tags,
// unquoted values); the dark ones are the same hues, light on a dark grey.
// Embedded languages and declarations stand on a tinted paper.
struct Row
{
    // The index makeSet() stores the row under, so the order of the rows does not matter.
    Style style;
    unsigned lightFore;
    unsigned lightBack;
    unsigned darkFore;
    unsigned darkBack;
};
constexpr unsigned kWhite = 0xffffff;
constexpr unsigned kGrey = 0x1e1e1e;
constexpr unsigned kLightEmbedded = 0xf0f0ff;
constexpr unsigned kDarkEmbedded = 0x1a1a2c;
constexpr Row kStyles[] = {
    {MarkupColouring::Text, 0x000000, kWhite, 0xd8d8d8, kGrey},
    {MarkupColouring::Tag, 0x000080, kWhite, 0x7fb2ff, kGrey},
    {MarkupColouring::UnknownTag, 0xd00000, kWhite, 0xff8080, kGrey},
    {MarkupColouring::AttributeName, 0x008080, kWhite, 0x4ec9b0, kGrey},
    {MarkupColouring::QuotedValue, 0x7f007f, kWhite, 0xe08fe0, kGrey},
    {MarkupColouring::UnquotedValue, 0xb000b0, 0xffefff, 0xff8cff, 0x2a1e2a},
    {MarkupColouring::Entity, 0x800080, kWhite, 0xd7a0ff, kGrey},
    {MarkupColouring::Comment, 0x707000, kWhite, 0xb0b060, kGrey},
    {MarkupColouring::Declaration, 0x000080, 0xefefff, 0x9cb4ff, 0x262638},
    {MarkupColouring::CData, 0x000000, 0xffdf00, 0xffd75f, 0x3a3200},
    {MarkupColouring::Instruction, 0x0000ff, kWhite, 0x6fa8ff, kGrey},
    {MarkupColouring::OtherInTag, 0x800080, kWhite, 0xd7a0ff, kGrey},
    {MarkupColouring::Script, 0x000000, kLightEmbedded, 0xd8d8d8, kDarkEmbedded},
    {MarkupColouring::ScriptComment, 0x007000, kLightEmbedded, 0x6fc26f, kDarkEmbedded},
    {MarkupColouring::ScriptString, 0x7f007f, kLightEmbedded, 0xe08fe0, kDarkEmbedded},
    {MarkupColouring::ScriptKeyword, 0x00007f, kLightEmbedded, 0x7fb2ff, kDarkEmbedded},
    {MarkupColouring::ScriptNumber, 0x007070, kLightEmbedded, 0x5fd0d0, kDarkEmbedded},
    {MarkupColouring::StyleSheet, 0x000000, kLightEmbedded, 0xd8d8d8, kDarkEmbedded},
    {MarkupColouring::CssSelector, 0x000080, kLightEmbedded, 0x7fb2ff, kDarkEmbedded},
    {MarkupColouring::CssProperty, 0x0040e0, kLightEmbedded, 0x8cc8ff, kDarkEmbedded},
    {MarkupColouring::CssValue, 0x7f007f, kLightEmbedded, 0xe08fe0, kDarkEmbedded},
    {MarkupColouring::CssComment, 0x007000, kLightEmbedded, 0x6fc26f, kDarkEmbedded},
    {MarkupColouring::CssAtRule, 0x686800, kLightEmbedded, 0xc8c870, kDarkEmbedded},
    {MarkupColouring::CssString, 0x800000, kLightEmbedded, 0xff9f7f, kDarkEmbedded},
};
// A style added without a row stops the build here. Only the number of rows is checked, so give
// each style exactly one: a style without a row would keep the default pair, black on black.
static_assert(std::size(kStyles) == MarkupColouring::StyleCount);

Set makeSet(bool dark)
{
    Set set;
    for (const Row &row : kStyles)
        set.styles[row.style] = {rgb(dark ? row.darkFore : row.lightFore), rgb(dark ? row.darkBack : row.lightBack)};
    if (dark) {
        set.lineNumbers = {rgb(0xa0a0a0), rgb(0x2a2a2a)};
        set.caret = rgb(0xf0f0f0);
        set.problemUnderline = rgb(0xff6060);
        set.problemMarker = {rgb(0xffb0b0), rgb(0xff6060)};
        set.tagBox = rgb(0x5a9ef0);
        set.matchedBracket = {rgb(0xffffff), rgb(0x2f4f78)};
    } else {
        set.lineNumbers = {rgb(0x000000), rgb(0xe0e0e0)};
        set.caret = rgb(0x000000);
        set.problemUnderline = rgb(0xd01010);
        set.problemMarker = {rgb(0x800000), rgb(0xc00000)};
        set.tagBox = rgb(0x3584e4);
        set.matchedBracket = {rgb(0x000000), rgb(0xc6dcf6)};
    }
    // About a fifth of full strength, so the text under the box stays readable. On white, blend()
    // turns the light set's box colour 53, 132, 228 into 215, 231, 250.
    set.tagBoxAlpha = 50;
    return set;
}

} // namespace

// The weights add up to 1, so white comes out as 1; green counts for most and blue for least.
double relativeLuminance(Rgb colour)
{
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

// The order of the arguments does not matter, as the lighter one is put on top. The 0.05 also
// keeps the divisor above zero for black.
double contrastRatio(Rgb a, Rgb b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb blend(Rgb over, Rgb top, int alpha)
{
    // Adding 127 before the division rounds to the nearest value. Alpha 0 gives back the lower
    // colour and 255 the upper one exactly; an alpha outside that range would give one of them a
    // negative weight.
    auto mix = [alpha](int under, int above) {
        return std::uint8_t((under * (255 - alpha) + above * alpha + 127) / 255);
    };
    return {mix(over.r, top.r), mix(over.g, top.g), mix(over.b, top.b)};
}

// The empty braces are black, the default Rgb. The two ratios meet at a luminance of about 0.179,
// so grey 117 still counts as dark and grey 118 as light.
bool isDark(Rgb background) { return contrastRatio(background, rgb(0xffffff)) > contrastRatio(background, {}); }

const Set &light()
{
    // Built on the first call and kept to the end of the program, so callers may hold on to the
    // reference.
    static const Set set = makeSet(false);
    return set;
}

const Set &dark()
{
    static const Set set = makeSet(true);
    return set;
}

const Set &forBackground(Rgb window) { return isDark(window) ? dark() : light(); }

} // namespace EditorColours
