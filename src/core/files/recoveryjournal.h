#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <vector>

// The edits a recovery copy keeps after its base text: one record per edit,
// appended as the user works. Each record carries its length and a checksum,
// so a copy cut off in the middle of a write (a kill, a power cut) gives back
// every whole record before the cut and nothing after it.
//
// A record: payload length (4 bytes), CRC-32 of the payload (4 bytes), then
// the payload: offset (8 bytes), removed length (8 bytes), inserted bytes;
// numbers little-endian. Offsets are bytes of the editor's UTF-8 text.
namespace RecoveryJournal {

struct Edit
{
    qint64 offset = 0;
    qint64 removed = 0;
    QByteArray inserted;
    bool operator==(const Edit &) const = default;
};

// The record of one edit, appended to out.
void appendRecord(QByteArray &out, const Edit &edit);
QByteArray recordsOf(const std::vector<Edit> &edits);
// How many bytes recordsOf(edits) makes, without making them.
qint64 recordsSize(const std::vector<Edit> &edits);

struct Records
{
    std::vector<Edit> edits;
    // Whether every byte was a whole, sound record; false after a cut or damage.
    bool whole = true;
};
// The records at the start of bytes, up to the first that is cut off or damaged.
Records readRecords(QByteArrayView bytes);

// Applies an edit to text; false, with text as it was, when it does not fit.
bool apply(QByteArray &text, const Edit &edit);
// Folds next into last when it goes on from it (typing on, a replacement
// after its removal, backspacing, deleting forward), so a burst of typing is
// one record: applying the result is applying both.
bool merge(Edit &last, const Edit &next);
// How much longer the text grows by the edits.
qint64 growth(const std::vector<Edit> &edits);

quint32 crc32(QByteArrayView bytes);

} // namespace RecoveryJournal
