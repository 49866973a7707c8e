#include "document/screendpi.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

double Twips::dpiOf(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return 96.0;
    const double dpi = screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : 96.0;
}
