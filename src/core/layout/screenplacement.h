#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// Where a pop-up that opens at a point of a window may open, given the
// screens' rectangles: the editor component looks up the screen under the
// caret to place its lists and has none when the caret is beside every screen.
namespace ScreenPlacement {

// The point itself when a screen holds it with `room` to its right and below
// it. Otherwise the point of the visible area that lies on a screen and is
// nearest to it (on the nearest such screen), leaving the room where the area
// on the screen is large enough: where the view can be scrolled to bring the
// point. A point on a screen stays when the visible area is on none; a point
// beside every screen, with the visible area on none either, has no place.
std::optional<QPoint> pointOnScreen(QPoint point, QRect visibleArea, const QList<QRect> &screens,
                                    QSize room = QSize(0, 0));

} // namespace ScreenPlacement
