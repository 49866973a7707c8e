/*
 * Tests the wanted point first, then clamps it into each screen's overlap with the visible area
 * and keeps the nearest result.
 */
#include "core/layout/screenplacement.h"

#include <algorithm>
#include <limits>

namespace ScreenPlacement {

std::optional<QPoint> pointOnScreen(QPoint point, QRect visibleArea, const QList<QRect> &screens, QSize room)
{
    // QRect::contains is false for a null rectangle, so the default room of 0 x 0 is widened to 1
    // x 1.
    const QRect needed(point, room.expandedTo(QSize(1, 1)));
    auto holds = [](const QRect &need) { return [need](const QRect &screen) { return screen.contains(need); }; };
    if (std::any_of(screens.begin(), screens.end(), holds(needed)))
        return point;
    std::optional<QPoint> nearest;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (const QRect &screen : screens) {
        const QRect reachable = screen.intersected(visibleArea);
        if (reachable.isEmpty())
            continue;
        // With an overlap of 0 to 99 and a room of 30, right is 69. If the room exceeds the
        // overlap, the range shrinks to its left or top edge, which keeps std::clamp's bounds in
        // order.
        const int right = std::max(reachable.left(), reachable.right() - room.width());
        const int bottom = std::max(reachable.top(), reachable.bottom() - room.height());
        const QPoint candidate(std::clamp(point.x(), reachable.left(), right),
                               std::clamp(point.y(), reachable.top(), bottom));
        const qint64 dx = candidate.x() - point.x();
        const qint64 dy = candidate.y() - point.y();
        const qint64 distance = dx * dx + dy * dy;
        // On a tie the earlier screen in the list wins.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = candidate;
        }
    }
    // No part of the view on a screen to move it to: a point already on one stays.
    if (!nearest && std::any_of(screens.begin(), screens.end(), holds(QRect(point, QSize(1, 1)))))
        return point;
    return nearest;
}

} // namespace ScreenPlacement
