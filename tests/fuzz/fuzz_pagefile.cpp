// libFuzzer target for the page-file reader and writer. Its property: a file
// opened and saved untouched gets back exactly the bytes it had, whenever its
// line breaks are uniform and it ends with one, in whatever encoding it was
// read. Each input is tried twice: as the bytes of a file, and as the recipe
// of a page written in one of the encodings a page comes in.
#include "core/page/encodinglabels.h"
#include "core/page/pagefile.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Says which property failed, then stops with the input saved by libFuzzer.
void fail(int line)
{
    std::fprintf(stderr, "fuzz_pagefile.cpp:%d: property does not hold\n", line);
    std::abort();
}
#define check(ok) ((ok) ? void() : fail(__LINE__))

// What the editor can hold: CR LF breaks only, no half surrogate pair.
void checkEditorText(const QString &text)
{
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == u'\n')
            check(i > 0 && text.at(i - 1) == u'\r');
        if (c == u'\r')
            check(i + 1 < size && text.at(i + 1) == u'\n');
        if (c.isHighSurrogate()) {
            check(i + 1 < size && text.at(i + 1).isLowSurrogate());
            ++i;
        } else {
            check(!c.isLowSurrogate());
        }
    }
}

QByteArray markOf(const QByteArray &encoding)
{
    if (encoding == "UTF-8")
        return "\xEF\xBB\xBF";
    if (encoding == "UTF-16LE")
        return "\xFF\xFE";
    if (encoding == "UTF-16BE")
        return "\xFE\xFF";
    if (encoding == "UTF-32LE")
        return QByteArray("\xFF\xFE\0\0", 4);
    if (encoding == "UTF-32BE")
        return QByteArray("\0\0\xFE\xFF", 4);
    return {};
}

// Whether the text's breaks are all CR LF or all LF, and it ends with one.
bool uniformWithFinalBreak(const QString &text)
{
    const qsizetype crLf = text.count(QLatin1String("\r\n"));
    const qsizetype cr = text.count(QLatin1Char('\r'));
    const qsizetype lf = text.count(QLatin1Char('\n'));
    if (lf == 0 || !text.endsWith(QLatin1Char('\n')))
        return false;
    return (cr == crLf && lf == crLf) || cr == 0;
}

// Any bytes at all.
void asFile(const QByteArray &bytes)
{
    const PageFile::Decoded first = PageFile::decode(bytes);
    checkEditorText(first.text);
    const QByteArray saved = PageFile::encode(first.text, first.format);

    // Read on its own in the encoding chosen, the file's breaks decide
    // whether the save must give back every byte.
    const QByteArray mark = first.format.bom ? markOf(first.format.encoding) : QByteArray();
    check(bytes.startsWith(mark));
    QStringDecoder raw(first.format.encoding.constData(),
                       QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    check(raw.isValid());
    if (uniformWithFinalBreak(raw.decode(QByteArrayView(bytes).sliced(mark.size()))))
        check(saved == bytes);

    // What was saved reads back as the same page and saves as the same bytes.
    // When the save made mixed breaks CR LF, the bytes after them moved, and
    // an encoding the old bytes ruled out (UTF-16 of odd length, a NUL
    // pattern) may fit the new ones: then only the reading changes.
    const PageFile::Decoded second = PageFile::decode(saved);
    check(second.format.encoding == first.format.encoding || saved != bytes);
    if (second.format.encoding == first.format.encoding) {
        check(second.text == first.text);
        check(second.format == first.format);
        check(PageFile::encode(second.text, second.format) == saved);
    }

    // The fast path for UTF-8 pages agrees with the general one.
    QByteArray input = bytes;
    if (const std::optional<PageFile::EditorBytes> quick = PageFile::asEditorBytes(input)) {
        check(quick->utf8 == first.text.toUtf8() && quick->format == first.format);
        check(PageFile::encodeUtf8Text(quick->utf8, quick->format) == saved);
    } else {
        check(input == bytes);
    }

    // An encoding that cannot hold a character writes an escape for it,
    // never a substitute.
    for (const char *encoding : {"windows-1252", "ISO-8859-5", "Shift_JIS"}) {
        const PageFile::Format format{encoding, false, PageFile::LineBreaks::CrLf};
        QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
        const QString back = decoder.decode(PageFile::encode(first.text, format));
        check(!decoder.hasError());
        check(back.count(QLatin1Char('?')) == first.text.count(QLatin1Char('?')));
        check(back.count(QChar(0x1A)) == first.text.count(QChar(0x1A)));
    }
}

// A page written in one of the encodings: the first byte picks the encoding,
// a byte-order mark and the break style, the rest is its text.
void asPage(const QByteArray &recipe)
{
    if (recipe.isEmpty())
        return;
    struct Kind
    {
        const char *encoding;
        bool bom;
        bool declared; // the page says its charset in a <meta>
    };
    static const Kind kinds[] = {
        {"UTF-8", false, false},     {"UTF-8", true, false},     {"UTF-16LE", true, false},
        {"UTF-16BE", true, false},   {"UTF-16LE", false, false}, {"UTF-16BE", false, false},
        {"UTF-32LE", true, false},   {"UTF-32BE", true, false},  {"windows-1252", false, false},
        {"ISO-8859-5", false, true}, {"Shift_JIS", false, true}, {"GB18030", false, true},
        {"EUC-KR", false, true},     {"KOI8-R", false, true},    {"windows-1251", false, true},
        {"Big5", false, true},
    };
    const auto selector = static_cast<unsigned char>(recipe.at(0));
    const Kind &kind = kinds[selector % std::size(kinds)];
    const bool lf = selector & 0x80;
    const QByteArray body = recipe.sliced(1);

    // A declared page is in the encoding its label stands for.
    const QByteArray encoding = kind.declared ? EncodingLabels::converterName(EncodingLabels::encodingOf(kind.encoding))
                                              : QByteArray(kind.encoding);
    const QByteArray mark = kind.bom ? markOf(encoding) : QByteArray();

    // The text: what the encoding makes of the bytes, less what a page does
    // not hold (NUL, substitutes), with its own breaks as line ends.
    const bool unicode = encoding.startsWith("UTF");
    QStringDecoder source(unicode ? "UTF-8" : encoding.constData(), QStringDecoder::Flag::Stateless);
    QString text = source.decode(body);
    text.remove(QChar(0));
    text.remove(QChar(0x1A));
    text.remove(QChar::ReplacementCharacter);
    text.remove(QLatin1Char('\r'));
    if (kind.declared)
        text.prepend(QStringLiteral("<meta charset=\"%1\">\n").arg(QLatin1String(kind.encoding)));
    text += QLatin1Char('\n');
    if (!lf)
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));

    QStringEncoder encoder(encoding.constData(), QStringEncoder::Flag::Stateless);
    const QByteArray file = mark + QByteArray(encoder.encode(text));
    QStringDecoder again(encoding.constData(),
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    if (encoder.hasError() || again.decode(QByteArrayView(file).sliced(mark.size())) != text)
        return; // the encoding cannot write this text faithfully itself

    const PageFile::Decoded page = PageFile::decode(file);
    // A mark or a declaration names the encoding for certain; UTF-16 without
    // a mark is a matter of its NUL pattern, and an 8-bit page without a
    // declaration may well be valid UTF-8.
    if (kind.bom || kind.declared) {
        check(page.format.encoding == encoding);
        check(page.format.bom == kind.bom);
    }
    if (!kind.bom && !kind.declared && encoding.startsWith("UTF-16") && page.format.encoding != encoding)
        return;
    // An undeclared 8-bit text may begin with the bytes of a mark ("\xFF\xFE"
    // in Windows-1252), which rules the reading.
    if (!kind.bom && page.format.bom)
        return;
    check(page.format.lineBreaks == (lf ? PageFile::LineBreaks::Lf : PageFile::LineBreaks::CrLf));
    check(PageFile::encode(page.text, page.format) == file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    asFile(bytes);
    asPage(bytes);
    return 0;
}
