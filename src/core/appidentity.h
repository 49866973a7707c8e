#pragma once

#include "version.h"

#include <QString>

// The program's name and version, as shown on the splash and in message boxes.
namespace AppIdentity {

inline QString title() { return QStringLiteral("Quillmere"); }
inline constexpr int major = QUILLMERE_VERSION_MAJOR;
inline constexpr int minor = QUILLMERE_VERSION_MINOR;
inline constexpr int revision = QUILLMERE_VERSION_PATCH;
inline QString version() { return QStringLiteral(QUILLMERE_VERSION_STRING); }

// The splash's version line: "Version " and the three numbers in plain decimal.
inline QString versionLine() { return QStringLiteral("Version %1.%2.%3").arg(major).arg(minor).arg(revision); }

// The line naming the makers, on the splash and in About.
inline QString notice() { return QStringLiteral("\u00A9 2026 The Quillmere developers"); }

} // namespace AppIdentity
