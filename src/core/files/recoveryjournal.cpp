/*
 * Turns edits into a journal of bytes and back. appendRecord() frames an edit, readRecords()
 * undoes the framing and stops at the first record whose length or checksum does not hold, and
 * apply() replays an edit on a text. Edits must be applied in their order, as each offset counts
 * in the text the earlier ones left. merge() folds an edit into the one before it, so that fewer
 * records are needed.
 */
#include "core/files/recoveryjournal.h"

#include <QtEndian>

#include <array>

namespace RecoveryJournal {

namespace {

constexpr qsizetype kFrame = 8;    // length and checksum
constexpr qsizetype kNumbers = 16; // offset and removed length

const std::array<quint32, 256> &crcTable()
{
    // Built once, on the first call: entry i is what eight single-bit steps make of byte i, so
    // crc32() can go a byte at a time.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

void appendNumber(QByteArray &out, quint64 value)
{
    const quint64 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&little), sizeof little);
}

void appendNumber32(QByteArray &out, quint32 value)
{
    const quint32 little = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&little), sizeof little);
}

} // namespace

quint32 crc32(QByteArrayView bytes)
{
    const std::array<quint32, 256> &table = crcTable();
    quint32 c = 0xFFFFFFFFU;
    for (const char byte : bytes)
        c = table[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFU;
}

void appendRecord(QByteArray &out, const Edit &edit)
{
    QByteArray payload;
    payload.reserve(kNumbers + edit.inserted.size());
    appendNumber(payload, quint64(edit.offset));
    appendNumber(payload, quint64(edit.removed));
    payload.append(edit.inserted);
    // The length leaves out the frame: inserting "abc" gives a length of 19 and a record of 27
    // bytes.
    appendNumber32(out, quint32(payload.size()));
    appendNumber32(out, crc32(payload));
    out.append(payload);
}

QByteArray recordsOf(const std::vector<Edit> &edits)
{
    QByteArray out;
    out.reserve(recordsSize(edits));
    for (const Edit &edit : edits)
        appendRecord(out, edit);
    return out;
}

qint64 recordsSize(const std::vector<Edit> &edits)
{
    qint64 size = 0;
    for (const Edit &edit : edits)
        size += kFrame + kNumbers + edit.inserted.size();
    return size;
}

Records readRecords(QByteArrayView bytes)
{
    Records records;
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < kFrame) {
            records.whole = false;
            break;
        }
        const auto length = qsizetype(qFromLittleEndian<quint32>(bytes.data() + at));
        const quint32 sum = qFromLittleEndian<quint32>(bytes.data() + at + 4);
        // Checked before sliced(), which needs a range inside the bytes. A payload under 16 bytes
        // could not hold the two numbers; exactly 16 is a plain removal.
        if (length < kNumbers || length > bytes.size() - at - kFrame) {
            records.whole = false;
            break;
        }
        const QByteArrayView payload = bytes.sliced(at + kFrame, length);
        if (crc32(payload) != sum) {
            records.whole = false;
            break;
        }
        Edit edit;
        edit.offset = qint64(qFromLittleEndian<quint64>(payload.data()));
        edit.removed = qint64(qFromLittleEndian<quint64>(payload.data() + 8));
        edit.inserted = payload.sliced(kNumbers).toByteArray();
        records.edits.push_back(std::move(edit));
        at += kFrame + length;
    }
    return records;
}

bool apply(QByteArray &text, const Edit &edit)
{
    // The removal is compared with what is left after the offset, because adding two damaged
    // numbers could overflow. In a text of 10 bytes, offset 8 with 3 removed fails, as only 2 are
    // left.
    if (edit.offset < 0 || edit.removed < 0 || edit.offset > text.size() || edit.removed > text.size() - edit.offset)
        return false;
    text.replace(edit.offset, edit.removed, edit.inserted);
    return true;
}

bool merge(Edit &last, const Edit &next)
{
    // Where the inserted bytes end once last is applied, which is the text next.offset counts in.
    const qint64 lastEnd = last.offset + last.inserted.size();
    // Typing on: "ab" at 5 followed by "c" at 7 becomes "abc" at 5.
    if (next.removed == 0 && next.offset == lastEnd) {
        last.inserted.append(next.inserted);
        return true;
    }
    if (!next.inserted.isEmpty())
        return false;
    // Backspacing over what last inserted: "abc" at 5, then one byte removed at 7, leaves "ab". A
    // removal reaching further back than the insertion is not folded.
    if (next.offset + next.removed == lastEnd && next.removed <= last.inserted.size()) {
        last.inserted.chop(next.removed);
        return true;
    }
    if (!last.inserted.isEmpty())
        return false;
    // Backspacing in older text: one byte removed at 7, then one at 6, becomes two removed at 6.
    if (next.offset + next.removed == last.offset) {
        last.offset = next.offset;
        last.removed += next.removed;
        return true;
    }
    // Deleting forward keeps the offset, since the text behind moves up to it.
    if (next.offset == last.offset) {
        last.removed += next.removed;
        return true;
    }
    return false;
}

qint64 growth(const std::vector<Edit> &edits)
{
    qint64 grown = 0;
    for (const Edit &edit : edits)
        grown += edit.inserted.size() - edit.removed;
    return grown;
}

} // namespace RecoveryJournal
