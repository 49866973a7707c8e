#pragma once

#include <QRect>
#include <QSize>

// The main window's places, in twips inside the client area, and its resize rule.
namespace MainLayout {

inline constexpr int kToolbarHeight = 405;
inline constexpr QRect kTabStrip1{0, 840, 3495, 6975};
inline constexpr QRect kDrive1{240, 1200, 2895, 315};
inline constexpr QRect kDir1{240, 1560, 2895, 3240};
inline constexpr QRect kFile1{240, 4920, 2895, 2625};
inline constexpr QRect kText1{3960, 840, 7335, 6975};
inline constexpr QSize kRestoredClient{11595, 8310};

// Text1's size for an outer window size W x H (frame, title bar and menu bar
// included). While H > 2400 it keeps 420 twips free on the right and 1185 at the
// bottom; a width that would fall below zero is zero. Otherwise (a minimised
// window) it takes W x H. The file panel keeps its design widths at every size,
// so it never covers the editor.
QSize text1Size(double outerWidth, double outerHeight);

} // namespace MainLayout
