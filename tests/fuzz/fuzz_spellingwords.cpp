// libFuzzer target for the words the spelling check reads. Its properties,
// for any bytes and any state the editor could hand back (the input's first
// four bytes): the words lie inside the text, in order, apart and not empty;
// none holds a space, a tag's < or >, an entity's & or a quote; and reading
// the page's language never fails.
#include "core/writing/spellingwords.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void fail(int line)
{
    std::fprintf(stderr, "fuzz_spellingwords.cpp:%d: property does not hold\n", line);
    std::abort();
}
#define check(ok) ((ok) ? void() : fail(__LINE__))

void checkWords(QByteArrayView text, const std::vector<SpellingWords::Word> &words)
{
    qsizetype last = 0;
    for (const SpellingWords::Word &word : words) {
        check(word.start >= last && word.end > word.start && word.end <= text.size());
        for (const char c : text.sliced(word.start, word.end - word.start))
            check(!std::strchr(" \t\r\n<>&\"", c) || c == '\0');
        last = word.end;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    checkWords(text, SpellingWords::readerWords(text));
    (void)SpellingWords::pageLanguage(text);
    if (size >= 4) {
        MarkupColouring::LineState any = 0;
        std::memcpy(&any, data, sizeof any);
        const QByteArrayView rest = QByteArrayView(text).sliced(4);
        checkWords(rest, SpellingWords::readerWords(rest, any));
    }
    return 0;
}
