#include "core/search/search.h"

#include "core/search/replaceallpieces.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Search {

qsizetype Finder::utf8LengthAt(QByteArrayView text, qsizetype at) const
{
    if (m_cs == Qt::CaseSensitive)
        return m_utf8.size();
    const auto *data = reinterpret_cast<const unsigned char *>(text.data());
    return utf8MatchLength(data + at, data + text.size());
}

namespace {

// Qt's case folding of every UTF-16 unit taken on its own, made once. A
// surrogate folds to itself, and no other unit folds into the surrogate range.
const std::array<char16_t, 0x10000> &foldTable()
{
    static const std::array<char16_t, 0x10000> table = [] {
        std::array<char16_t, 0x10000> folded{};
        for (char32_t u = 0; u < 0x10000; ++u)
            folded[u] = char16_t(QChar::toCaseFolded(u));
        return folded;
    }();
    return table;
}

bool hasSurrogate(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); });
}

} // namespace

namespace {

// The first byte of a unit's UTF-8 form.
unsigned char utf8LeadByte(char16_t unit)
{
    if (unit < 0x80)
        return static_cast<unsigned char>(unit);
    if (unit < 0x800)
        return static_cast<unsigned char>(0xC0 | (unit >> 6));
    return static_cast<unsigned char>(0xE0 | (unit >> 12));
}

} // namespace

// In UTF-8 the text's characters are whole, so a find text without surrogates
// matches exactly where it matches in UTF-16: with case, its bytes; without,
// as many characters as it has units, each folding to the unit's folding
// (a character beyond the BMP never folds to one of its units).
void Finder::setUpUtf8Search(QStringView findText, Qt::CaseSensitivity cs)
{
    if (findText.isEmpty() || hasSurrogate(findText))
        return;
    m_utf8Search = true;
    int starts = 0;
    auto addStart = [&](char16_t unit) {
        const unsigned char byte = utf8LeadByte(unit);
        if (m_startsWith[byte])
            return;
        m_startsWith[byte] = true;
        if (starts < kMaxAlike)
            m_startBytes[size_t(starts)] = byte;
        ++starts;
    };
    if (cs == Qt::CaseSensitive) {
        m_utf8 = findText.toUtf8();
        addStart(findText.front().unicode());
    } else {
        const auto &fold = foldTable();
        m_foldedUnits.resize(findText.size());
        for (qsizetype i = 0; i < findText.size(); ++i)
            m_foldedUnits[i] = QChar(fold[findText[i].unicode()]);
        const char16_t target = fold[findText.front().unicode()];
        for (char32_t u = 0; u < 0x10000; ++u) {
            if (fold[u] == target)
                addStart(char16_t(u));
        }
    }
    m_startByteCount = starts <= kMaxAlike ? starts : 0;
}

// Without case, Qt compares folded units, folding a surrogate pair as one code
// point. A find text without surrogates can then match only units that are not
// surrogates (those fold to themselves or to code points beyond the BMP), and
// those fold one by one, so the table above decides every comparison. A find
// text with surrogates, one of a single unit with case (Qt's own search is
// vectorised there), and a character with more look-alikes than fit are left to Qt.
Finder::Finder(QStringView findText, Qt::CaseSensitivity cs)
    : m_findText(findText.toString())
    , m_cs(cs)
{
    setUpUtf8Search(findText, cs);
    if (findText.isEmpty() || hasSurrogate(findText) || (cs == Qt::CaseSensitive && findText.size() == 1))
        return;
    auto alike = [cs](char16_t unit, Alike &out) {
        if (cs == Qt::CaseSensitive) {
            out.units[0] = unit;
            out.count = 1;
            return true;
        }
        const auto &fold = foldTable();
        const char16_t target = fold[unit];
        for (char32_t u = 0; u < 0x10000; ++u) {
            if (fold[u] != target)
                continue;
            if (out.count == kMaxAlike)
                return false;
            out.units[out.count++] = char16_t(u);
        }
        return true;
    };
    if (!alike(findText.front().unicode(), m_first) || !alike(findText.back().unicode(), m_last))
        return;
    if (cs == Qt::CaseInsensitive) {
        const auto &fold = foldTable();
        m_folded.resize(findText.size());
        for (qsizetype i = 0; i < findText.size(); ++i)
            m_folded[i] = QChar(fold[findText[i].unicode()]);
    }
    m_own = true;
}

bool Finder::matchesAt(const char16_t *at) const
{
    const qsizetype size = m_findText.size();
    if (m_cs == Qt::CaseSensitive)
        return std::memcmp(at, m_findText.utf16(), size_t(size) * sizeof(char16_t)) == 0;
    const auto &fold = foldTable();
    const auto *folded = reinterpret_cast<const char16_t *>(m_folded.utf16());
    for (qsizetype i = 0; i < size; ++i) {
        if (fold[at[i]] != folded[i])
            return false;
    }
    return true;
}

qsizetype Finder::scan(const char16_t *text, qsizetype size, qsizetype from) const
{
    const qsizetype lastOffset = m_findText.size() - 1;
    const qsizetype end = size - lastOffset; // candidate starts are below end
    auto isAlike = [](const Alike &alike, char16_t unit) {
        for (int k = 0; k < alike.count; ++k) {
            if (alike.units[k] == unit)
                return true;
        }
        return false;
    };
    qsizetype i = from;
#if defined(__SSE2__)
    // Eight candidate starts at a time: the first character must be alike at
    // the start and the last one at the end.
    __m128i first[kMaxAlike];
    __m128i last[kMaxAlike];
    for (int k = 0; k < kMaxAlike; ++k) {
        first[k] = _mm_set1_epi16(short(m_first.units[std::min(k, m_first.count - 1)]));
        last[k] = _mm_set1_epi16(short(m_last.units[std::min(k, m_last.count - 1)]));
    }
    auto anyOf = [](const __m128i *values, int count, __m128i block) {
        __m128i hit = _mm_cmpeq_epi16(block, values[0]);
        for (int k = 1; k < count; ++k)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi16(block, values[k]));
        return hit;
    };
    for (; i + 8 <= end; i += 8) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i + lastOffset));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(anyOf(first, m_first.count, starts), anyOf(last, m_last.count, ends))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (matchesAt(text + i + bit / 2))
                return i + bit / 2;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; i < end; ++i) {
        if (isAlike(m_first, text[i]) && isAlike(m_last, text[i + lastOffset]) && matchesAt(text + i))
            return i;
    }
    return -1;
}

qsizetype Finder::indexIn(QStringView text, qsizetype from) const
{
    if (!m_own || from < 0)
        return text.indexOf(m_findText, from, m_cs);
    if (from + m_findText.size() > text.size())
        return -1;
    return scan(text.utf16(), text.size(), from);
}

qsizetype Finder::utf8MatchLength(const unsigned char *at, const unsigned char *end) const
{
    const auto &fold = foldTable();
    const unsigned char *p = at;
    for (const QChar wanted : m_foldedUnits) {
        if (p >= end)
            return 0;
        const unsigned char b = *p;
        char32_t unit = 0;
        int length = 0;
        if (b < 0x80) {
            unit = b;
            length = 1;
        } else if (b >= 0xC2 && b < 0xE0 && end - p >= 2) {
            unit = char32_t(b & 0x1F) << 6 | char32_t(p[1] & 0x3F);
            length = 2;
        } else if (b >= 0xE0 && b < 0xF0 && end - p >= 3) {
            unit = char32_t(b & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | char32_t(p[2] & 0x3F);
            length = 3;
        } else {
            return 0; // beyond the BMP, or not a character start
        }
        if (fold[unit] != wanted.unicode())
            return 0;
        p += length;
    }
    return p - at;
}

qsizetype Finder::indexInUtf8(QByteArrayView text, qsizetype from) const
{
    if (!m_utf8Search || from < 0)
        return -1;
    const auto *data = reinterpret_cast<const unsigned char *>(text.data());
    const qsizetype size = text.size();
    qsizetype i = from;

    if (m_cs == Qt::CaseSensitive) {
        const qsizetype length = m_utf8.size();
        const auto *find = reinterpret_cast<const unsigned char *>(m_utf8.constData());
        const qsizetype end = size - length + 1; // candidate starts are below end
#if defined(__SSE2__)
        // Sixteen candidate starts at a time, by the first and the last byte.
        const __m128i first = _mm_set1_epi8(char(find[0]));
        const __m128i last = _mm_set1_epi8(char(find[length - 1]));
        for (; i + 16 <= end; i += 16) {
            const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + length - 1));
            unsigned mask =
                unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(starts, first), _mm_cmpeq_epi8(ends, last))));
            while (mask != 0) {
                const int bit = __builtin_ctz(mask);
                if (std::memcmp(data + i + bit, find, size_t(length)) == 0)
                    return i + bit;
                mask &= mask - 1;
            }
        }
#endif
        for (; i < end; ++i) {
            if (data[i] == find[0] && std::memcmp(data + i, find, size_t(length)) == 0)
                return i;
        }
        return -1;
    }

    // Without case: a candidate starts with a byte the first unit's look-alikes
    // start with; those are never continuation bytes, so it is a character start.
    const unsigned char *end = data + size;
#if defined(__SSE2__)
    if (m_startByteCount > 0) {
        __m128i startBytes[kMaxAlike];
        for (int k = 0; k < kMaxAlike; ++k)
            startBytes[k] = _mm_set1_epi8(char(m_startBytes[size_t(std::min(k, m_startByteCount - 1))]));
        for (; i + 16 <= size; i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            __m128i hit = _mm_cmpeq_epi8(block, startBytes[0]);
            for (int k = 1; k < m_startByteCount; ++k)
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, startBytes[k]));
            unsigned mask = unsigned(_mm_movemask_epi8(hit));
            while (mask != 0) {
                const int bit = __builtin_ctz(mask);
                if (utf8MatchLength(data + i + bit, end) > 0)
                    return i + bit;
                mask &= mask - 1;
            }
        }
    }
#endif
    for (; i < size; ++i) {
        if (m_startsWith[data[i]] && utf8MatchLength(data + i, end) > 0)
            return i;
    }
    return -1;
}

// An occurrence holds as many characters as the find text has units, each of
// at most three bytes: one across the join lies in the bytes that far on
// either side of it, and none starts before an occurrence wholly in
// `before` (it would hold that one's characters and more).
qsizetype Finder::indexInUtf8(QByteArrayView before, QByteArrayView after, qsizetype from) const
{
    if (!m_utf8Search || from < 0)
        return -1;
    const qsizetype join = before.size();
    if (from < join) {
        if (const qsizetype inBefore = indexInUtf8(before, from); inBefore >= 0)
            return inBefore;
    }
    const qsizetype longest = m_cs == Qt::CaseSensitive ? m_utf8.size() : 3 * m_foldedUnits.size();
    // Around the join: a character cut at either end of the copy is outside
    // any occurrence across it (and no occurrence starts in a character).
    const qsizetype start = std::max(from, join - longest + 1);
    if (start < join) {
        const qsizetype end = std::min(after.size(), longest - 1);
        QByteArray around;
        around.reserve(join - start + end);
        around.append(before.sliced(start)).append(after.first(end));
        // One found wholly in `after` may not be its first.
        if (const qsizetype inAround = indexInUtf8(around, 0); inAround >= 0 && start + inAround < join)
            return start + inAround;
    }
    const qsizetype inAfter = indexInUtf8(after, std::max<qsizetype>(from - join, 0));
    return inAfter < 0 ? -1 : join + inAfter;
}

namespace {

qsizetype searchWith(const Finder &finder, qsizetype start, QStringView text, QStringView findText)
{
    const std::optional<qsizetype> from = searchIndex(start, text.size());
    if (!from)
        return 0;
    if (findText.isEmpty()) {
        const bool partsPair = *from > 0 && text[*from - 1].isHighSurrogate() && text[*from].isLowSurrogate();
        const qsizetype at = partsPair ? *from + 1 : *from;
        return at < text.size() ? at + 1 : 0;
    }
    const qsizetype index = finder.indexIn(text, *from);
    return index < 0 ? 0 : index + 1;
}

} // namespace

std::optional<qsizetype> searchIndex(qsizetype start, qsizetype textLength)
{
    start = std::max<qsizetype>(start, 1);
    if (textLength == 0 || start > textLength)
        return std::nullopt;
    return start - 1;
}

qsizetype search(qsizetype start, QStringView text, QStringView findText, Qt::CaseSensitivity cs)
{
    return searchWith(Finder(findText, cs), start, text, findText);
}

// The longest string a QString can be, with room for its terminator.
constexpr qint64 kMaxUnits = (std::numeric_limits<qsizetype>::max() - 64) / qint64(sizeof(char16_t));

qint64 resultUnits(qint64 start, qint64 count, qint64 replacementSize, qint64 findSize)
{
    qint64 grown = 0;
    qint64 units = 0;
    if (__builtin_mul_overflow(count, replacementSize - findSize, &grown) ||
        __builtin_add_overflow(start, grown, &units) || units > kMaxUnits)
        return kTooLarge;
    return units;
}

namespace {

// The whole text Replace All leaves, and where its last insertion ends.
struct Replaced
{
    QString text;
    qsizetype caret = 0;
};

std::optional<Replaced> replaceAllText(QStringView text, qsizetype selectionStart, qsizetype selectionLength,
                                       qsizetype searchPos, QStringView findText, QStringView replacement,
                                       Qt::CaseSensitivity cs,
                                       const std::function<bool(const ReplaceAllSize &)> &canHold)
{
    const qsizetype selStart = std::clamp<qsizetype>(selectionStart, 0, text.size());
    const qsizetype selEnd = selStart + std::clamp<qsizetype>(selectionLength, 0, text.size() - selStart);

    // The first replacement takes whatever is selected.
    if (canHold && resultUnits(text.size(), 1, replacement.size(), selEnd - selStart) == kTooLarge)
        return std::nullopt;
    QString first;
    first.reserve(text.size() - (selEnd - selStart) + replacement.size());
    first.append(text.first(selStart)).append(replacement).append(text.sliced(selEnd));
    qsizetype caret = selStart + replacement.size();

    // One finder for the whole pass: hundreds of thousands of searches on a large page.
    const Finder finder(findText, cs);
    auto next = [&](qsizetype start) { return searchWith(finder, start, first, findText); };

    qsizetype pos = next(searchPos + 1);
    // Counted before anything is built: a result that cannot be held (an empty
    // find text puts the replacement before every character) is refused
    // before it takes the memory.
    if (canHold) {
        qint64 matches = 0;
        for (qsizetype p = pos; p > 0; p = next(p - 1 + findText.size() + 2))
            ++matches;
        if (!canHold({matches + 1, resultUnits(first.size(), matches, replacement.size(), findText.size())}))
            return std::nullopt;
    }
    if (pos == 0)
        return Replaced{first, caret};

    // Everything after an inserted replacement is still untouched text of
    // `first`, so each later search can run on `first` itself: a search that the
    // loop starts at match + len(replacement) + 1 in the changed text starts at
    // match + len(findText) + 1 here.
    QString out;
    out.reserve(replacement.size() > findText.size() ? first.size() + first.size() / 8 : first.size());
    qsizetype copied = 0;
    while (pos > 0) {
        const qsizetype match = pos - 1;
        out.append(QStringView(first).sliced(copied, match - copied)).append(replacement);
        caret = out.size();
        copied = match + findText.size();
        pos = next(copied + 2);
    }
    out.append(QStringView(first).sliced(copied));
    return Replaced{out, caret};
}

} // namespace

TextEdit replaceAllEdit(QStringView text, qsizetype selectionStart, qsizetype selectionLength, qsizetype searchPos,
                        QStringView findText, QStringView replacement, Qt::CaseSensitivity cs)
{
    return *replaceAllEdit(text, selectionStart, selectionLength, searchPos, findText, replacement, cs, {});
}

std::optional<TextEdit> replaceAllEdit(QStringView text, qsizetype selectionStart, qsizetype selectionLength,
                                       qsizetype searchPos, QStringView findText, QStringView replacement,
                                       Qt::CaseSensitivity cs,
                                       const std::function<bool(const ReplaceAllSize &)> &canHold)
{
    std::optional<Replaced> replaced =
        replaceAllText(text, selectionStart, selectionLength, searchPos, findText, replacement, cs, canHold);
    if (!replaced)
        return std::nullopt;
    Replaced &result = *replaced;
    const QStringView out(result.text);

    // Keep the edit to the changed span: fewer bytes for the editor to take in
    // and to hold in its undo history.
    const qsizetype common = std::min(text.size(), out.size());
    qsizetype prefix = std::mismatch(text.begin(), text.begin() + common, out.begin()).first - text.begin();
    qsizetype suffix =
        std::mismatch(text.rbegin(), text.rbegin() + (common - prefix), out.rbegin()).first - text.rbegin();

    // Never cut through a surrogate pair or a CR LF.
    auto splits = [text](qsizetype at) {
        if (at <= 0 || at >= text.size())
            return false;
        return (text[at - 1].isHighSurrogate() && text[at].isLowSurrogate()) ||
               (text[at - 1] == u'\r' && text[at] == u'\n');
    };
    if (splits(prefix))
        --prefix;
    if (splits(text.size() - suffix))
        --suffix;

    TextEdit edit;
    edit.start = prefix;
    edit.end = text.size() - suffix;
    // Cut down in place: on a large page the span is most of the text, and a
    // fresh copy of it would cost as much again.
    result.text.truncate(out.size() - suffix);
    result.text.remove(0, prefix);
    edit.text = std::move(result.text);
    edit.caret = result.caret;
    return edit;
}

qsizetype replaceAllSearchFrom(const Utf8ReplaceAll &in, qsizetype selectionStartUnits, qsizetype textBytes,
                               QStringView replacement, qsizetype searchPos,
                               const std::function<qsizetype(qsizetype)> &utf8Offset)
{
    const qsizetype selectionBytes = in.selectionEnd - in.selectionStart;
    const qsizetype replacementBytes = QStringView(replacement).toUtf8().size();
    const qsizetype firstUnits = in.textUnits - in.selectionUnits + replacement.size();
    if (searchPos >= firstUnits)
        return textBytes - selectionBytes + replacementBytes;
    if (searchPos <= selectionStartUnits)
        return utf8Offset(searchPos);
    if (searchPos >= selectionStartUnits + replacement.size())
        return utf8Offset(searchPos - replacement.size() + in.selectionUnits) - selectionBytes + replacementBytes;
    qsizetype inside = searchPos - selectionStartUnits;
    if (replacement[inside - 1].isHighSurrogate() && replacement[inside].isLowSurrogate())
        ++inside; // between the halves of a pair: after it
    return in.selectionStart + replacement.first(inside).toUtf8().size();
}

std::optional<Utf8Edit> replaceAllUtf8Edit(const Utf8ReplaceAll &in, const Finder &finder, QStringView replacement,
                                           const std::function<bool(const ReplaceAllSize &)> &canHold)
{
    const std::optional<Utf8Replacements> replacements = findUtf8Replacements(in, finder, replacement, canHold);
    if (!replacements)
        return std::nullopt;
    // One piece for the whole change.
    constexpr qsizetype kWhole = std::numeric_limits<qsizetype>::max() / 2;
    Utf8Edit whole;
    forEachUtf8Piece(
        *replacements, replacement.toUtf8(), {kWhole, kWhole},
        [&in](qsizetype start, qsizetype end) { return in.utf8.sliced(start, end - start).toByteArray(); },
        [&whole](const Utf8Edit &edit) { whole = edit; });
    whole.caret = replacements->resultBytes - replacements->caretTail;
    return whole;
}

} // namespace Search
