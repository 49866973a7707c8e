#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

// Where a pop-up that opens at a point of a window may open, given the
// screens' rectangles: the editor component looks up the screen under the
// caret to place its lists and has none when the caret is beside every screen.
namespace ScreenPlacement {

// The point itself when a screen holds it. Otherwise the point of the visible
// area that lies on a screen and is nearest to it (on the nearest such screen),
// where the view can be scrolled to bring the point; none when the visible area
// is on no screen at all.
std::optional<QPoint> pointOnScreen(QPoint point, QRect visibleArea, const QList<QRect> &screens);

} // namespace ScreenPlacement
