#include "core/files/systemmemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <limits>
#include <sys/resource.h>

namespace {

// The kB figure of one "Name: value kB" line of a /proc file, or -1.
qint64 field(const QByteArray &text, const QByteArray &name)
{
    for (const QByteArray &line : text.split('\n')) {
        if (!line.startsWith(name + ':'))
            continue;
        bool ok = false;
        const qint64 kb = line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? kb * 1024 : -1;
    }
    return -1;
}

QByteArray readProc(const char *path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What is left under a limit on the process, or the largest qint64 for none.
qint64 headroom(int resource, const QByteArray &status, const QByteArray &usedField)
{
    struct rlimit limit = {};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<qint64>::max();
    const qint64 used = std::max<qint64>(field(status, usedField), 0);
    const qint64 cap = limit.rlim_cur > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                                    : qint64(limit.rlim_cur);
    return std::max<qint64>(cap - used, 0);
}

// What a control group still allows, from its limit and usage files; the
// limit may sit on any group above the process's own.
qint64 groupHeadroom(QByteArray group, const QByteArray &root, const char *limitFile, const char *usageFile)
{
    qint64 result = std::numeric_limits<qint64>::max();
    for (;;) {
        const QByteArray dir = root + (group == "/" ? QByteArray() : group);
        bool ok = false;
        const qint64 limit = readProc((dir + limitFile).constData()).trimmed().toLongLong(&ok);
        if (ok) {
            const qint64 usage = readProc((dir + usageFile).constData()).trimmed().toLongLong();
            result = std::min(result, std::max<qint64>(limit - usage, 0));
        }
        if (group == "/" || group.isEmpty())
            return result;
        group.truncate(std::max<qsizetype>(group.lastIndexOf('/'), 1));
    }
}

// A container or a session slice may hold less than the machine has.
qint64 groupsHeadroom()
{
    qint64 result = std::numeric_limits<qint64>::max();
    for (const QByteArray &line : readProc("/proc/self/cgroup").split('\n')) {
        const QList<QByteArray> parts = line.split(':');
        if (parts.size() < 3 || !parts.at(2).startsWith('/'))
            continue;
        if (parts.at(0) == "0" && parts.at(1).isEmpty())
            result = std::min(result, groupHeadroom(parts.at(2), "/sys/fs/cgroup", "/memory.max", "/memory.current"));
        else if (parts.at(1).split(',').contains("memory"))
            result = std::min(result, groupHeadroom(parts.at(2), "/sys/fs/cgroup/memory", "/memory.limit_in_bytes",
                                                    "/memory.usage_in_bytes"));
    }
    return result;
}

} // namespace

qint64 SystemMemory::available()
{
    qint64 result = std::numeric_limits<qint64>::max();
    const QByteArray meminfo = readProc("/proc/meminfo");
    const qint64 memory = field(meminfo, "MemAvailable");
    if (memory >= 0)
        result = memory + std::max<qint64>(field(meminfo, "SwapFree"), 0);
    result = std::min(result, groupsHeadroom());
    const QByteArray status = readProc("/proc/self/status");
    result = std::min(result, headroom(RLIMIT_AS, status, "VmSize"));
    result = std::min(result, headroom(RLIMIT_DATA, status, "VmData"));
    return result;
}
