#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <array>
#include <cstdint>

// Hand-written-looking HTML for the benchmarks: CR LF lines, nested tags with
// attributes, entities, and some non-ASCII text (accents, Cyrillic, CJK and a
// character outside the BMP). Deterministic, so every run times the same page.
//
// Two words are planted for the search benchmarks:
// - PageGenerator::kWord ("garden") about once per kWordEvery bytes, always
//   between separators, so a Replace All has a known number of matches;
// - PageGenerator::kNeedle ("zephyrine") only in the first and in the last line.
// No other word contains either of them, in any letter case.
namespace PageGenerator {

inline constexpr char16_t kWord[] = u"garden";
inline constexpr char16_t kNeedle[] = u"zephyrine";
inline constexpr qsizetype kWordEvery = 100;

// About `bytes` bytes once written as UTF-8 (give or take one line), handed
// to `add` piece by piece.
template<typename Add> void generate(qsizetype bytes, Add &&addPiece)
{
    static const std::array<const char16_t *, 32> words = {u"the",
                                                           u"quick",
                                                           u"brown",
                                                           u"fox",
                                                           u"jumps",
                                                           u"over",
                                                           u"lazy",
                                                           u"dog",
                                                           u"menu",
                                                           u"price",
                                                           u"table",
                                                           u"order",
                                                           u"window",
                                                           u"summer",
                                                           u"river",
                                                           u"station",
                                                           u"caf\u00e9",
                                                           u"cr\u00e8me",
                                                           u"na\u00efve",
                                                           u"M\u00fcller",
                                                           u"\u00e9t\u00e9",
                                                           u"Stra\u00dfe",
                                                           u"\u0416\u0443\u0440\u043d\u0430\u043b",
                                                           u"\u65e5\u672c\u8a9e",
                                                           u"and",
                                                           u"with",
                                                           u"from",
                                                           u"photo",
                                                           u"street",
                                                           u"\U0001F33B",
                                                           u"price",
                                                           u"list"};
    static const std::array<const char16_t *, 6> openTags = {
        u"<P>", u"<LI>", u"<TD ALIGN=\"left\">", u"<B>", u"<DIV CLASS=\"note\">", u"<H2>"};
    static const std::array<const char16_t *, 6> closeTags = {u"</P>", u"</LI>",  u"</TD>",
                                                              u"</B>", u"</DIV>", u"</H2>"};

    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };

    qsizetype utf8Bytes = 0;
    auto add = [&](QStringView piece) {
        addPiece(piece);
        for (const QChar c : piece)
            utf8Bytes += c.unicode() < 0x80 ? 1 : c.isSurrogate() ? 2 : c.unicode() < 0x800 ? 2 : 3;
    };

    add(u"<HTML>\r\n<HEAD>\r\n<TITLE>A long page</TITLE>\r\n</HEAD>\r\n<BODY BGCOLOR=\"#FFFFFF\">\r\n");
    add(u"<P>Find the zephyrine here first.</P>\r\n");
    qsizetype nextWord = kWordEvery;
    while (utf8Bytes < bytes) {
        const std::uint32_t kind = next(6);
        add(openTags[kind]);
        const bool link = next(5) == 0;
        if (link) {
            add(u"<A HREF=\"pages/item");
            add(QString::number(next(10000)));
            add(u".html\">");
        }
        const std::uint32_t count = 6 + next(10);
        for (std::uint32_t i = 0; i < count; ++i) {
            if (i > 0)
                add(next(12) == 0 ? u", " : u" ");
            if (utf8Bytes >= nextWord) {
                add(kWord);
                nextWord += kWordEvery;
            } else {
                add(words[next(std::uint32_t(words.size()))]);
            }
            if (next(40) == 0)
                add(u" &amp;");
        }
        if (link)
            add(u"</A>");
        add(closeTags[kind]);
        add(u"\r\n");
    }
    add(u"<P>And the zephyrine at the end.</P>\r\n</BODY>\r\n</HTML>");
}

inline QString page(qsizetype bytes)
{
    QString text;
    text.reserve(bytes + bytes / 8 + 256);
    generate(bytes, [&text](QStringView piece) { text += piece; });
    return text;
}

// The same page written to `file` as UTF-8 in pieces, for pages too large to
// build in memory; false when the write failed.
inline bool writePage(qsizetype bytes, QIODevice &file)
{
    QByteArray buffer;
    bool written = true;
    generate(bytes, [&](QStringView piece) {
        buffer += piece.toUtf8();
        if (buffer.size() > 8 * 1024 * 1024) {
            written = written && file.write(buffer) == buffer.size();
            buffer.clear();
        }
    });
    return written && file.write(buffer) == buffer.size();
}

// The same mark-up minified: about `bytes` bytes on one line, no line break at all.
inline QString longLine(qsizetype bytes)
{
    QString text = page(bytes + bytes / 40); // what the line breaks took
    text.remove(QStringLiteral("\r\n"));
    return text;
}

} // namespace PageGenerator
