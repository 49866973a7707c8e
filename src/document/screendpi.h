#pragma once

#include <QFont>
#include <QSize>

class QWidget;

namespace Twips {

// The logical DPI of the screen the widget is on (96 on a plain desktop).
double dpiOf(const QWidget *widget);

// The application font's size against the 9 pt the fixed layouts were drawn
// for (Qt's own default here); 1 at that size or below.
double fontScale();

// The DPI the fixed layouts (twips) are turned into pixels with: the screen's,
// grown by fontScale(), so a larger application font enlarges them as a denser
// screen does and every caption keeps its room.
double layoutDpiOf(const QWidget *widget);

// A point size of a fixed layout's own font, grown with the application font
// as the layout is.
double layoutPointSize(double designPointSize);

// How far a fixed-size window of designTwips (its client area) grows on the
// widget's screen (the primary one for null): with the application font, but
// only as far as the window, with room for its frame and title bar, fits the
// screen's available area; never below 1, the design at the screen's own DPI.
double layoutScale(const QWidget *widget, QSize designTwips);

// The room a window's frame and title bar take beside its client area, in
// pixels, allowed for before the window manager has told.
QSize frameRoom();

// The screen's DPI grown by layoutScale(widget, designTwips).
double layoutDpiOf(const QWidget *widget, QSize designTwips);

// A fixed layout's own font size in a layout grown by scale.
double layoutPointSize(double designPointSize, double scale);

// The application font for the controls of a layout grown by scale: as it is,
// unless the layout could not grow as far as the font did; then as much
// smaller as the layout is, so its text still fits the controls.
QFont layoutFont(double scale);

} // namespace Twips
