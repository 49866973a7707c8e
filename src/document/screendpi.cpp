/*
 * Asks Qt for the screen's DPI and the font's size on every call and caches nothing, so pixel
 * sizes worked out earlier go stale when either changes.
 */
#include "document/screendpi.h"

#include <QApplication>
#include <QFontInfo>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

constexpr double kDesignPointSize = 9.0;

} // namespace

double Twips::dpiOf(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return 96.0;
    const double dpi = screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : 96.0;
}

double Twips::fontScale()
{
    // What the font system really gives, so a size set in pixels counts too.
    const double points = QFontInfo(QApplication::font()).pointSizeF();
    // A 12 pt font gives 12 / 9, about 1.33; 8 pt gives 1, so layouts never shrink.
    return points > kDesignPointSize ? points / kDesignPointSize : 1.0;
}

double Twips::layoutDpiOf(const QWidget *widget) { return dpiOf(widget) * fontScale(); }

double Twips::layoutPointSize(double designPointSize) { return designPointSize * fontScale(); }
