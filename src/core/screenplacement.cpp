/*
 * Clamps a point that lies on no screen into each screen's part of the visible area and keeps the
 * nearest result.
 */
#include "core/screenplacement.h"

#include <algorithm>
#include <limits>

namespace ScreenPlacement {

std::optional<QPoint> pointOnScreen(QPoint point, QRect visibleArea, const QList<QRect> &screens)
{
    if (std::any_of(screens.begin(), screens.end(), [point](const QRect &screen) { return screen.contains(point); }))
        return point;
    std::optional<QPoint> nearest;
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    for (const QRect &screen : screens) {
        const QRect reachable = screen.intersected(visibleArea);
        // An empty intersection has reversed edges, which std::clamp must not be given.
        if (reachable.isEmpty())
            continue;
        const QPoint candidate(std::clamp(point.x(), reachable.left(), reachable.right()),
                               std::clamp(point.y(), reachable.top(), reachable.bottom()));
        const qint64 dx = candidate.x() - point.x();
        const qint64 dy = candidate.y() - point.y();
        // Needs 64 bits: an offset of 50000 squares to 2500000000, past a 32-bit int.
        const qint64 distance = dx * dx + dy * dy;
        // Strictly less, so the earliest of equally near screens wins.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

} // namespace ScreenPlacement
