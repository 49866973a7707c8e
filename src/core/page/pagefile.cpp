#include "core/page/pagefile.h"

#include "core/page/characterescapes.h"
#include "core/page/charsetprescan.h"
#include "core/page/editorbytesstream.h"
#include "core/page/encodinglabels.h"

#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cstring>
#include <vector>

namespace PageFile {

namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

// The encodings that have a way of their own here; everything else goes
// through QStringDecoder/QStringEncoder by name (ICU underneath).
enum class Kind { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Windows1252, Iso885916, Other };

Kind kindOf(const QByteArray &name)
{
    static const std::pair<const char *, Kind> known[] = {
        {"UTF-8", Kind::Utf8},
        {"UTF-16LE", Kind::Utf16LE},
        {"UTF-16BE", Kind::Utf16BE},
        {"UTF-32LE", Kind::Utf32LE},
        {"UTF-32BE", Kind::Utf32BE},
        {"windows-1252", Kind::Windows1252},
        {"ISO-8859-16", Kind::Iso885916},
    };
    for (const auto &[knownName, kind] : known) {
        if (name.compare(knownName, Qt::CaseInsensitive) == 0)
            return kind;
    }
    return Kind::Other;
}

QStringConverter::Encoding qtEncoding(Kind kind)
{
    switch (kind) {
    case Kind::Utf16LE: return QStringConverter::Utf16LE;
    case Kind::Utf16BE: return QStringConverter::Utf16BE;
    case Kind::Utf32LE: return QStringConverter::Utf32LE;
    case Kind::Utf32BE: return QStringConverter::Utf32BE;
    default: return QStringConverter::Utf8;
    }
}

QByteArray byteOrderMark(Kind kind)
{
    switch (kind) {
    case Kind::Utf8: return QByteArray("\xEF\xBB\xBF");
    case Kind::Utf16LE: return QByteArray("\xFF\xFE");
    case Kind::Utf16BE: return QByteArray("\xFE\xFF");
    case Kind::Utf32LE: return QByteArray("\xFF\xFE\0\0", 4);
    case Kind::Utf32BE: return QByteArray("\0\0\xFE\xFF", 4);
    default: return {};
    }
}

// --- Line breaks -----------------------------------------------------------

struct BreakCount
{
    qsizetype crLf = 0;
    qsizetype loneCr = 0;
    qsizetype loneLf = 0;
};

// Through indexOf, which looks at many characters at a time: a large page
// has few breaks for its length.
BreakCount countBreaks(QStringView text)
{
    BreakCount count;
    qsizetype lfs = 0;
    for (qsizetype at = text.indexOf(kCr); at >= 0; at = text.indexOf(kCr, at + 1)) {
        if (at + 1 < text.size() && text[at + 1] == kLf)
            ++count.crLf;
        else
            ++count.loneCr;
    }
    for (qsizetype at = text.indexOf(kLf); at >= 0; at = text.indexOf(kLf, at + 1))
        ++lfs;
    count.loneLf = lfs - count.crLf;
    return count;
}

// Lone CR and lone LF become CR LF; the editor holds only CR LF.
QString withCrLf(const QString &text, qsizetype lone)
{
    QString result;
    result.reserve(text.size() + lone);
    const qsizetype size = text.size();
    const QChar *data = text.constData();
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

// The editor's text with its breaks in LF style, and the final break.
QString withLf(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result += QLatin1Char('\n');
    return result;
}

// --- Encodings of one byte per character, by table -----------------------

// Each byte's character and back. Every byte has a character of its own, so a
// page comes back byte for byte.
struct ByteTable
{
    std::array<char16_t, 256> toChar{};
    std::vector<qint16> toByte = std::vector<qint16>(0x10000, -1);
};

// Windows-1252 as ICU's converter gives it. The five bytes it leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of the
// same number, as in browsers.
const ByteTable &windows1252()
{
    static const ByteTable table = [] {
        ByteTable result;
        for (int b = 0; b < 256; ++b) {
            QStringDecoder decoder("windows-1252", QStringDecoder::Flag::Stateless);
            const QString c = decoder.isValid() ? decoder.decode(QByteArray(1, char(b))) : QString();
            char16_t unit = char16_t(b);
            if (!decoder.hasError() && c.size() == 1 && c.at(0) != QChar::ReplacementCharacter &&
                result.toByte[c.at(0).unicode()] < 0)
                unit = c.at(0).unicode();
            if (result.toByte[unit] >= 0)
                unit = char16_t(b); // never two bytes for one character
            result.toChar[size_t(b)] = unit;
            result.toByte[unit] = qint16(b);
        }
        return result;
    }();
    return table;
}

// ISO-8859-16 (Romanian and its neighbours), which ICU does not carry: ASCII
// and the C1 controls as they are, the upper half from this table.
const ByteTable &iso885916()
{
    static constexpr char16_t kUpperHalf[96] = {
        0x00A0, 0x0104, 0x0105, 0x0141, 0x20AC, 0x201E, 0x0160, 0x00A7, 0x0161, 0x00A9, 0x0218, 0x00AB, 0x0179, 0x00AD,
        0x017A, 0x017B, 0x00B0, 0x00B1, 0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7, 0x017E, 0x010D, 0x0219, 0x00BB,
        0x0152, 0x0153, 0x0178, 0x017C, 0x00C0, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0106, 0x00C6, 0x00C7, 0x00C8, 0x00C9,
        0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x0110, 0x0143, 0x00D2, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x015A,
        0x0170, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x0118, 0x021A, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x0107,
        0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x0111, 0x0144, 0x00F2, 0x00F3,
        0x00F4, 0x0151, 0x00F6, 0x015B, 0x0171, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF,
    };
    static const ByteTable table = [] {
        ByteTable result;
        for (int b = 0; b < 256; ++b) {
            const char16_t unit = b < 0xA0 ? char16_t(b) : kUpperHalf[b - 0xA0];
            result.toChar[size_t(b)] = unit;
            result.toByte[unit] = qint16(b);
        }
        return result;
    }();
    return table;
}

QString decodeByTable(QByteArrayView bytes, const ByteTable &table)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(table.toChar[static_cast<unsigned char>(byte)]);
    return text;
}

QByteArray encodeByTable(QStringView text, const ByteTable &table)
{
    // One pass in the common case; a character the code page lacks sends the
    // whole text through the escapes (which need its context) once.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text) {
        const qint16 byte = table.toByte[c.unicode()];
        if (byte < 0) {
            const auto holds = [&table](char32_t codePoint) {
                return codePoint <= 0xFFFF && table.toByte[codePoint] >= 0;
            };
            return encodeByTable(CharacterEscapes::escaped(text, holds), table);
        }
        *out++ = char(byte);
    }
    return bytes;
}

QString decodeWindows1252(QByteArrayView bytes) { return decodeByTable(bytes, windows1252()); }

// --- Any other encoding, through Qt and ICU by name ------------------------

// Whether one code point survives the encoding on its own: encoded without a
// substitute and decoded back to itself (a one-way "best fit" does not count).
class HoldsCache
{
public:
    explicit HoldsCache(QByteArray name)
        : m_name(std::move(name))
    { }

    bool operator()(char32_t codePoint)
    {
        if (codePoint <= 0xFFFF) {
            quint8 &known = m_bmp[codePoint];
            if (known == 0)
                known = test(codePoint) ? 1 : 2;
            return known == 1;
        }
        const auto it = m_others.constFind(codePoint);
        if (it != m_others.constEnd())
            return *it;
        const bool holds = test(codePoint);
        m_others.insert(codePoint, holds);
        return holds;
    }

private:
    bool test(char32_t codePoint) const
    {
        if (QChar::isSurrogate(codePoint))
            return false;
        const QString one = QString::fromUcs4(&codePoint, 1);
        QStringEncoder encoder(m_name.constData(), QStringEncoder::Flag::Stateless);
        const QByteArray bytes = encoder.encode(one);
        if (encoder.hasError())
            return false;
        QStringDecoder decoder(m_name.constData(), QStringDecoder::Flag::Stateless);
        const QString back = decoder.decode(bytes);
        return !decoder.hasError() && back == one;
    }

    QByteArray m_name;
    std::vector<quint8> m_bmp = std::vector<quint8>(0x10000, 0); // 0 unknown, 1 holds, 2 does not
    QHash<char32_t, bool> m_others;
};

QByteArray encodeByName(QStringView text, const QByteArray &name)
{
    {
        QStringEncoder encoder(name.constData(), QStringEncoder::Flag::Stateless);
        QByteArray bytes = encoder.encode(text);
        if (!encoder.hasError()) {
            QStringDecoder decoder(name.constData(), QStringDecoder::Flag::Stateless);
            const QString back = decoder.decode(bytes);
            if (!decoder.hasError() && back == text)
                return bytes;
        }
    }
    // Some characters did not survive: find them and write them as escapes.
    HoldsCache holds(name);
    const QString escaped = CharacterEscapes::escaped(text, std::ref(holds));
    QStringEncoder encoder(name.constData(), QStringEncoder::Flag::Stateless);
    return encoder.encode(escaped);
}

bool knownByName(const QByteArray &name)
{
    return QStringEncoder(name.constData()).isValid() && QStringDecoder(name.constData()).isValid();
}

// The text in the encoding, without a byte-order mark.
QByteArray encodeBody(QStringView text, Kind kind, const QByteArray &name)
{
    switch (kind) {
    case Kind::Utf8: return text.toUtf8();
    case Kind::Windows1252: return encodeByTable(text, windows1252());
    case Kind::Iso885916: return encodeByTable(text, iso885916());
    case Kind::Other: return encodeByName(text, name);
    default: {
        QStringEncoder encoder(qtEncoding(kind), QStringEncoder::Flag::Stateless);
        return encoder.encode(text);
    }
    }
}

bool hasLoneSurrogate(QStringView text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// The bytes as text in the encoding, when that reading is exact: no byte the
// encoding does not define, and writing the text back gives the same bytes.
std::optional<QString> decodeAs(QByteArrayView body, Kind kind, const QByteArray &name)
{
    switch (kind) {
    case Kind::Utf8: {
        // The check stops at the first byte that is not UTF-8, which in an
        // 8-bit page is near the start: no conversion of the whole page for nothing.
        if (!isValidUtf8(body))
            return std::nullopt;
        // Stateless, so a truncated sequence at the end counts as an error
        // instead of being held back; a second byte-order mark is a character.
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString text = decoder.decode(body);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
    case Kind::Windows1252: return decodeWindows1252(body);
    case Kind::Iso885916: return decodeByTable(body, iso885916());
    case Kind::Other:
        if (!knownByName(name))
            return std::nullopt;
        break;
    default: break;
    }
    QStringDecoder decoder = kind == Kind::Other
                                 ? QStringDecoder(name.constData(), QStringDecoder::Flag::Stateless |
                                                                        QStringDecoder::Flag::ConvertInitialBom)
                                 : QStringDecoder(qtEncoding(kind), QStringDecoder::Flag::Stateless |
                                                                        QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(body);
    // The editor holds UTF-8, which has no room for half a surrogate pair.
    if (decoder.hasError() || hasLoneSurrogate(text))
        return std::nullopt;
    if (encodeBody(text, kind, name) != body)
        return std::nullopt;
    return text;
}

// --- Which encoding --------------------------------------------------------

struct Candidate
{
    Kind kind;
    QByteArray name;
    bool bom = false;
};

const char *nameOf(Kind kind)
{
    switch (kind) {
    case Kind::Utf8: return "UTF-8";
    case Kind::Utf16LE: return "UTF-16LE";
    case Kind::Utf16BE: return "UTF-16BE";
    case Kind::Utf32LE: return "UTF-32LE";
    case Kind::Utf32BE: return "UTF-32BE";
    case Kind::Windows1252: return "windows-1252";
    case Kind::Iso885916: return "ISO-8859-16";
    case Kind::Other: break;
    }
    return "";
}

Candidate candidate(Kind kind, bool bom = false) { return {kind, nameOf(kind), bom}; }

// UTF-16 without a byte-order mark, told by where its NUL bytes fall: in a
// page most code units are ASCII, one byte of them zero, and line breaks are
// 0D 00 / 0A 00 (little-endian). Text in an 8-bit encoding or UTF-8 has no
// NUL bytes to speak of.
std::optional<Kind> utf16ByNuls(QByteArrayView head, qint64 size)
{
    if (size < 2 || size % 2 != 0)
        return std::nullopt;
    const QByteArrayView sample = head.first(std::min<qsizetype>(head.size(), kUtf8HeadBytes));
    if (!sample.contains('\0'))
        return std::nullopt;
    // Units with the zero byte second (LE) or first (BE), units that are all
    // zero, and line-break bytes in and out of a UTF-16 code unit of their own.
    qsizetype low = 0, high = 0, zero = 0;
    qsizetype breaksLe = 0, breaksBe = 0, breaksOther = 0;
    const auto *p = reinterpret_cast<const unsigned char *>(sample.data());
    const qsizetype units = sample.size() / 2;
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned char a = p[2 * i], b = p[2 * i + 1];
        if (a == 0 && b == 0)
            ++zero;
        else if (b == 0)
            ++low;
        else if (a == 0)
            ++high;
        const bool aBreak = a == '\r' || a == '\n', bBreak = b == '\r' || b == '\n';
        if (aBreak && b == 0)
            ++breaksLe;
        else if (bBreak && a == 0)
            ++breaksBe;
        else if (aBreak || bBreak)
            ++breaksOther;
    }
    const auto judge = [&](qsizetype ours, qsizetype theirs, qsizetype ourBreaks) {
        if (ours < 1 || ours <= 4 * theirs || zero * 4 > ours)
            return false;
        // Much ASCII, or every line break a code unit of its own.
        return (ours >= 2 && ours * 8 >= units) || (ourBreaks >= 1 && breaksOther == 0);
    };
    if (judge(low, high, breaksLe))
        return Kind::Utf16LE;
    if (judge(high, low, breaksBe))
        return Kind::Utf16BE;
    return std::nullopt;
}

// The converter for the encoding the page declares: in its first 1024 bytes,
// or, when those declare none and the page is not UTF-8 (which is read as
// such), anywhere in its head, as a browser finds it there and reads the page
// again.
QByteArray declaredEncoding(const QByteArray &bytes)
{
    QByteArray declared = CharsetPrescan::prescan(bytes);
    if (declared.isEmpty()) {
        // The head ends early in most pages; the whole page is checked only
        // when it declares something there.
        QByteArray late = CharsetPrescan::inHead(bytes);
        if (!late.isEmpty() && !isValidUtf8(bytes))
            declared = std::move(late);
    }
    return EncodingLabels::converterName(declared);
}

QList<Candidate> candidatesFor(const QByteArray &bytes)
{
    QList<Candidate> list;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        list << candidate(Kind::Utf8, true);
    } else if (bytes.startsWith(QByteArrayView("\xFF\xFE\0\0", 4))) {
        // Also the mark of UTF-16 followed by a NUL character.
        list << candidate(Kind::Utf32LE, true) << candidate(Kind::Utf16LE, true);
    } else if (bytes.startsWith(QByteArrayView("\0\0\xFE\xFF", 4))) {
        list << candidate(Kind::Utf32BE, true);
    } else if (bytes.startsWith("\xFE\xFF")) {
        list << candidate(Kind::Utf16BE, true);
    } else if (bytes.startsWith("\xFF\xFE")) {
        list << candidate(Kind::Utf16LE, true);
    }
    if (const std::optional<Kind> utf16 = utf16ByNuls(bytes, bytes.size()))
        list << candidate(*utf16);
    const QByteArray declared = declaredEncoding(bytes);
    if (!declared.isEmpty()) {
        const Kind kind = kindOf(declared);
        if (kind != Kind::Utf8) // UTF-8 comes next in any case
            list << Candidate{kind, kind == Kind::Other ? declared : QByteArray(nameOf(kind))};
    }
    list << candidate(Kind::Utf8) << candidate(Kind::Windows1252);
    return list;
}

// What the editor gets from the text read: CR LF breaks, the last one dropped.
Decoded finish(QString text, Format format)
{
    const BreakCount breaks = countBreaks(text);
    if (breaks.loneLf > 0 && breaks.crLf == 0 && breaks.loneCr == 0)
        format.lineBreaks = LineBreaks::Lf;
    if (breaks.loneCr > 0 || breaks.loneLf > 0)
        text = withCrLf(text, breaks.loneCr + breaks.loneLf);
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    return {std::move(text), std::move(format)};
}

// CR and LF in UTF-8 bytes: how many of each and how many CR LF pairs.
} // namespace

bool isUtf8(const Format &format) { return kindOf(format.encoding) == Kind::Utf8; }

bool isUnicode(const Format &format)
{
    const Kind kind = kindOf(format.encoding);
    return kind != Kind::Windows1252 && kind != Kind::Iso885916 && kind != Kind::Other;
}

Decoded decode(const QByteArray &bytes)
{
    for (const Candidate &c : candidatesFor(bytes)) {
        const QByteArrayView body = QByteArrayView(bytes).sliced(c.bom ? byteOrderMark(c.kind).size() : 0);
        if (std::optional<QString> text = decodeAs(body, c.kind, c.name))
            return finish(std::move(*text), Format{c.name, c.bom, LineBreaks::CrLf});
    }
    // Not reached: Windows-1252 reads any byte.
    return finish(decodeWindows1252(bytes), Format{"windows-1252", false, LineBreaks::CrLf});
}

QByteArray encode(const QString &text, const Format &format)
{
    Kind kind = kindOf(format.encoding);
    QByteArray name = format.encoding;
    if (kind == Kind::Other && !knownByName(name)) {
        kind = Kind::Utf8;
        name = "UTF-8";
    }
    QByteArray bytes = format.bom ? byteOrderMark(kind) : QByteArray();
    if (format.lineBreaks == LineBreaks::Lf) {
        bytes += encodeBody(withLf(text), kind, name);
    } else if (kind == Kind::Other) {
        // A converter with a state of its own (ISO-2022-JP) sees the final
        // break as part of the text.
        bytes += encodeBody(text + QLatin1String("\r\n"), kind, name);
    } else {
        // Without a copy of a large text just for its last two characters.
        bytes += encodeBody(text, kind, name);
        bytes += encodeBody(u"\r\n", kind, name);
    }
    return bytes;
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

bool startsAsUtf8(QByteArrayView head, qint64 size)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return true;
    // Without a mark, UTF-16 and a declared charset come before UTF-8.
    if (utf16ByNuls(head, size))
        return false;
    const QByteArray declared = EncodingLabels::converterName(CharsetPrescan::prescan(head));
    return declared.isEmpty() || kindOf(declared) == Kind::Utf8;
}

std::optional<EditorBytes> asEditorBytes(QByteArray &bytes)
{
    EditorBytesStream stream;
    stream.check(bytes);
    const std::optional<Format> format = stream.format();
    if (!format)
        return std::nullopt;
    EditorBytes result;
    result.format = *format;
    if (format->lineBreaks == LineBreaks::CrLf) {
        // The bytes are the editor's already: taken over, not copied.
        result.utf8 = std::move(bytes);
        bytes = QByteArray();
        if (format->bom)
            result.utf8.remove(0, 3);
        if (result.utf8.endsWith("\r\n"))
            result.utf8.chop(2);
        return result;
    }
    result.utf8 = stream.convert(bytes);
    result.utf8.append(stream.finish());
    bytes = QByteArray();
    return result;
}

QByteArray encodeUtf8Text(QByteArray editorUtf8, const Format &format)
{
    if (format.lineBreaks == LineBreaks::CrLf) {
        editorUtf8.append("\r\n");
    } else {
        // CR LF -> LF, moving the bytes down over each CR; a lone CR the
        // editor may hold stays as it is.
        char *data = editorUtf8.data();
        const QByteArrayView all(data, editorUtf8.size());
        qsizetype to = 0;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = all.indexOf(QByteArrayView("\r\n"), from);
            const qsizetype end = at < 0 ? all.size() : at;
            if (to != from)
                std::memmove(data + to, data + from, size_t(end - from));
            to += end - from;
            if (at < 0)
                break;
            data[to++] = '\n';
            from = at + 2;
        }
        editorUtf8.truncate(to);
        editorUtf8.append('\n');
    }
    if (format.bom)
        editorUtf8.prepend("\xEF\xBB\xBF");
    return editorUtf8;
}

} // namespace PageFile
