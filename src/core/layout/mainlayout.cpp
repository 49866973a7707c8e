/*
 * Derives places in twips from the window's size alone. Both functions share the 2400 limit and
 * the 1185 bottom allowance, so a shortened tab strip ends level with the editor.
 */
#include "core/layout/mainlayout.h"

#include <algorithm>
#include <cmath>

QSize MainLayout::text1Size(double outerWidth, double outerHeight)
{
    if (outerHeight > 2400.0) {
        // 3960 and 840 are kText1's left and top. The height needs no clamp, since above 2400 it
        // stays over 375.
        const double width = std::max(0.0, outerWidth - 420.0 - 3960.0);
        const double height = outerHeight - 1185.0 - 840.0;
        return {int(std::lround(width)), int(std::lround(height))};
    }
    return {int(std::lround(std::max(0.0, outerWidth))), int(std::lround(std::max(0.0, outerHeight)))};
}

MainLayout::PanelPlaces MainLayout::panelPlaces(double outerHeight, double clientHeight)
{
    PanelPlaces places{kTabStrip1, kDrive1, kDir1, kFile1};
    const double bottom = outerHeight - 1185.0;
    if (outerHeight <= 2400.0 || clientHeight >= kTabStrip1.bottom() + 1 || bottom >= kTabStrip1.bottom() + 1)
        return places;
    // What the design keeps between and below the two lists stays; the lists
    // give up the rest.
    const int gap = kFile1.top() - (kDir1.bottom() + 1);
    const int below = kTabStrip1.bottom() - kFile1.bottom();
    const int designLists = kDir1.height() + kFile1.height();
    // For H = 7000, bottom is 5815 and lists is 5815 - 1560 - 120 - 270 = 3865, split into 2135
    // for folders and 1730 for files.
    const int lists = int(std::lround(bottom)) - kDir1.top() - gap - below;
    int dirHeight = int(std::lround(double(lists) * kDir1.height() / designLists));
    int fileHeight = lists - dirHeight;
    if (fileHeight < kListMinimumHeight) {
        // When lists is below 1500, both end at 750 and the strip runs past bottom.
        fileHeight = kListMinimumHeight;
        dirHeight = std::max(kListMinimumHeight, lists - fileHeight);
    } else if (dirHeight < kListMinimumHeight) {
        dirHeight = kListMinimumHeight;
        fileHeight = std::max(kListMinimumHeight, lists - dirHeight);
    }
    places.dir1.setHeight(dirHeight);
    places.file1.moveTop(places.dir1.bottom() + 1 + gap);
    places.file1.setHeight(fileHeight);
    places.tabStrip1.setBottom(places.file1.bottom() + below);
    return places;
}
