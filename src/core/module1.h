#pragma once

#include <QString>

// Application-wide state: the file name of the last save, read by the preview.
namespace Module1 {

inline QString DocumentPath;

} // namespace Module1
