#pragma once

#include <QtGlobal>

// Flags such as Saved keep the program's numeric convention: True is -1, False is 0.
inline constexpr qint16 kTrue = -1;
inline constexpr qint16 kFalse = 0;
