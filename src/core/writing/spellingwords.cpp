/*
 * Finds words by colouring the mark-up first and then walking its runs of equal style.
 * readMarkup() fills the style buffer, tracks the current element and attribute, and hands text
 * runs and attribute values to two callbacks. readerWords() sends both to addWords(), which reads
 * the same buffer to spot entities; pageLanguage() uses the walk only to pick out one value.
 * dictionaryNames() works apart from the mark-up, on a language tag such as pageLanguage()
 * returns.
 */
#include "core/writing/spellingwords.h"

#include <QChar>

#include <algorithm>
#include <functional>

namespace {

using MarkupColouring::Style;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The code point that starts at text[i] and its length in bytes; a byte that
// starts no valid sequence is one U+FFFD (no letter).
std::pair<char32_t, qsizetype> codePointAt(QByteArrayView text, qsizetype i)
{
    // A plain char may be signed, and bytes from 0x80 up would then compare as negative.
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return {lead, 1};
    const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    constexpr char32_t kReplacement = 0xFFFD;
    // A stray continuation byte, or a sequence cut off by the end of the text, counts as one byte,
    // so the caller still moves forward.
    if (length == 1 || i + length > text.size())
        return {kReplacement, 1};
    // The mask keeps the lead byte's own bits: 0x1F, 0x0F or 0x07 for two, three or four bytes.
    // For C3 A9, 0xC3 gives 3, and 3 << 6 with 0x29 gives U+00E9.
    char32_t code = lead & (0x3F >> (length - 1));
    for (qsizetype k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        // Only the lead byte is given up, so the byte that broke the sequence is read afresh.
        if ((next & 0xC0) != 0x80)
            return {kReplacement, 1};
        code = (code << 6) | (next & 0x3F);
    }
    return {code, length};
}

bool isWordCodePoint(char32_t code)
{
    // Combining accents count too: an "e" followed by U+0301 does not end the word.
    return QChar::isLetterOrNumber(code) || QChar::category(code) == QChar::Mark_NonSpacing;
}

// Bytes of a longer UTF-8 sequence are all 0x80 or above, so testing single bytes cannot split a
// character.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// A stretch between spaces that is an address or a path rather than words:
// "http://a.org/x", "www.a.org", "me@a.org", "pics/a.png", "index.html".
bool isAddress(QByteArrayView chunk)
{
    // Any slash is enough, so "and/or" is passed over as well.
    if (chunk.contains("://") || chunk.startsWith("www.") || chunk.contains('@') || chunk.contains('/') ||
        chunk.contains('\\'))
        return true;
    // A dot with a letter right after it, inside the stretch.
    for (qsizetype i = 1; i + 1 < chunk.size(); ++i) {
        // The full stop of "end." and the point in "3.5" do not count, but "e.g." does, having a
        // letter on both sides of its first dot.
        if (chunk[i] == '.' && isAsciiLetter(chunk[i + 1]) && isAsciiLetter(chunk[i - 1]))
            return true;
    }
    return false;
}

// Adds the words of text[from, to), a stretch the reader sees; `styles`
// tells which bytes around it are entities.
void addWords(QByteArrayView text, const char *styles, qsizetype from, qsizetype to,
              std::vector<SpellingWords::Word> &words)
{
    qsizetype i = from;
    while (i < to) {
        if (isSpace(text[i])) {
            ++i;
            continue;
        }
        // One stretch between spaces at a time, so an address goes whole.
        qsizetype chunkEnd = i;
        while (chunkEnd < to && !isSpace(text[chunkEnd]))
            ++chunkEnd;
        if (isAddress(text.sliced(i, chunkEnd - i))) {
            i = chunkEnd;
            continue;
        }
        while (i < chunkEnd) {
            auto [code, length] = codePointAt(text, i);
            // Punctuation before a word is stepped over, so a word never starts with a quote or an
            // apostrophe.
            if (!isWordCodePoint(code)) {
                i += length;
                continue;
            }
            const qsizetype start = i;
            bool digits = false;
            while (i < chunkEnd) {
                std::tie(code, length) = codePointAt(text, i);
                if (isWordCodePoint(code)) {
                    // The scan goes on after a digit, so that "mp3" is dropped whole and no "mp"
                    // is left to be checked.
                    digits = digits || QChar::isDigit(code);
                    i += length;
                    continue;
                }
                // An apostrophe (' or U+2019) between two letters belongs to the word.
                if ((code == '\'' || code == 0x2019) && i + length < chunkEnd &&
                    isWordCodePoint(codePointAt(text, i + length).first)) {
                    // Only the apostrophe is taken here; the next turn takes what follows. In
                    // "dogs'" nothing follows, so the word ends at the "s".
                    i += length;
                    continue;
                }
                break;
            }
            // A word run into an entity ("caf&eacute;") is not the whole word.
            const bool byEntity =
                (start > 0 && styles[start - 1] == Style::Entity) || (i < text.size() && styles[i] == Style::Entity);
            if (!digits && !byEntity)
                words.push_back({start, i});
        }
    }
}

// Calls `value` for each attribute value with the lower-case name of its
// attribute and of its element, and `textRun` for each stretch of text.
void readMarkup(QByteArrayView text, MarkupColouring::LineState state, QByteArray &styles,
                const std::function<void(qsizetype, qsizetype)> &textRun,
                const std::function<void(const QByteArray &, const QByteArray &, qsizetype, qsizetype)> &value)
{
    // The buffer must have its full size before styleLines() writes into it. It belongs to the
    // caller, whose callbacks read it during the walk.
    styles.resize(text.size());
    MarkupColouring::styleLines(text, state, styles.data());
    QByteArray element;
    QByteArray attribute;
    qsizetype i = 0;
    while (i < text.size()) {
        const char style = styles[i];
        qsizetype end = i + 1;
        while (end < text.size() && styles[end] == style)
            ++end;
        switch (style) {
        case Style::Text: textRun(i, end); break;
        case Style::Tag:
            // Tags that touch, as in "</td><td", share one run, so the run is searched byte by
            // byte and the last "<" or ">" decides what the element is afterwards.
            for (qsizetype k = i; k < end; ++k) {
                if (text[k] == '<') {
                    qsizetype nameStart = k + 1;
                    if (nameStart < end && text[nameStart] == '/')
                        ++nameStart;
                    qsizetype nameEnd = nameStart;
                    while (nameEnd < end && (isAsciiLetter(text[nameEnd]) || isAsciiDigit(text[nameEnd])))
                        ++nameEnd;
                    // The name outlives this run: the attribute runs that follow are reported
                    // under it until a ">" clears it.
                    element = text.sliced(nameStart, nameEnd - nameStart).toByteArray().toLower();
                    attribute.clear();
                } else if (text[k] == '>') {
                    element.clear();
                    attribute.clear();
                }
            }
            break;
        case Style::AttributeName: attribute = text.sliced(i, end - i).toByteArray().toLower(); break;
        case Style::QuotedValue:
        case Style::UnquotedValue: {
            qsizetype from = i;
            qsizetype to = end;
            if (style == Style::QuotedValue) {
                // The quotes are the value's own style: leave them out.
                if (from < to && (text[from] == '"' || text[from] == '\''))
                    ++from;
                // Each quote is left out only where it is there, so an unclosed value loses no
                // letter. For a lone quote `from` has already reached `to`, and the value is
                // empty.
                if (to > from && (text[to - 1] == '"' || text[to - 1] == '\''))
                    --to;
            }
            value(element, attribute, from, to);
            break;
        }
        default: break;
        }
        i = end;
    }
}

} // namespace

namespace SpellingWords {

std::vector<Word> readerWords(QByteArrayView text, MarkupColouring::LineState state)
{
    std::vector<Word> words;
    QByteArray styles;
    // constData() is asked for inside the callbacks, since readMarkup() resizes the buffer first
    // and a pointer taken before the call could be stale.
    readMarkup(
        text, state, styles, [&](qsizetype from, qsizetype to) { addWords(text, styles.constData(), from, to, words); },
        [&](const QByteArray &, const QByteArray &attribute, qsizetype from, qsizetype to) {
            if (attribute == "alt" || attribute == "title" || attribute == "placeholder")
                addWords(text, styles.constData(), from, to, words);
        });
    return words;
}

QByteArray pageLanguage(QByteArrayView text)
{
    QByteArray language;
    // A flag rather than a test for an empty language: the first lang found settles it, even when
    // its value is empty.
    bool found = false;
    QByteArray styles;
    readMarkup(
        text.first(std::min(text.size(), kLanguageBytes)), MarkupColouring::kStartOfPage, styles,
        [](qsizetype, qsizetype) {},
        [&](const QByteArray &element, const QByteArray &attribute, qsizetype from, qsizetype to) {
            if (!found && element == "html" && attribute == "lang") {
                // The part read starts at the page's first byte, so its offsets hold in the whole
                // `text` too.
                language = text.sliced(from, to - from).toByteArray().trimmed();
                found = true;
            }
        });
    return language;
}

QStringList dictionaryNames(QByteArrayView pageLanguage, const QString &locale)
{
    QStringList names;
    auto add = [&names](QString tag) {
        // "en-gb" and "en_GB.UTF-8@euro" both name en_GB.
        tag = tag.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0).trimmed();
        tag.replace(QLatin1Char('-'), QLatin1Char('_'));
        // Tested after the encoding is cut off, so "C.UTF-8" is left out as well.
        if (tag.isEmpty() || tag == QLatin1String("C") || tag == QLatin1String("POSIX"))
            return;
        QString language = tag.section(QLatin1Char('_'), 0, 0).toLower();
        const QString region = tag.section(QLatin1Char('_'), 1, 1).toUpper();
        // A tag such as "_GB" has no language part. The empty test is needed because all_of() is
        // true for an empty string.
        if (language.isEmpty() || !std::all_of(language.cbegin(), language.cend(),
                                               [](QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); }))
            return;
        for (const QString &name : {region.isEmpty() ? QString() : language + QLatin1Char('_') + region, language}) {
            if (!name.isEmpty() && !names.contains(name))
                names.append(name);
        }
    };
    // The order of these calls is the order of preference. "en-gb" with "en_US.UTF-8" gives en_GB,
    // en, en_US: the plain "en" stays where it first came.
    add(QString::fromUtf8(pageLanguage));
    add(locale);
    // Added whatever the page and the desktop say, so the list is never empty.
    add(QStringLiteral("en_US"));
    return names;
}

} // namespace SpellingWords
