// libFuzzer target for the editor's mark-up colouring. Its properties, for any
// bytes: every byte gets a style of the set; colouring line by line from the
// states the lines leave gives what one reading of the whole gives (so the
// editor may start at any line); and a line started from any state the
// editor could hand back (the input's first four bytes) is coloured as well.
#include "core/writing/markupcolouring.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void fail(int line)
{
    std::fprintf(stderr, "fuzz_markupcolouring.cpp:%d: property does not hold\n", line);
    std::abort();
}
#define check(ok) ((ok) ? void() : fail(__LINE__))

void checkStyles(const QByteArray &styles)
{
    for (const char style : styles)
        check(quint8(style) < MarkupColouring::StyleCount);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray whole(text.size(), char(0xff));
    MarkupColouring::styleLine(text, MarkupColouring::kStartOfPage, whole.data());
    checkStyles(whole);

    QByteArray byLine(text.size(), char(0xff));
    MarkupColouring::styleLines(text, MarkupColouring::kStartOfPage, byLine.data());
    check(byLine == whole);

    // Style sheets left uncoloured: the same reading, with fewer styles.
    QByteArray plain(text.size(), char(0xff));
    MarkupColouring::styleLine(text, MarkupColouring::kStartOfPage, plain.data(), {.css = false});
    checkStyles(plain);

    if (size >= 4) {
        MarkupColouring::LineState any = 0;
        std::memcpy(&any, data, sizeof any);
        QByteArray styles(text.size() - 4, char(0xff));
        MarkupColouring::styleLine(QByteArrayView(text).sliced(4), any, styles.data());
        checkStyles(styles);
    }
    return 0;
}
