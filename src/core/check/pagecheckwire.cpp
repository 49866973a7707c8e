/*
 * Carries a check result across a byte stream. One side passes the bytes of encodeResult() to
 * frame(); the other appends whatever arrives to a FrameReader, takes payloads from next() and
 * hands them to decodeResult(). Numbers are little-endian on any machine, and the encoder and
 * decoder must keep the same field order and widths, since nothing in the bytes names a field.
 */
#include "core/check/pagecheckwire.h"

#include <QtEndian>

#include <limits>

namespace {

void putU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putI64(QByteArray &out, qint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    out.append(bytes, 8);
}

// Reads fields in order; any read past the end leaves it failed for good.
class Fields
{
public:
    explicit Fields(QByteArrayView bytes)
        : m_bytes(bytes)
    { }

    quint32 u32()
    {
        if (!take(4))
            return 0;
        // take() has already moved m_at past the field, so the field begins four bytes back.
        return qFromLittleEndian<quint32>(m_bytes.data() + m_at - 4);
    }
    qint64 i64()
    {
        if (!take(8))
            return 0;
        return qFromLittleEndian<qint64>(m_bytes.data() + m_at - 8);
    }
    QByteArrayView bytes(quint32 count)
    {
        if (!take(count))
            return {};
        return m_bytes.sliced(m_at - qsizetype(count), qsizetype(count));
    }
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at == m_bytes.size(); }
    qsizetype left() const { return m_bytes.size() - m_at; }

private:
    bool take(quint64 count)
    {
        // Comparing with the bytes left, rather than adding count to m_at, cannot overflow however
        // large count is.
        if (!m_ok || count > quint64(m_bytes.size() - m_at)) {
            m_ok = false;
            return false;
        }
        m_at += qsizetype(count);
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// Failed comes after TooDeep in the enum, so decodeResult() refuses it, as it does the kinds after
// OtherError. Reordering either enum changes what is accepted.
constexpr quint32 kLastStatus = quint32(PageCheck::Status::TooDeep);
constexpr quint32 kLastKind = quint32(PageProblem::Kind::OtherError);
// start, length, line, column, kind and the message's length: the least a problem takes.
constexpr quint32 kLargestInt = std::numeric_limits<int>::max();
constexpr qsizetype kProblemBytes = 8 + 8 + 4 + 4 + 4 + 4;

} // namespace

QByteArray PageCheckWire::frame(QByteArrayView payload)
{
    QByteArray out;
    out.reserve(4 + payload.size());
    putU32(out, quint32(payload.size()));
    out.append(payload);
    return out;
}

void PageCheckWire::FrameReader::append(QByteArrayView bytes)
{
    if (m_failed)
        return;
    // What was handed out goes before the buffer grows again.
    if (m_read > 0 && m_read * 2 >= m_buffer.size()) {
        // Waiting until half the buffer is read keeps the copying cheap: with 60 of 100 bytes
        // read, only 40 move.
        m_buffer.remove(0, m_read);
        m_read = 0;
    }
    m_buffer.append(bytes);
}

std::optional<QByteArray> PageCheckWire::FrameReader::next()
{
    if (m_failed || pending() < 4)
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData() + m_read);
    // Tested before waiting for the payload, so an oversized frame fails on its four length bytes
    // alone.
    if (length > quint32(kMaxFrameBytes)) {
        m_failed = true;
        return std::nullopt;
    }
    // m_read stays put, so the next call reads the same length again.
    if (pending() - 4 < qsizetype(length))
        return std::nullopt;
    QByteArray payload = m_buffer.mid(m_read + 4, qsizetype(length));
    m_read += 4 + qsizetype(length);
    if (m_read == m_buffer.size()) {
        m_buffer.clear();
        m_read = 0;
    }
    return payload;
}

QByteArray PageCheckWire::encodeResult(const PageCheck::Result &result)
{
    QByteArray out;
    putU32(out, quint32(result.status));
    putU32(out, quint32(result.problems.size()));
    for (const PageProblem &problem : result.problems) {
        putI64(out, problem.start);
        putI64(out, problem.length);
        putU32(out, quint32(problem.line));
        putU32(out, quint32(problem.column));
        putU32(out, quint32(problem.kind));
        // The length sent counts UTF-8 bytes, not QString units: "é" is one unit but two bytes.
        const QByteArray message = problem.message.toUtf8();
        putU32(out, quint32(message.size()));
        out.append(message);
    }
    return out;
}

std::optional<PageCheck::Result> PageCheckWire::decodeResult(QByteArrayView bytes)
{
    Fields in(bytes);
    PageCheck::Result result;
    const quint32 status = in.u32();
    const quint32 count = in.u32();
    // Bounds count before reserve(): with 100 bytes left, 100 / 32 allows at most 3 problems.
    if (!in.ok() || status > kLastStatus || qsizetype(count) > in.left() / kProblemBytes)
        return std::nullopt;
    result.status = PageCheck::Status(status);
    result.problems.reserve(qsizetype(count));
    for (quint32 i = 0; i < count; ++i) {
        PageProblem problem;
        problem.start = in.i64();
        problem.length = in.i64();
        const quint32 line = in.u32();
        const quint32 column = in.u32();
        const quint32 kind = in.u32();
        // The inner u32() runs first and gives the length. After a failed read it returns 0 and
        // the reader stays failed, so one ok() test covers the whole problem.
        const QByteArrayView message = in.bytes(in.u32());
        if (!in.ok() || problem.start < 0 || problem.length < 0 || line > kLargestInt || column > kLargestInt ||
            kind > kLastKind)
            return std::nullopt;
        problem.line = int(line);
        problem.column = int(column);
        problem.kind = PageProblem::Kind(kind);
        problem.message = QString::fromUtf8(message);
        result.problems.append(std::move(problem));
    }
    if (!in.atEnd())
        return std::nullopt;
    return result;
}
