#pragma once

#include <QString>

#include <memory>

class QPrinter;

namespace Printing {

// The system's default printer, or nothing when there is none.
std::unique_ptr<QPrinter> defaultPrinter();

// Prints text in the default font from the top-left of the printable area,
// wrapped to its width and cut into pages. False when the printer failed.
bool printText(const QString &text, QPrinter &printer);

} // namespace Printing
