#include "core/page/editorbytesstream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The bytes of the UTF-8 sequence that starts with `lead` (1 for anything
// that cannot start one: the check then fails on it where it stands).
qsizetype sequenceLength(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }

qint64 countOf(QByteArrayView bytes, char c)
{
    qint64 count = 0;
    const char *end = bytes.data() + bytes.size();
    for (const char *at = bytes.data(); at < end; ++at) {
        at = static_cast<const char *>(std::memchr(at, c, size_t(end - at)));
        if (!at)
            break;
        ++count;
    }
    return count;
}

} // namespace

void EditorBytesStream::check(QByteArrayView piece)
{
    if (piece.isEmpty())
        return;
    if (m_head.size() < PageFile::kUtf8HeadBytes)
        m_head.append(piece.first(std::min(piece.size(), PageFile::kUtf8HeadBytes - m_head.size())));
    m_size += piece.size();

    m_crs += countOf(piece, '\r');
    m_lfs += countOf(piece, '\n');
    if (m_endsInCr && piece.front() == '\n')
        ++m_pairs;
    // A CR LF inside the piece: each LF found with a CR before it.
    const char *end = piece.data() + piece.size();
    for (const char *at = piece.data() + 1; at < end; ++at) {
        at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at)));
        if (!at)
            break;
        if (at[-1] == '\r')
            ++m_pairs;
    }
    m_endsInCr = piece.back() == '\r';

    if (m_valid)
        checkCharacters(piece);
}

void EditorBytesStream::checkCharacters(QByteArrayView piece)
{
    // A character the last piece cut off is completed from this one first.
    if (!m_cut.isEmpty()) {
        const qsizetype wanted = sequenceLength(static_cast<unsigned char>(m_cut.front())) - m_cut.size();
        const qsizetype taken = std::min(wanted, piece.size());
        m_cut.append(piece.first(taken));
        piece = piece.sliced(taken);
        if (taken < wanted)
            return;
        m_valid = PageFile::isValidUtf8(m_cut);
        m_cut.clear();
        if (!m_valid)
            return;
    }
    // A sequence the piece ends inside waits for the next.
    qsizetype start = piece.size();
    while (start > 0 && start > piece.size() - 4 && (static_cast<unsigned char>(piece[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start > 0 && start - 1 + sequenceLength(static_cast<unsigned char>(piece[start - 1])) > piece.size()) {
        m_cut = piece.sliced(start - 1).toByteArray();
        piece = piece.first(start - 1);
    }
    m_valid = PageFile::isValidUtf8(piece);
}

std::optional<PageFile::Format> EditorBytesStream::format() const
{
    const bool bom = m_head.startsWith("\xEF\xBB\xBF");
    const bool crLf = m_crs == m_pairs && m_lfs == m_pairs;
    const bool lf = m_crs == 0 && m_lfs > 0;
    if (!m_valid || !m_cut.isEmpty() || (!crLf && !lf) || !PageFile::startsAsUtf8(m_head, m_size))
        return std::nullopt;
    return PageFile::Format{"UTF-8", bom, crLf ? PageFile::LineBreaks::CrLf : PageFile::LineBreaks::Lf};
}

QByteArray EditorBytesStream::convert(QByteArrayView piece)
{
    // The byte-order mark is not text.
    if (m_converted < 3 && m_head.startsWith("\xEF\xBB\xBF")) {
        const qsizetype mark = std::min<qsizetype>(3 - m_converted, piece.size());
        m_converted += mark;
        piece = piece.sliced(mark);
    }
    m_converted += piece.size();
    QByteArray out = std::exchange(m_held, QByteArray());
    if (m_lfs > 0 && m_crs == 0) {
        // Each LF gets its CR.
        const qint64 lfs = countOf(piece, '\n');
        const qsizetype at = out.size();
        out.resize(at + piece.size() + qsizetype(lfs));
        char *to = out.data() + at;
        for (const char c : piece) {
            if (c == '\n')
                *to++ = '\r';
            *to++ = c;
        }
    } else {
        out.append(piece);
    }
    // The break the file ends in is the one saving adds: held back until
    // more text shows it was not the last.
    const qsizetype held = out.endsWith("\r\n") ? 2 : out.endsWith('\r') ? 1 : 0;
    m_held = QByteArrayView(out).last(held).toByteArray();
    out.chop(held);
    return out;
}

QByteArray EditorBytesStream::finish()
{
    QByteArray rest = std::exchange(m_held, QByteArray());
    return rest == "\r\n" ? QByteArray() : rest;
}
