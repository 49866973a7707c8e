// libFuzzer target for the page-file reader and writer: whatever the bytes,
// reading, writing and reading again gives the same text, and writing that
// text again gives the same bytes.
#include "core/pagefile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const PageFile::Decoded first = PageFile::decode(bytes);
    // The editor holds only CR LF line breaks.
    for (qsizetype i = 0; i < first.text.size(); ++i) {
        const QChar c = first.text.at(i);
        if (c == u'\n' && (i == 0 || first.text.at(i - 1) != u'\r'))
            std::abort();
        if (c == u'\r' && (i + 1 == first.text.size() || first.text.at(i + 1) != u'\n'))
            std::abort();
    }

    const QByteArray saved = PageFile::encode(first.text, first.encoding);
    const PageFile::Decoded second = PageFile::decode(saved);
    if (second.text != first.text)
        std::abort();
    if (PageFile::encode(second.text, second.encoding) != saved)
        std::abort();

    // A page written as UTF-8 always reads back as it was, unless it starts
    // with the byte-order mark character, which reads as the mark.
    if (!first.text.startsWith(QChar(0xFEFF))) {
        const PageFile::Decoded utf8 = PageFile::decode(PageFile::encode(first.text, PageFile::Encoding::Utf8));
        if (utf8.text != first.text)
            std::abort();
    }
    // The fast path for UTF-8 pages agrees with the general one.
    QByteArray input = bytes;
    if (const std::optional<PageFile::EditorBytes> quick = PageFile::asEditorBytes(input)) {
        if (quick->utf8 != first.text.toUtf8() || quick->encoding != first.encoding)
            std::abort();
        if (PageFile::encodeUtf8Text(quick->utf8, quick->encoding) != saved)
            std::abort();
    } else if (input != bytes) {
        std::abort();
    }
    // Windows-1252 never writes a substitute for a character it cannot hold.
    const QByteArray ansi = PageFile::encode(first.text, PageFile::Encoding::Windows1252);
    if (ansi.count('\x1A') != first.text.count(QChar(0x1A)))
        std::abort();
    return 0;
}
