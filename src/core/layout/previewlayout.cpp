#include "core/layout/previewlayout.h"

#include <algorithm>

QSize PreviewLayout::browserSize(QSize clientTwips)
{
    if (clientTwips.width() <= 0)
        return {0, 0};
    const int width = clientTwips.width() - kWidthMargin;
    const int height = clientTwips.height() - (kStripTop + kStripHeight) - kBottomMargin;
    // A client smaller than the margins leaves no room at all rather than a
    // negative size the widget could not take.
    return {std::max(width, 0), std::max(height, 0)};
}

QRect PreviewLayout::browserGeometry(QSize clientTwips)
{
    return {QPoint(kBrowserLeft, kStripTop + kStripHeight), browserSize(clientTwips)};
}
