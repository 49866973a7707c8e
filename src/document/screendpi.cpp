/*
 * Turns the screen's DPI and the application font's size into the factor that fixed layouts grow
 * by, capped by the screen's free area where a design size is given. Nothing is cached: each call
 * reads the current font and screen, so results can differ after either changes.
 */
#include "document/screendpi.h"

#include "core/layout/twips.h"

#include <QApplication>
#include <QFontInfo>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr double kDesignPointSize = 9.0;

const QScreen *screenOf(const QWidget *widget) { return widget ? widget->screen() : QGuiApplication::primaryScreen(); }

} // namespace

double Twips::dpiOf(const QWidget *widget)
{
    const QScreen *screen = screenOf(widget);
    if (!screen)
        return 96.0;
    const double dpi = screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : 96.0;
}

double Twips::fontScale()
{
    // What the font system really gives, so a size set in pixels counts too.
    const double points = QFontInfo(QApplication::font()).pointSizeF();
    // A 12 pt font gives 12 / 9 = 1.33, an 8 pt one 1.
    return points > kDesignPointSize ? points / kDesignPointSize : 1.0;
}

double Twips::layoutDpiOf(const QWidget *widget) { return dpiOf(widget) * fontScale(); }

double Twips::layoutPointSize(double designPointSize) { return designPointSize * fontScale(); }

QSize Twips::frameRoom() { return {16, 48}; }

double Twips::layoutScale(const QWidget *widget, QSize designTwips)
{
    const double grown = fontScale();
    const QScreen *screen = screenOf(widget);
    // An empty design size would divide by zero below.
    if (!screen || grown <= 1.0 || designTwips.isEmpty())
        return grown;
    const QSize room = screen->availableGeometry().size() - frameRoom();
    const double dpi = dpiOf(widget);
    const double fits = std::min(double(room.width()) / (designTwips.width() * dpi / kPerInch),
                                 double(room.height()) / (designTwips.height() * dpi / kPerInch));
    // The early return keeps grown above 1, so the bounds are in order, as std::clamp requires. A
    // fit of 0.8 still gives 1.
    return std::clamp(fits, 1.0, grown);
}

double Twips::layoutDpiOf(const QWidget *widget, QSize designTwips)
{
    return dpiOf(widget) * layoutScale(widget, designTwips);
}

double Twips::layoutPointSize(double designPointSize, double scale) { return designPointSize * scale; }

QFont Twips::layoutFont(double scale)
{
    QFont font = QApplication::font();
    const double grown = fontScale();
    // At 13.5 pt grown is 1.5; a scale of 1.2 gives 13.5 * 1.2 / 1.5 = 10.8 pt. QFontInfo supplies
    // the points because QFont reports -1 for a size set in pixels.
    if (scale < grown)
        font.setPointSizeF(QFontInfo(font).pointSizeF() * scale / grown);
    return font;
}
