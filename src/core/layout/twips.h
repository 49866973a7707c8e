#pragma once

#include <QRect>
#include <QSize>
#include <cmath>

// Sizes and places are kept in twips (1440 to the inch) and turned into pixels
// once, at the widget edge, with the screen's logical DPI (document/screendpi.h).
namespace Twips {

constexpr double kPerInch = 1440.0;

inline int toPixels(double twips, double dpi) { return int(std::lround(twips * dpi / kPerInch)); }
inline double fromPixels(double pixels, double dpi) { return pixels * kPerInch / dpi; }

inline QSize toPixels(QSize twips, double dpi) { return {toPixels(twips.width(), dpi), toPixels(twips.height(), dpi)}; }
inline QRect toPixels(QRect twips, double dpi)
{
    return {toPixels(twips.x(), dpi), toPixels(twips.y(), dpi), toPixels(twips.width(), dpi),
            toPixels(twips.height(), dpi)};
}

} // namespace Twips
