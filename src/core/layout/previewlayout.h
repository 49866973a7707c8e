#pragma once

#include <QRect>
#include <QSize>

// Where the browser sits inside the preview window, in twips. Kept free of
// widgets so the numbers can be checked directly.
namespace PreviewLayout {

// The hidden address strip along the top; the browser starts at its bottom edge.
inline constexpr int kStripTop = 0;
inline constexpr int kStripHeight = 675;
// 50 twips of margin at the left and at the right, 100 below the browser.
inline constexpr int kBrowserLeft = 50;
inline constexpr int kWidthMargin = 100;
inline constexpr int kBottomMargin = 100;

// The browser's size for a client area of the given size: 100 twips narrower and
// 775 twips lower; nothing while the client has no width; never negative.
QSize browserSize(QSize clientTwips);

// The browser's whole rectangle: left 50, top at the strip's bottom, sized as above.
QRect browserGeometry(QSize clientTwips);

} // namespace PreviewLayout
