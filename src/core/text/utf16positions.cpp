#include "core/text/utf16positions.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A mark about this often; a stretch between two marks is marked afresh once
// it grows past twice this.
constexpr qsizetype kEvery = 4096;

#if defined(__SSE2__)
// Sixteen bytes at a time: a continuation byte (10xxxxxx) adds nothing, the
// lead of a four-byte sequence (11110xxx) adds two units, any other byte one.
// Per-byte tallies are summed before they can overflow.
qsizetype countBlocks(const char *data, qsizetype blocks)
{
    const __m128i c0 = _mm_set1_epi8(char(0xC0));
    const __m128i c80 = _mm_set1_epi8(char(0x80));
    const __m128i f0 = _mm_set1_epi8(char(0xF0));
    const __m128i zero = _mm_setzero_si128();
    qsizetype continuation = 0;
    qsizetype fourByteLeads = 0;
    for (qsizetype done = 0; done < blocks;) {
        const qsizetype run = std::min<qsizetype>(255, blocks - done);
        __m128i cont = zero;
        __m128i lead = zero;
        for (qsizetype b = 0; b < run; ++b) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + (done + b) * 16));
            cont = _mm_sub_epi8(cont, _mm_cmpeq_epi8(_mm_and_si128(v, c0), c80));
            lead = _mm_sub_epi8(lead, _mm_cmpeq_epi8(_mm_max_epu8(v, f0), v));
        }
        const __m128i contSums = _mm_sad_epu8(cont, zero);
        const __m128i leadSums = _mm_sad_epu8(lead, zero);
        continuation += _mm_cvtsi128_si64(contSums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(contSums, contSums));
        fourByteLeads += _mm_cvtsi128_si64(leadSums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(leadSums, leadSums));
        done += run;
    }
    return blocks * 16 - continuation + fourByteLeads;
}
constexpr qsizetype kBlock = 16;
#else
qsizetype countBlocks(const char *, qsizetype) { return 0; }
constexpr qsizetype kBlock = 0;
#endif

} // namespace

qsizetype Utf16Positions::countUnits(QByteArrayView utf8)
{
    const qsizetype blocks = kBlock ? utf8.size() / kBlock : 0;
    qsizetype units = countBlocks(utf8.data(), blocks);
    for (qsizetype i = blocks * kBlock; i < utf8.size(); ++i) {
        const auto b = uchar(utf8[i]);
        units += ((b & 0xC0) != 0x80) + (b >= 0xF0);
    }
    return units;
}

Utf16Positions::Utf16Positions(Reader read, Length length)
    : m_read(std::move(read))
    , m_length(std::move(length))
{ }

void Utf16Positions::reset()
{
    m_bytes = -1;
    m_pending = {};
}

Utf16Positions::Count::Count()
    : m_marks(1, Mark{0, 0})
{ }

void Utf16Positions::Count::add(QByteArrayView utf8)
{
    // Marks where a recount would put them: every kEvery bytes from the start.
    while (!utf8.isEmpty()) {
        const qsizetype toMark = kEvery - m_bytes % kEvery;
        const qsizetype length = std::min(toMark, utf8.size());
        m_units += countUnits(utf8.first(length));
        m_bytes += length;
        utf8 = utf8.sliced(length);
        if (length == toMark)
            m_marks.push_back({m_bytes, m_units});
    }
}

void Utf16Positions::reset(Count count)
{
    // A recount puts no mark at the very end.
    if (count.m_marks.size() > 1 && count.m_marks.back().position == count.m_bytes)
        count.m_marks.pop_back();
    m_marks = std::move(count.m_marks);
    m_bytes = count.m_bytes;
    m_units = count.m_units;
    m_pending = {};
}

void Utf16Positions::aboutToInsert(qsizetype position, qsizetype bytes)
{
    settle();
    if (bytes <= 0 || m_bytes < 0)
        return;
    m_pending = {position, bytes, 0, m_bytes + bytes};
}

void Utf16Positions::aboutToRemove(qsizetype position, qsizetype bytes)
{
    settle();
    if (bytes <= 0 || m_bytes < 0)
        return;
    m_pending = {position, -bytes, countUnits(m_read(position, bytes)), m_bytes - bytes};
}

void Utf16Positions::rebuild() const
{
    m_pending = {};
    m_bytes = m_length();
    m_marks.assign(1, Mark{0, 0});
    m_units = addMarks(0, 0, m_bytes);
}

// Marks from just after `from` (with `fromUnits` before it) to before `to`,
// put in after the mark at `from`, which is the last before `to`; returns the
// units before `to`.
qsizetype Utf16Positions::addMarks(qsizetype from, qsizetype fromUnits, qsizetype to) const
{
    std::vector<Mark> added;
    qsizetype units = fromUnits;
    for (qsizetype at = from; at < to; at += kEvery) {
        const qsizetype length = std::min(kEvery, to - at);
        units += countUnits(m_read(at, length));
        if (at + length < to)
            added.push_back({at + length, units});
    }
    const auto after = std::upper_bound(m_marks.begin(), m_marks.end(), from,
                                        [](qsizetype position, const Mark &mark) { return position < mark.position; });
    m_marks.insert(after, added.begin(), added.end());
    return units;
}

void Utf16Positions::settle() const
{
    if (m_bytes < 0) {
        rebuild();
        return;
    }
    const qsizetype length = m_length();
    if (m_pending.position < 0) {
        if (length != m_bytes)
            rebuild();
        return;
    }
    if (length == m_bytes)
        return; // announced, not made yet
    if (length != m_pending.lengthAfter) {
        rebuild();
        return;
    }
    const Pending change = std::exchange(m_pending, {});
    const qsizetype p = change.position;
    const qsizetype bytes = change.bytes;
    const auto afterP = [](qsizetype position, const Mark &mark) { return position < mark.position; };
    if (bytes < 0) {
        // Marks inside what went go with it.
        const auto first = std::upper_bound(m_marks.begin(), m_marks.end(), p, afterP);
        m_marks.erase(first, std::upper_bound(first, m_marks.end(), p - bytes, afterP));
    }
    // The stretch the change fell in, from the mark before it to the next.
    size_t next = size_t(std::upper_bound(m_marks.begin(), m_marks.end(), p, afterP) - m_marks.begin());
    const Mark start = m_marks[next - 1];
    const bool hasNext = next < m_marks.size();
    const qsizetype end = (hasNext ? m_marks[next].position : m_bytes) + bytes;
    for (size_t i = next; i < m_marks.size(); ++i)
        m_marks[i].position += bytes;
    m_bytes += bytes;
    qsizetype units = -change.units;
    if (end - start.position > 2 * kEvery) {
        // Grown long: marked afresh, which counts what came in as well.
        const qsizetype endUnitsBefore = (hasNext ? m_marks[next].units : m_units) + units * (bytes < 0);
        const size_t marks = m_marks.size();
        const qsizetype endUnits = addMarks(start.position, start.units, end);
        next += m_marks.size() - marks;
        units = bytes > 0 ? endUnits - endUnitsBefore : units;
    } else if (bytes > 0) {
        units = countUnits(m_read(p, bytes));
    }
    for (size_t i = next; i < m_marks.size(); ++i)
        m_marks[i].units += units;
    m_units += units;
}

qsizetype Utf16Positions::markBefore(qsizetype position) const
{
    const auto after = std::upper_bound(m_marks.begin(), m_marks.end(), position,
                                        [](qsizetype p, const Mark &mark) { return p < mark.position; });
    return qsizetype(after - m_marks.begin()) - 1;
}

qsizetype Utf16Positions::indexOf(qsizetype position) const
{
    settle();
    position = std::clamp<qsizetype>(position, 0, m_bytes);
    const Mark &mark = m_marks[size_t(markBefore(position))];
    return mark.units + countUnits(m_read(mark.position, position - mark.position));
}

qsizetype Utf16Positions::positionOf(qsizetype index) const
{
    settle();
    if (index <= 0)
        return 0;
    if (index >= m_units)
        return m_bytes;
    const auto after = std::upper_bound(m_marks.begin(), m_marks.end(), index,
                                        [](qsizetype i, const Mark &mark) { return i < mark.units; });
    const Mark &mark = *(after - 1);
    const qsizetype end = after == m_marks.end() ? m_bytes : after->position;
    const QByteArrayView bytes = m_read(mark.position, end - mark.position);
    qsizetype units = mark.units;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes[i]);
        if ((b & 0xC0) == 0x80)
            continue; // inside a character that started before
        if (units == index)
            return mark.position + i;
        const qsizetype width = b >= 0xF0 ? 2 : 1;
        if (units + width > index)
            return mark.position + i + 4; // between the halves of a pair: after it
        units += width;
    }
    return end;
}

qsizetype Utf16Positions::units() const
{
    settle();
    return m_units;
}
