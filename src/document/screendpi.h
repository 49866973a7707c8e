#pragma once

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

} // namespace Twips
