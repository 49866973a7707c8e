#include "core/search/replaceallpieces.h"

#include <algorithm>

namespace Search {

namespace {

bool continuation(char byte) { return (uchar(byte) & 0xC0) == 0x80; }

// The text with the selection replaced, searched without being made: the old
// bytes before the selection, a small copy of the replacement with enough of
// the old text either side for any occurrence across its ends, and the old
// bytes after it.
class ReplacedText
{
public:
    ReplacedText(const Utf8ReplaceAll &in, QByteArrayView replacement8)
        : m_old(in.utf8)
        , m_selStart(in.selectionStart)
        , m_selEnd(in.selectionEnd)
        , m_replacement(replacement8)
        , m_after(in.selectionStart + replacement8.size())
    {
        // An occurrence holds find text's units folded one for one: at most
        // three bytes each.
        const qsizetype reach = 3 * in.findUnits + 4;
        m_seamStart = std::max<qsizetype>(0, m_selStart - reach);
        while (m_seamStart > 0 && continuation(m_old[m_seamStart]))
            --m_seamStart;
        qsizetype tailEnd = std::min(m_old.size(), m_selEnd + reach);
        while (tailEnd < m_old.size() && continuation(m_old[tailEnd]))
            ++tailEnd;
        m_seam.reserve(m_selStart - m_seamStart + m_replacement.size() + tailEnd - m_selEnd);
        m_seam.append(m_old.sliced(m_seamStart, m_selStart - m_seamStart))
            .append(m_replacement)
            .append(m_old.sliced(m_selEnd, tailEnd - m_selEnd));
    }

    qsizetype size() const { return m_old.size() - (m_selEnd - m_selStart) + m_replacement.size(); }
    qsizetype selectionStart() const { return m_selStart; }
    qsizetype afterReplacement() const { return m_after; }
    // A position before the replacement or from its end on, in the old text.
    qsizetype toOld(qsizetype at) const { return at < m_after ? at : at - m_after + m_selEnd; }

    char at(qsizetype at) const
    {
        if (at < m_selStart)
            return m_old[at];
        if (at < m_after)
            return m_replacement[at - m_selStart];
        return m_old[at - m_after + m_selEnd];
    }

    // The bytes [from, to) near the replacement.
    QByteArrayView seamBytes(qsizetype from, qsizetype to) const
    {
        return QByteArrayView(m_seam).sliced(from - m_seamStart, to - from);
    }

    qsizetype find(const Finder &finder, qsizetype from) const
    {
        if (from < m_seamStart) {
            const qsizetype found = finder.indexInUtf8(before(), from);
            if (found >= 0 && found < m_seamStart)
                return found;
        }
        if (from < m_after) {
            const qsizetype start = std::max(from, m_seamStart);
            const qsizetype found = finder.indexInUtf8(m_seam, start - m_seamStart);
            if (found >= 0 && found + m_seamStart < m_after)
                return found + m_seamStart;
        }
        const qsizetype found = finder.indexInUtf8(behind(), std::max(from, m_after) - m_after);
        return found < 0 ? -1 : found + m_after;
    }

    qsizetype lengthAt(const Finder &finder, qsizetype at) const
    {
        if (at < m_seamStart)
            return finder.utf8LengthAt(before(), at);
        if (at < m_after)
            return finder.utf8LengthAt(m_seam, at - m_seamStart);
        return finder.utf8LengthAt(behind(), at - m_after);
    }

private:
    QByteArrayView before() const { return m_old.first(m_selStart); }
    QByteArrayView behind() const { return m_old.sliced(m_selEnd); }

    QByteArrayView m_old;
    qsizetype m_selStart;
    qsizetype m_selEnd;
    QByteArrayView m_replacement;
    qsizetype m_after;
    qsizetype m_seamStart = 0;
    QByteArray m_seam;
};

struct Match
{
    qsizetype at;
    qsizetype length;
};

// The loop's occurrences in the text with the selection replaced, each
// handed to `found`; returns how many.
qint64 eachMatch(const ReplacedText &text, const Finder &finder, qsizetype searchFrom,
                 const std::function<void(Match)> &found)
{
    qint64 count = 0;
    qsizetype pos = searchFrom >= text.size() ? -1 : text.find(finder, searchFrom);
    while (pos >= 0) {
        const qsizetype length = text.lengthAt(finder, pos);
        if (found)
            found({pos, length});
        ++count;
        // The loop's next search starts one UTF-16 unit past what follows
        // the match: one character, as no occurrence starts inside a pair.
        const qsizetype end = pos + length;
        if (end >= text.size())
            break;
        const auto b = uchar(text.at(end));
        pos = text.find(finder, end + (b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4));
    }
    return count;
}

} // namespace

std::optional<Utf8Replacements> findUtf8Replacements(const Utf8ReplaceAll &in, const Finder &finder,
                                                     QStringView replacement,
                                                     const std::function<bool(const ReplaceAllSize &)> &canHold)
{
    const QByteArray replacement8 = replacement.toUtf8();
    if (canHold && resultUnits(in.textUnits, 1, replacement.size(), in.selectionUnits) == kTooLarge)
        return std::nullopt;
    const ReplacedText text(in, replacement8);

    // Stored as they are found while that stays small beside the page;
    // otherwise counted first, so a result that cannot be held is refused
    // before the list of its matches takes the memory.
    std::vector<Match> matches;
    const size_t storeAtMost = size_t(in.utf8.size() / 64 + 4096);
    bool stored = true;
    const qint64 count = eachMatch(text, finder, in.searchFrom, [&](Match match) {
        if (!stored)
            return;
        if (matches.size() < storeAtMost) {
            matches.push_back(match);
        } else {
            stored = false;
            matches = {};
        }
    });
    if (canHold) {
        const qint64 firstUnits = in.textUnits - in.selectionUnits + replacement.size();
        if (!canHold({count + 1, resultUnits(firstUnits, count, replacement.size(), in.findUnits)}))
            return std::nullopt;
    }
    if (!stored) {
        matches.reserve(size_t(count));
        eachMatch(text, finder, in.searchFrom, [&](Match match) { matches.push_back(match); });
    }

    Utf8Replacements out;
    out.oldBytes = in.utf8.size();
    out.starts.reserve(matches.size() + 1);
    out.lengths.reserve(matches.size() + 1);
    qsizetype delta = 0; // the result's offsets less the old text's
    // In the result: after the last replacement; with none, after the selection.
    qsizetype caret = text.afterReplacement();
    auto add = [&](qsizetype start, qsizetype oldLength, qsizetype newLength) {
        out.starts.push_back(start);
        out.lengths.push_back(quint32(oldLength));
        delta += newLength - oldLength;
    };

    // The selection's replacement takes every occurrence that overlaps it.
    const bool selectionChanges = in.selectionStart != in.selectionEnd || !replacement8.isEmpty();
    const qsizetype selStart = text.selectionStart();
    const qsizetype after = text.afterReplacement();
    bool selectionAdded = !selectionChanges;
    std::vector<Match> overlapping;
    auto addSelection = [&] {
        selectionAdded = true;
        qsizetype from = selStart;
        qsizetype to = after;
        for (const Match &m : overlapping) {
            from = std::min(from, m.at);
            to = std::max(to, m.at + m.length);
        }
        QByteArray edit;
        qsizetype copied = from;
        for (const Match &m : overlapping) {
            edit.append(text.seamBytes(copied, m.at)).append(replacement8);
            copied = m.at + m.length;
        }
        edit.append(text.seamBytes(copied, to));
        const qsizetype oldLength = text.toOld(to) - from;
        const qsizetype resultStart = from + delta;
        // The caret goes after the last replacement so far: one inside this
        // edit, or the selection's own where nothing came before.
        if (!overlapping.empty())
            caret = resultStart + (edit.size() - (to - copied));
        else if (out.starts.empty())
            caret = resultStart + edit.size();
        out.selectionEdit = qsizetype(out.starts.size());
        out.selectionEditLength = oldLength;
        out.starts.push_back(from);
        out.lengths.push_back(0);
        delta += edit.size() - oldLength;
        out.selectionEditText = std::move(edit);
    };
    for (const Match &m : matches) {
        if (!selectionAdded && m.at < after && m.at + m.length > selStart) {
            overlapping.push_back(m);
            continue;
        }
        if (!selectionAdded && m.at >= after)
            addSelection();
        const qsizetype start = selectionAdded ? text.toOld(m.at) : m.at;
        caret = start + delta + replacement8.size();
        add(start, m.length, replacement8.size());
    }
    if (!selectionAdded)
        addSelection();
    out.resultBytes = out.oldBytes + delta;
    out.caretTail = out.resultBytes - caret;
    return out;
}

void forEachUtf8Piece(const Utf8Replacements &r, QByteArrayView replacement8, Utf8PieceLimits limits,
                      const std::function<QByteArray(qsizetype, qsizetype)> &read,
                      const std::function<void(const Utf8Edit &)> &apply)
{
    const auto count = qsizetype(r.starts.size());
    auto newText = [&](qsizetype i) {
        return i == r.selectionEdit ? QByteArrayView(r.selectionEditText) : replacement8;
    };
    auto end = [&r](qsizetype i) { return r.oldEnd(i); };
    const qsizetype caret = r.resultBytes - r.caretTail;
    qsizetype delta = 0;
    for (qsizetype i = 0; i < count;) {
        const qsizetype pieceStart = r.starts[size_t(i)];
        qsizetype j = i;
        // A piece ends two bytes or more before the next, so that neither edit
        // can reach the other (a CR LF kept whole takes one byte more).
        while (j + 1 < count) {
            const qsizetype gap = r.starts[size_t(j + 1)] - end(j);
            if (gap >= 2 && (gap > limits.apartBytes || end(j + 1) - pieceStart > limits.pieceBytes))
                break;
            ++j;
        }
        const qsizetype pieceEnd = end(j);
        // With the old byte either side, to keep a CR LF whole.
        const qsizetype contextStart = std::max<qsizetype>(0, pieceStart - 1);
        const qsizetype contextEnd = std::min(r.oldBytes, pieceEnd + 1);
        const QByteArray context = read(contextStart, contextEnd);
        const QByteArrayView old = QByteArrayView(context).sliced(pieceStart - contextStart, pieceEnd - pieceStart);
        QByteArray text;
        qsizetype newSize = 0;
        for (qsizetype k = i; k <= j; ++k)
            newSize += newText(k).size() + (k < j ? r.starts[size_t(k + 1)] - end(k) : 0);
        text.reserve(newSize + 2);
        for (qsizetype k = i; k <= j; ++k) {
            text.append(newText(k));
            if (k < j)
                text.append(old.sliced(end(k) - pieceStart, r.starts[size_t(k + 1)] - end(k)));
        }
        const qsizetype grown = text.size() - old.size();

        // Cut down to what changes, never inside a character (the piece's
        // ends are characters' ends) or a CR LF.
        const qsizetype common = std::min(old.size(), text.size());
        qsizetype prefix = std::mismatch(old.begin(), old.begin() + common, text.cbegin()).first - old.begin();
        qsizetype suffix =
            std::mismatch(old.rbegin(), old.rbegin() + (common - prefix), text.crbegin()).first - old.rbegin();
        auto inside = [&](qsizetype at) { return at < old.size() && continuation(old[at]); };
        while (prefix > 0 && inside(prefix))
            --prefix;
        while (suffix > 0 && inside(old.size() - suffix))
            --suffix;
        Utf8Edit edit;
        edit.start = pieceStart + prefix;
        edit.end = pieceEnd - suffix;
        if (edit.start == edit.end && prefix + suffix == common && old.size() == text.size()) {
            i = j + 1; // nothing changes
            continue;
        }
        text.truncate(text.size() - suffix);
        text.remove(0, prefix);
        auto oldByte = [&](qsizetype at) { return context[at - contextStart]; };
        auto splitsLineBreak = [&](qsizetype at) {
            return at > contextStart && at < contextEnd && oldByte(at - 1) == '\r' && oldByte(at) == '\n';
        };
        if (splitsLineBreak(edit.start))
            text.prepend(oldByte(--edit.start));
        if (splitsLineBreak(edit.end))
            text.append(oldByte(edit.end++));
        edit.text = std::move(text);
        edit.caret = caret - (edit.start + delta);
        delta += grown;
        apply(edit);
        i = j + 1;
    }
}

} // namespace Search
