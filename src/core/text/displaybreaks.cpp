#include "core/text/displaybreaks.h"

#include <algorithm>
#include <cstring>

namespace {

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The best place for a break in inserted[from, to] (offsets, a break before
// the byte there), for a display line that started `run` bytes before
// `from`: after a tag, best between two tags, near `every` bytes from the
// line's start; never past `longest`. At `end` (the end of the inserted text,
// with more of the line after it) a break is allowed too.
qsizetype chooseBreak(QByteArrayView text, qsizetype from, qsizetype to, qsizetype run,
                      const DisplayBreaks::Limits &limits)
{
    const qsizetype cap = std::min(to, from + std::max<qsizetype>(0, limits.longest - run));
    const qsizetype hi = std::clamp(from + limits.every - run, from, cap);
    const qsizetype lo = std::clamp(from + limits.every / 2 - run, from, hi);
    // A break right at `from` would leave an empty display line unless the
    // line already has bytes before it.
    const qsizetype first = run > 0 ? from : from + 1;
    // A display line does not start with a space or a tab, which would look
    // like indentation (and Enter would repeat it).
    auto blankAt = [&](qsizetype at) { return at < text.size() && (text[at] == ' ' || text[at] == '\t'); };
    auto afterTag = [&](qsizetype at) { return at > 0 && text[at - 1] == '>' && !blankAt(at); };
    auto betweenTags = [&](qsizetype at) { return afterTag(at) && at < text.size() && text[at] == '<'; };
    auto afterSpace = [&](qsizetype at) { return at > 0 && text[at - 1] == ' ' && !blankAt(at); };

    qsizetype tag = -1;
    qsizetype space = -1;
    for (qsizetype at = hi; at >= std::max(lo, first); --at) {
        if (betweenTags(at))
            return at;
        if (tag < 0 && afterTag(at))
            tag = at;
        if (space < 0 && afterSpace(at))
            space = at;
    }
    if (tag >= 0)
        return tag;
    // None in the preferred stretch: the next tag a little further on, as long
    // as the line stays within its limit.
    for (qsizetype at = std::max(hi + 1, first); at <= std::min(cap, hi + limits.every); ++at) {
        if (afterTag(at))
            return at;
    }
    if (space >= 0)
        return space;
    // No tag, no space (a long run of script or data): anywhere that does not
    // split a character.
    qsizetype at = std::max(hi, first);
    while (at < text.size() && at > from && isContinuationByte(text[at]))
        --at;
    if (at <= from && run == 0)
        at = first;
    // A piece of a text that starts inside a character (the text coming in
    // piece by piece) has its first break after that character's end.
    while (at < to && isContinuationByte(text[at]))
        ++at;
    return std::min(at, to);
}

} // namespace

namespace {

// Whether every line the insertion touches is short, judged by its line feeds
// alone: a lone CR only ever shortens a line, so a yes is always right. Much
// quicker than walking every byte, and the answer for nearly every paste and
// every Replace All of a page with ordinary lines.
bool linesFit(QByteArrayView inserted, qsizetype before, qsizetype after, qsizetype longest)
{
    const char *data = inserted.data();
    const qsizetype size = inserted.size();
    // An empty view may have no data at all, which memchr must not be given.
    if (size == 0)
        return before + after <= longest;
    qsizetype lineStart = -before;
    for (qsizetype at = 0;;) {
        const void *found = std::memchr(data + at, '\n', size_t(size - at));
        if (!found)
            return size - lineStart + after <= longest;
        const qsizetype lf = static_cast<const char *>(found) - data;
        if (lf - lineStart > longest)
            return false;
        lineStart = at = lf + 1;
    }
}

} // namespace

std::vector<qsizetype> DisplayBreaks::plan(QByteArrayView inserted, qsizetype before, qsizetype after,
                                           const Limits &limits)
{
    std::vector<qsizetype> offsets;
    const qsizetype size = inserted.size();
    if (before + size + after <= limits.longest)
        return offsets;
    if (linesFit(inserted, before, after, limits.longest))
        return offsets;
    qsizetype run = before;
    qsizetype at = 0;
    for (;;) {
        const char *data = inserted.data();
        qsizetype end = at;
        while (end < size && !isLineEnd(data[end]))
            ++end;
        const bool last = end == size;
        const qsizetype trailing = last ? after : 0;
        // Break this stretch of the line while what is left would not fit; a
        // break needs bytes before it on its display line.
        while (run + (end - at) + trailing > limits.longest && (at < end || (run > 0 && last && trailing > 0))) {
            const qsizetype breakAt = chooseBreak(inserted, at, end, run, limits);
            offsets.push_back(breakAt);
            run = 0;
            at = breakAt;
            if (breakAt == end)
                break; // what follows is the rest of a line that was there before
        }
        run += end - at;
        if (last)
            break;
        at = end + (data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1);
        run = 0;
    }
    return offsets;
}

qsizetype DisplayBreaks::splitPoint(QByteArrayView line, qsizetype caret)
{
    const qsizetype size = line.size();
    if (size < 2)
        return size;
    // What is left of the line the caret stays in: the part after the break
    // when the break goes before the caret, else the part before it.
    auto caretPart = [&](qsizetype at) { return at < caret ? size - at : at; };
    auto blankAt = [&](qsizetype at) { return line[at] == ' ' || line[at] == '\t'; };
    // After a tag (between two tags where it is as good), else after a space;
    // the caret's part as short as can be.
    qsizetype tag = -1;
    qsizetype space = -1;
    for (qsizetype at = 1; at < size; ++at) {
        if (blankAt(at))
            continue;
        if (line[at - 1] == '>') {
            if (tag < 0 || caretPart(at) < caretPart(tag) || (caretPart(at) == caretPart(tag) && line[at] == '<'))
                tag = at;
        } else if (line[at - 1] == ' ' && (space < 0 || caretPart(at) < caretPart(space))) {
            space = at;
        }
    }
    if (tag >= 0)
        return tag;
    if (space >= 0)
        return space;
    // Nothing to break after: at the caret, or the nearest character start.
    qsizetype at = std::clamp<qsizetype>(caret, 1, size - 1);
    while (at < size - 1 && isContinuationByte(line[at]))
        ++at;
    return at;
}

QByteArray DisplayBreaks::withBreaks(QByteArrayView text, const std::vector<qsizetype> &offsets)
{
    QByteArray result;
    result.reserve(text.size() + qsizetype(offsets.size()));
    qsizetype from = 0;
    for (const qsizetype offset : offsets) {
        result.append(text.sliced(from, offset - from));
        result.append(kBreak);
        from = offset;
    }
    result.append(text.sliced(from));
    return result;
}

std::vector<qsizetype> DisplayBreaks::loneLineFeeds(QByteArrayView text)
{
    std::vector<qsizetype> offsets;
    if (text.isEmpty())
        return offsets; // and memchr must not see the null data of an empty view
    const char *data = text.data();
    const char *end = data + text.size();
    for (const char *lf = data; (lf = static_cast<const char *>(std::memchr(lf, '\n', size_t(end - lf)))); ++lf) {
        if (lf == data || lf[-1] != '\r')
            offsets.push_back(lf - data);
    }
    return offsets;
}

void DisplayBreaks::reset(std::vector<qsizetype> positions)
{
    m_positions = std::move(positions);
    forgetHistory();
}

void DisplayBreaks::inserted(qsizetype position, qsizetype length, const std::vector<qsizetype> &within)
{
    auto first = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    for (auto it = first; it != m_positions.end(); ++it)
        *it += length;
    std::vector<qsizetype> added;
    added.reserve(within.size());
    for (const qsizetype offset : within)
        added.push_back(position + offset);
    m_positions.insert(first, added.begin(), added.end());
}

std::vector<qsizetype> DisplayBreaks::removed(qsizetype position, qsizetype length)
{
    auto first = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    auto last = std::lower_bound(first, m_positions.end(), position + length);
    std::vector<qsizetype> within;
    within.reserve(size_t(last - first));
    for (auto it = first; it != last; ++it)
        within.push_back(*it - position);
    for (auto it = last; it != m_positions.end(); ++it)
        *it -= length;
    m_positions.erase(first, last);
    return within;
}

void DisplayBreaks::found(qsizetype position, const std::vector<qsizetype> &within)
{
    std::vector<qsizetype> added;
    added.reserve(within.size());
    for (const qsizetype offset : within)
        added.push_back(position + offset);
    const auto at = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    m_positions.insert(at, added.begin(), added.end());
}

qsizetype DisplayBreaks::editorPosition(qsizetype textOffset) const
{
    // Break i stands before text offset positions[i] - i, which grows with i.
    qsizetype low = 0;
    qsizetype high = count();
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        if (m_positions[size_t(middle)] - middle <= textOffset)
            low = middle + 1;
        else
            high = middle;
    }
    return textOffset + low;
}

qsizetype DisplayBreaks::countBefore(qsizetype position) const
{
    return std::lower_bound(m_positions.begin(), m_positions.end(), position) - m_positions.begin();
}

bool DisplayBreaks::isBreakAt(qsizetype position) const
{
    return std::binary_search(m_positions.begin(), m_positions.end(), position);
}

QByteArray DisplayBreaks::stripped(QByteArrayView bytes, qsizetype position) const
{
    QByteArray result;
    appendStripped(result, bytes, position);
    return result;
}

void DisplayBreaks::appendStripped(QByteArray &to, QByteArrayView bytes, qsizetype position) const
{
    auto it = std::lower_bound(m_positions.begin(), m_positions.end(), position);
    const auto last = std::lower_bound(it, m_positions.end(), position + bytes.size());
    to.reserve(to.size() + bytes.size() - (last - it));
    qsizetype from = 0;
    for (; it != last; ++it) {
        const qsizetype offset = *it - position;
        to.append(bytes.sliced(from, offset - from));
        from = offset + 1;
    }
    to.append(bytes.sliced(from));
}

void DisplayBreaks::recordAction(std::vector<qsizetype> within)
{
    m_history.erase(m_history.lower_bound(m_actionsDone), m_history.end());
    if (!within.empty())
        m_history.emplace(m_actionsDone, std::move(within));
    ++m_actionsDone;
}

std::vector<qsizetype> DisplayBreaks::undoAction()
{
    if (m_actionsDone > 0)
        --m_actionsDone;
    const auto it = m_history.find(m_actionsDone);
    return it == m_history.end() ? std::vector<qsizetype>() : it->second;
}

std::vector<qsizetype> DisplayBreaks::redoAction()
{
    const auto it = m_history.find(m_actionsDone++);
    return it == m_history.end() ? std::vector<qsizetype>() : it->second;
}

void DisplayBreaks::amendAction(qsizetype action, std::vector<qsizetype> within)
{
    if (action < m_actionsDone)
        m_history[action] = std::move(within);
}

void DisplayBreaks::forgetHistory()
{
    m_history.clear();
    m_actionsDone = 0;
}
