#pragma once

#include "core/writing/markupcolouring.h"

#include <array>
#include <cstdint>

// The editor's colours: a set for light desktops and one for dark ones, each
// readable at a contrast ratio of at least 4.5 : 1 (the figure the web's
// accessibility guidelines ask of text) for every colour of text against what
// it stands on. Pure values; the document layer puts them on the editor.
namespace EditorColours {

struct Rgb
{
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    bool operator==(const Rgb &) const = default;
};

// The relative luminance of a colour in sRGB, 0 (black) to 1 (white).
double relativeLuminance(Rgb colour);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double contrastRatio(Rgb a, Rgb b);
// `over` with `top` laid on it at `alpha` (0 to 255).
Rgb blend(Rgb over, Rgb top, int alpha);
// Whether a background is dark: white text reads better on it than black.
bool isDark(Rgb background);

struct Pair
{
    Rgb fore;
    Rgb back;
};

struct Set
{
    // One pair per mark-up style.
    std::array<Pair, MarkupColouring::StyleCount> styles;
    Pair lineNumbers; // the margins, with the page check's note
    Rgb caret;
    // The page check's underline and its margin marker.
    Rgb problemUnderline;
    Pair problemMarker; // outline, fill
    // The box under a tag's name and its partner's, laid at its alpha.
    Rgb tagBox;
    int tagBoxAlpha = 0;
    Pair matchedBracket;
};

const Set &light();
const Set &dark();
// The set for a window whose background is `window`.
const Set &forBackground(Rgb window);

} // namespace EditorColours
