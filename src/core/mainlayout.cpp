/*
 * Works out the editor's size in whole twips from the outer window's.
 */
#include "core/mainlayout.h"

#include <algorithm>
#include <cmath>

QSize MainLayout::text1Size(double outerWidth, double outerHeight)
{
    if (outerHeight > 2400.0) {
        const double width = std::max(0.0, outerWidth - 420.0 - 3960.0);
        // Needs no clamp: a height above 2400 leaves more than 375.
        const double height = outerHeight - 1185.0 - 840.0;
        return {int(std::lround(width)), int(std::lround(height))};
    }
    return {int(std::lround(std::max(0.0, outerWidth))), int(std::lround(std::max(0.0, outerHeight)))};
}
