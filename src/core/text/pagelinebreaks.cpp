#include "core/text/pagelinebreaks.h"

#include <cstring>

namespace PageLineBreaks {

bool onlyCrLf(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true; // an empty view may have no data to search
    const char *begin = bytes.data();
    const char *end = begin + bytes.size();
    for (const char *lf = begin; (lf = static_cast<const char *>(std::memchr(lf, '\n', size_t(end - lf)))); ++lf) {
        if (lf == begin || lf[-1] != '\r')
            return false;
    }
    for (const char *cr = begin; (cr = static_cast<const char *>(std::memchr(cr, '\r', size_t(end - cr)))); ++cr) {
        if (cr + 1 == end || cr[1] != '\n')
            return false;
    }
    return true;
}

Joined joined(QByteArrayView inserted, bool crBefore, bool lfAfter)
{
    const qsizetype size = inserted.size();
    // The CR before and the LF after make a line break of their own when
    // nothing comes between them.
    if (size == 0 && crBefore && lfAfter)
        return {};
    if (!crBefore && !lfAfter && onlyCrLf(inserted))
        return {true, {}, 0};
    const bool startsWithLf = size > 0 && inserted[0] == '\n';

    QByteArray out;
    out.reserve(size + size / 8 + 2);
    qsizetype i = 0;
    if (crBefore) {
        // The LF of the CR before: the one inserted first, or a new one.
        out.append('\n');
        if (startsWithLf)
            i = 1;
    }
    bool lfAfterJoined = false;
    for (; i < size; ++i) {
        const char c = inserted[i];
        if (c == '\r') {
            out.append('\r');
            if (i + 1 < size && inserted[i + 1] == '\n') {
                out.append('\n');
                ++i;
            } else if (i + 1 == size && lfAfter) {
                lfAfterJoined = true;
            } else {
                out.append('\n');
            }
        } else if (c == '\n') {
            out.append("\r\n");
        } else {
            out.append(c);
        }
    }
    qsizetype completing = 0;
    if (lfAfter && !lfAfterJoined) {
        out.append('\r');
        completing = 1;
    }
    return {false, out, completing};
}

qsizetype joinedOffset(QByteArrayView inserted, bool crBefore, bool lfAfter, qsizetype offset)
{
    // The bytes made of what stands before the offset, as if what follows
    // it were the edit's neighbour.
    const bool lfNext = offset < inserted.size() ? inserted[offset] == '\n' : lfAfter;
    const Joined prefix = joined(inserted.first(offset), crBefore, lfNext);
    return prefix.unchanged ? offset : prefix.bytes.size() - prefix.completing;
}

} // namespace PageLineBreaks
