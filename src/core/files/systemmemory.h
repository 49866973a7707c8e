#pragma once

#include <QtGlobal>

// How much more memory this process can still get: what the system has
// available (free, reclaimable and swap) within the process's own limits.
namespace SystemMemory {

// Bytes; the largest qint64 when nothing can be read.
qint64 available();

} // namespace SystemMemory
