#include "core/pagefile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstring>

namespace PageFile {

namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

// Lone CR and lone LF become CR LF; the editor holds only CR LF.
QString withCrLf(QString text)
{
    qsizetype lone = 0;
    const qsizetype size = text.size();
    const QChar *data = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == kCr) {
            if (i + 1 < size && data[i + 1] == kLf)
                ++i;
            else
                ++lone;
        } else if (data[i] == kLf) {
            ++lone;
        }
    }
    if (lone == 0)
        return text;

    QString result;
    result.reserve(size + lone);
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = data[i];
        if (c == kCr) {
            result += QLatin1String("\r\n");
            if (i + 1 < size && data[i + 1] == kLf)
                ++i;
        } else if (c == kLf) {
            result += QLatin1String("\r\n");
        } else {
            result += c;
        }
    }
    return result;
}

// Whether every CR in the file's bytes is followed by an LF and every LF follows
// a CR. Both encodings keep CR and LF as bytes of their own, so then the text
// needs no line-break pass at all; memchr looks at a large page in a few ms.
bool onlyCrLf(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true; // and memchr must not see the null data of an empty array
    const char *begin = bytes.data();
    const char *end = begin + bytes.size();
    qsizetype pairs = 0;
    for (const char *cr = begin; (cr = static_cast<const char *>(std::memchr(cr, '\r', size_t(end - cr)))); ++cr) {
        if (cr + 1 == end || cr[1] != '\n')
            return false;
        ++pairs;
    }
    qsizetype lfs = 0;
    for (const char *lf = begin; (lf = static_cast<const char *>(std::memchr(lf, '\n', size_t(end - lf)))); ++lf)
        ++lfs;
    return lfs == pairs;
}

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; ask the converter once
// which characters those bytes stand for, so writing can map them back.
const std::array<char16_t, 32> &windows1252HighTable()
{
    static const std::array<char16_t, 32> table = [] {
        std::array<char16_t, 32> result{};
        QByteArray bytes;
        for (int b = 0x80; b < 0xA0; ++b)
            bytes.append(char(b));
        QStringDecoder decoder("windows-1252", QStringDecoder::Flag::Stateless);
        const QString chars = decoder.decode(bytes);
        for (int i = 0; i < 32; ++i)
            result[size_t(i)] = i < chars.size() ? chars.at(i).unicode() : char16_t(0x80 + i);
        return result;
    }();
    return table;
}

QString decodeWindows1252(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252", QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    if (decoder.isValid())
        return decoder.decode(bytes);
    // Without the converter, map the bytes ourselves with the same table
    // (Latin-1 outside 0x80..0x9F).
    const auto &high = windows1252HighTable();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        *out++ = (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return text;
}

QByteArray encodeWindows1252(const QString &text)
{
    const auto &high = windows1252HighTable();
    const qsizetype size = text.size();
    // One byte per character; only references make it longer.
    QByteArray bytes(size, Qt::Uninitialized);
    char *out = bytes.data();
    qsizetype used = 0;
    const QChar *in = text.constData();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out[used++] = char(c);
            continue;
        }
        int found = -1;
        for (int k = 0; k < 32; ++k) {
            if (high[size_t(k)] == c) {
                found = k;
                break;
            }
        }
        if (found >= 0) {
            out[used++] = char(0x80 + found);
            continue;
        }
        char32_t codePoint = c;
        if (QChar::isHighSurrogate(c) && i + 1 < size && in[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(c, in[i + 1].unicode());
            ++i;
        }
        const QByteArray reference = "&#" + QByteArray::number(quint32(codePoint)) + ';';
        // The reference replaces one or two characters already counted.
        bytes.resize(bytes.size() + reference.size());
        out = bytes.data();
        std::memcpy(out + used, reference.constData(), size_t(reference.size()));
        used += reference.size();
    }
    bytes.resize(used);
    return bytes;
}

} // namespace

Decoded decode(const QByteArray &bytes)
{
    Decoded result;
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    // Stateless, so a truncated sequence at the end counts as an error
    // instead of being held back for more input.
    // The byte-order mark is taken off here, so the decoder must keep a second one.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bom ? bytes.sliced(3) : bytes);
    if (!utf8.hasError()) {
        result.encoding = bom ? Encoding::Utf8WithBom : Encoding::Utf8;
    } else {
        text = decodeWindows1252(bytes);
        result.encoding = Encoding::Windows1252;
    }
    if (!onlyCrLf(bytes))
        text = withCrLf(std::move(text));
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    result.text = std::move(text);
    return result;
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        // Plain ASCII eight bytes at a time: the bulk of any page.
        if (end - p >= 8) {
            quint64 chunk;
            std::memcpy(&chunk, p, 8);
            if ((chunk & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0; // no overlong forms
            else if (b == 0xED)
                high = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += length;
    }
    return true;
}

std::optional<EditorBytes> asEditorBytes(QByteArray &bytes)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArrayView body = QByteArrayView(bytes).sliced(bom ? 3 : 0);
    if (!onlyCrLf(body) || !isValidUtf8(body))
        return std::nullopt;
    EditorBytes result;
    result.encoding = bom ? Encoding::Utf8WithBom : Encoding::Utf8;
    result.utf8 = std::move(bytes);
    bytes = QByteArray();
    if (bom)
        result.utf8.remove(0, 3);
    if (result.utf8.endsWith("\r\n"))
        result.utf8.chop(2);
    return result;
}

QByteArray encodeUtf8Text(QByteArrayView editorUtf8, Encoding encoding)
{
    QByteArray bytes;
    bytes.reserve(editorUtf8.size() + 5);
    if (encoding == Encoding::Utf8WithBom)
        bytes.append("\xEF\xBB\xBF");
    bytes.append(editorUtf8);
    bytes.append("\r\n");
    return bytes;
}

QByteArray encode(const QString &text, Encoding encoding)
{
    QByteArray bytes;
    switch (encoding) {
    case Encoding::Utf8: bytes = text.toUtf8(); break;
    case Encoding::Utf8WithBom: bytes = "\xEF\xBB\xBF" + text.toUtf8(); break;
    case Encoding::Windows1252: bytes = encodeWindows1252(text); break;
    }
    bytes.append("\r\n");
    return bytes;
}

} // namespace PageFile
