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

// The file panel's places for an outer window height H, in twips.
struct PanelPlaces
{
    QRect tabStrip1;
    QRect drive1;
    QRect dir1;
    QRect file1;
};
// A list keeps room for a few of its lines, however short the window.
inline constexpr int kListMinimumHeight = 750;
// The design's places while the client area (clientHeight, the toolbar
// included) holds them. In a window too short for them (large fonts on a small
// screen) the tab strip ends where Text1 does (H - 1185) and the folder and
// file lists share the height left in their design proportion, each keeping
// at least kListMinimumHeight. A minimised window (H <= 2400) keeps the
// design's places.
PanelPlaces panelPlaces(double outerHeight, double clientHeight);

} // namespace MainLayout
