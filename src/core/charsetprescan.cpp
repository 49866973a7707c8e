/*
 * Scans the first bytes of a page for a declared charset, then turns the label into an encoding
 * name Qt can decode. The scan moves a single position forward through comments, tags and other
 * mark-up, and the attribute reader shares that position by reference, so reading a tag's
 * attributes also advances the scan. A meta tag's attributes are weighed together once the whole
 * tag is read. Turning the label into a name is a separate step that needs nothing from the scan
 * but the label.
 */
#include "core/charsetprescan.h"

#include <QList>
#include <QString>
#include <QStringDecoder>

#include <optional>
#include <utility>

namespace CharsetPrescan {

namespace {

bool isSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool isSpaceOrSlash(char c) { return isSpace(c) || c == '/'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Only the bytes are lower-cased, so word must be given in lower case. Too few bytes left is a
// plain no, which also keeps the index in range.
bool startsWithNoCase(QByteArrayView bytes, qsizetype at, QByteArrayView word)
{
    if (bytes.size() - at < word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (lower(bytes[at + i]) != word[i])
            return false;
    }
    return true;
}

struct Attribute
{
    QByteArray name;
    QByteArray value;
};

// Reads one attribute from at on, as the prescan does; nothing at the end
// of a tag or of the bytes.
class AttributeReader
{
public:
    // Holds a reference to the caller's position: after each call, at stands where reading
    // stopped.
    AttributeReader(QByteArrayView bytes, qsizetype &at)
        : m_bytes(bytes)
        , m_at(at)
    { }

    std::optional<Attribute> next()
    {
        while (more() && isSpaceOrSlash(peek()))
            ++m_at;
        // The > is left unread, so further calls keep returning nothing and the caller steps over
        // it.
        if (!more() || peek() == '>')
            return std::nullopt;
        Attribute attribute;
        // The name.
        for (;;) {
            // Bytes that run out inside an attribute drop it whole, so a label cut off at the
            // limit is not taken for a shorter one.
            if (!more())
                return std::nullopt;
            const char c = peek();
            // An = with no name before it becomes the first character of the name instead of
            // starting a value.
            if (c == '=' && !attribute.name.isEmpty()) {
                ++m_at;
                return value(std::move(attribute));
            }
            if (isSpace(c))
                break;
            if (c == '/' || c == '>')
                return attribute;
            attribute.name += lower(c);
            ++m_at;
        }
        while (more() && isSpace(peek()))
            ++m_at;
        if (!more())
            return std::nullopt;
        // The spaces led to another attribute or the tag's end, so this one has no value. In
        // "async src=x", async is returned and reading goes on at src.
        if (peek() != '=')
            return attribute;
        ++m_at;
        return value(std::move(attribute));
    }

private:
    std::optional<Attribute> value(Attribute attribute)
    {
        while (more() && isSpace(peek()))
            ++m_at;
        if (!more())
            return std::nullopt;
        const char first = peek();
        // Inside quotes, spaces and > belong to the value; just the same kind of quote ends it,
        // and it is stepped over.
        if (first == '"' || first == '\'') {
            ++m_at;
            for (;;) {
                if (!more())
                    return std::nullopt;
                const char c = peek();
                ++m_at;
                if (c == first)
                    return attribute;
                attribute.value += lower(c);
            }
        }
        // An = right before the > gives an empty value, and the > stays for the next call to stop
        // at.
        if (first == '>')
            return attribute;
        for (;;) {
            if (!more())
                return std::nullopt;
            const char c = peek();
            // A slash does not end an unquoted value: charset=utf-8/> yields "utf-8/".
            if (isSpace(c) || c == '>')
                return attribute;
            attribute.value += lower(c);
            ++m_at;
        }
    }

    bool more() const { return m_at < m_bytes.size(); }
    char peek() const { return m_bytes[m_at]; }

    QByteArrayView m_bytes;
    qsizetype &m_at;
};

// The charset inside a Content-Type value such as "text/html; charset=koi8-r".
QByteArray charsetFromContent(const QByteArray &content)
{
    // Expects lower-cased content, which the attribute reader delivers. For "text/html;
    // charset=koi8-r" the word is found at 11, the = stands at 18, and the label runs from 19 to
    // the end.
    qsizetype at = 0;
    for (;;) {
        at = content.indexOf("charset", at);
        if (at < 0)
            return {};
        at += 7;
        qsizetype p = at;
        while (p < content.size() && isSpace(content[p]))
            ++p;
        // The word without an = after it is not a declaration; the search resumes behind it, so a
        // later one can still match.
        if (p >= content.size() || content[p] != '=')
            continue;
        ++p;
        while (p < content.size() && isSpace(content[p]))
            ++p;
        if (p >= content.size())
            return {};
        const char quote = content[p];
        if (quote == '"' || quote == '\'') {
            const qsizetype end = content.indexOf(quote, p + 1);
            // A quote that is never closed gives no label.
            return end < 0 ? QByteArray() : content.mid(p + 1, end - p - 1);
        }
        qsizetype end = p;
        while (end < content.size() && !isSpace(content[end]) && content[end] != ';')
            ++end;
        return content.mid(p, end - p);
    }
}

QByteArray trimmed(const QByteArray &label) { return label.trimmed(); }

// A <meta> tag from just after its name: the label it declares, if any.
QByteArray metaCharset(QByteArrayView bytes, qsizetype &at)
{
    AttributeReader reader(bytes, at);
    QByteArray charset;
    bool gotPragma = false;
    // Has three states: unset while no label source was met, true when the label came from
    // content, false when it came from a charset attribute.
    std::optional<bool> needPragma;
    QList<QByteArray> seen;
    while (std::optional<Attribute> attribute = reader.next()) {
        // When an attribute is repeated in one tag, the first counts and later ones are ignored.
        if (seen.contains(attribute->name))
            continue;
        seen.append(attribute->name);
        if (attribute->name == "http-equiv") {
            if (attribute->value == "content-type")
                gotPragma = true;
        } else if (attribute->name == "content") {
            if (charset.isEmpty()) {
                const QByteArray found = charsetFromContent(attribute->value);
                if (!found.isEmpty()) {
                    charset = trimmed(found);
                    needPragma = true;
                }
            }
        } else if (attribute->name == "charset") {
            if (charset.isEmpty()) {
                charset = trimmed(attribute->value);
                needPragma = false;
            }
        }
    }
    // Checked after the whole tag because http-equiv may follow content. A label from content
    // counts only if http-equiv named content-type.
    if (!needPragma || (*needPragma && !gotPragma))
        return {};
    return charset;
}

} // namespace

// The branches go from the most specific to the most general: comments come before other <!
// constructs, which end at the first >, and meta comes before other tags. Each branch moves at
// forward, so the loop ends.
QByteArray declaredLabel(QByteArrayView bytes)
{
    bytes = bytes.first(std::min(bytes.size(), kLimit));
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (startsWithNoCase(bytes, at, "<!--")) {
            // The dashes of the opening may close it too: "<!-->".
            const qsizetype end = QByteArrayView(bytes).sliced(at + 2).indexOf("-->");
            if (end < 0)
                return {};
            // The search began two bytes in, so those two and the three of the close are added.
            // For "<!-->" at 0, end is 0 and at becomes 5.
            at += 2 + end + 3;
            continue;
        }
        if (startsWithNoCase(bytes, at, "<meta") && at + 5 < bytes.size() && isSpaceOrSlash(bytes[at + 5])) {
            // Six bytes are "<meta" and the space or slash after it. A name such as <metadata
            // fails that test and is skipped as another tag.
            at += 6;
            QByteArray label = metaCharset(bytes, at);
            if (!label.isEmpty())
                return label;
            // Steps over the > where the reader stopped. At the end of the bytes this goes one
            // past the size, which the loop condition allows for.
            ++at;
            continue;
        }
        if (bytes[at] == '<' && at + 1 < bytes.size() &&
            (isLetter(bytes[at + 1]) || (bytes[at + 1] == '/' && at + 2 < bytes.size() && isLetter(bytes[at + 2])))) {
            // Another tag: its attributes are skipped, so a charset in them counts for nothing.
            while (at < bytes.size() && !isSpace(bytes[at]) && bytes[at] != '>')
                ++at;
            AttributeReader reader(bytes, at);
            // Reading the attributes, rather than looking for the next >, keeps a > inside a
            // quoted value from ending the tag early.
            while (reader.next()) { }
            ++at;
            continue;
        }
        if (startsWithNoCase(bytes, at, "<!") || startsWithNoCase(bytes, at, "</") ||
            startsWithNoCase(bytes, at, "<?")) {
            const qsizetype end = QByteArrayView(bytes).sliced(at).indexOf('>');
            if (end < 0)
                return {};
            at += end + 1;
            continue;
        }
        ++at;
    }
    return {};
}

QByteArray encodingForLabel(const QByteArray &label)
{
    // Real labels are short; anything else is not one.
    if (label.isEmpty() || label.size() > 40)
        return {};
    // The decoder serves both to test whether the label is known and to run the ASCII check below.
    QStringDecoder decoder(label.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return {};
    const QByteArray name = decoder.name() ? QByteArray(decoder.name()) : QByteArray();
    const QByteArray upper = name.toUpper();
    // A page can declare UTF-16 only in bytes that are not UTF-16.
    if (upper.startsWith("UTF-16"))
        return "UTF-8";
    // Labels browsers read as a larger encoding, so the page looks as it does there.
    static const std::pair<const char *, const char *> asBrowsersRead[] = {
        {"ISO-8859-1", "windows-1252"}, {"US-ASCII", "windows-1252"}, {"ISO-8859-9", "windows-1254"}, {"GB2312", "GBK"},
        {"EUC-KR", "windows-949"},
    };
    // Compares the decoder's name for the encoding, not the label, so an alias that resolves to a
    // listed name is replaced too.
    for (const auto &[from, to] : asBrowsersRead) {
        if (upper == QByteArray(from).toUpper())
            return to;
    }
    // The declaration itself is ASCII, so an encoding that reads ASCII bytes
    // as other characters (EBCDIC, UTF-7, UTF-32) cannot be the page's.
    QByteArray ascii("\t\n\r");
    // Together with the tab and line ends this makes 98 bytes, all of which must decode to
    // themselves.
    for (char c = 0x20; c < 0x7F; ++c)
        ascii += c;
    const QString decoded = decoder.decode(ascii);
    if (decoder.hasError() || decoded != QLatin1String(ascii))
        return {};
    // A decoder that reports no name leaves the label itself as the name, since it was enough to
    // open the decoder.
    return name.isEmpty() ? label : name;
}

} // namespace CharsetPrescan
