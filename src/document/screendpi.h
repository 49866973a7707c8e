#pragma once

class QWidget;

namespace Twips {

// The logical DPI of the screen the widget is on (96 on a plain desktop).
double dpiOf(const QWidget *widget);

} // namespace Twips
