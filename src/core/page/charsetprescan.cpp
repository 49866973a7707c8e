#include "core/page/charsetprescan.h"

#include "core/page/encodinglabels.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <optional>
#include <utility>

namespace CharsetPrescan {

namespace {

bool isSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool isSpaceOrSlash(char c) { return isSpace(c) || c == '/'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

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
    AttributeReader(QByteArrayView bytes, qsizetype &at)
        : m_bytes(bytes)
        , m_at(at)
    { }

    std::optional<Attribute> next()
    {
        while (more() && isSpaceOrSlash(peek()))
            ++m_at;
        if (!more() || peek() == '>')
            return std::nullopt;
        Attribute attribute;
        // The name.
        for (;;) {
            if (!more())
                return std::nullopt;
            const char c = peek();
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
        if (first == '>')
            return attribute;
        for (;;) {
            if (!more())
                return std::nullopt;
            const char c = peek();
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
    qsizetype at = 0;
    for (;;) {
        at = content.indexOf("charset", at);
        if (at < 0)
            return {};
        at += 7;
        qsizetype p = at;
        while (p < content.size() && isSpace(content[p]))
            ++p;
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
            return end < 0 ? QByteArray() : content.mid(p + 1, end - p - 1);
        }
        qsizetype end = p;
        while (end < content.size() && !isSpace(content[end]) && content[end] != ';')
            ++end;
        return content.mid(p, end - p);
    }
}

// How browsers take an encoding a page declares: one that stands for UTF-16
// was found in bytes that are not UTF-16, so it means UTF-8; x-user-defined
// is read as windows-1252.
QByteArray asTaken(QByteArray encoding)
{
    if (encoding == "UTF-16BE" || encoding == "UTF-16LE")
        return "UTF-8";
    if (encoding == "x-user-defined")
        return "windows-1252";
    return encoding;
}

QByteArray encodingInContent(const QByteArray &content)
{
    const QByteArray label = charsetFromContent(content);
    return label.isEmpty() ? QByteArray() : EncodingLabels::encodingOf(label);
}

// The attributes of a tag from just after its name, each name once: a
// repeated attribute counts for nothing.
QList<Attribute> attributesOf(QByteArrayView bytes, qsizetype &at)
{
    AttributeReader reader(bytes, at);
    QList<Attribute> attributes;
    while (std::optional<Attribute> attribute = reader.next()) {
        const bool seen = std::any_of(attributes.cbegin(), attributes.cend(),
                                      [&](const Attribute &a) { return a.name == attribute->name; });
        if (!seen)
            attributes.append(std::move(*attribute));
    }
    return attributes;
}

// A <meta> tag as the prescan reads it, from just after its name: the
// encoding it declares, or empty when it declares none that browsers know.
QByteArray prescanMeta(QByteArrayView bytes, qsizetype &at)
{
    bool gotPragma = false;
    std::optional<bool> needPragma;
    // Nothing yet, or the encoding found: empty when the label named none.
    std::optional<QByteArray> charset;
    for (const Attribute &attribute : attributesOf(bytes, at)) {
        if (attribute.name == "http-equiv") {
            if (attribute.value == "content-type")
                gotPragma = true;
        } else if (attribute.name == "content") {
            const QByteArray found = encodingInContent(attribute.value);
            if (!found.isEmpty() && !charset) {
                charset = found;
                needPragma = true;
            }
        } else if (attribute.name == "charset") {
            charset = EncodingLabels::encodingOf(attribute.value);
            needPragma = false;
        }
    }
    if (!needPragma || (*needPragma && !gotPragma) || !charset || charset->isEmpty())
        return {};
    return asTaken(*charset);
}

// A <meta> tag as the page's parser meets it, from just after its name: a
// charset attribute that names an encoding, else a Content-Type pragma's.
QByteArray parsedMeta(QByteArrayView bytes, qsizetype &at)
{
    const QList<Attribute> attributes = attributesOf(bytes, at);
    const auto value = [&](QByteArrayView name) -> std::optional<QByteArray> {
        for (const Attribute &attribute : attributes) {
            if (attribute.name == name)
                return attribute.value;
        }
        return std::nullopt;
    };
    if (const std::optional<QByteArray> charset = value("charset")) {
        const QByteArray encoding = EncodingLabels::encodingOf(*charset);
        if (!encoding.isEmpty())
            return asTaken(encoding);
    }
    const std::optional<QByteArray> content = value("content");
    const std::optional<QByteArray> pragma = value("http-equiv");
    if (content && pragma && *pragma == "content-type")
        return asTaken(encodingInContent(*content));
    return {};
}

bool isTagStart(QByteArrayView bytes, qsizetype at)
{
    return bytes[at] == '<' && at + 1 < bytes.size() &&
           (isLetter(bytes[at + 1]) || (bytes[at + 1] == '/' && at + 2 < bytes.size() && isLetter(bytes[at + 2])));
}

// A tag's name from at on (at just after "<" or "</"), lower-cased; at ends
// just after it.
QByteArray tagName(QByteArrayView bytes, qsizetype &at)
{
    QByteArray name;
    while (at < bytes.size() && !isSpaceOrSlash(bytes[at]) && bytes[at] != '>')
        name += lower(bytes[at++]);
    return name;
}

// Where "<!--...-->" that starts at ends, or -1 when it runs to the end. The
// dashes of the opening may close it too: "<!-->".
qsizetype commentEnd(QByteArrayView bytes, qsizetype at)
{
    const qsizetype end = bytes.sliced(at + 2).indexOf("-->");
    return end < 0 ? -1 : at + 2 + end + 3;
}

// Just after the ">" of the end tag </name> that closes the text of a
// script, a style or a title from at on, or -1 when it runs to the end.
qsizetype endOfText(QByteArrayView bytes, qsizetype at, const QByteArray &name)
{
    for (qsizetype p = at; (p = bytes.indexOf("</", p)) >= 0; p += 2) {
        if (!startsWithNoCase(bytes, p + 2, name))
            continue;
        const qsizetype after = p + 2 + name.size();
        if (after < bytes.size() && (isSpaceOrSlash(bytes[after]) || bytes[after] == '>')) {
            const qsizetype close = bytes.indexOf('>', after);
            return close < 0 ? -1 : close + 1;
        }
    }
    return -1;
}

// The prescan's loop over the tags: the first meta that declares a known
// encoding, or empty when the bytes end first.
QByteArray metaEncoding(QByteArrayView bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (startsWithNoCase(bytes, at, "<!--")) {
            at = commentEnd(bytes, at);
            if (at < 0)
                return {};
            continue;
        }
        if (startsWithNoCase(bytes, at, "<meta") && at + 5 < bytes.size() && isSpaceOrSlash(bytes[at + 5])) {
            at += 6;
            // A meta without a known encoding is passed over like any other tag.
            QByteArray encoding = prescanMeta(bytes, at);
            if (!encoding.isEmpty())
                return encoding;
            ++at;
            continue;
        }
        if (isTagStart(bytes, at)) {
            // Another tag: its attributes are skipped, so a charset in them counts for nothing.
            while (at < bytes.size() && !isSpace(bytes[at]) && bytes[at] != '>')
                ++at;
            AttributeReader reader(bytes, at);
            while (reader.next()) { }
            ++at;
            continue;
        }
        if (startsWithNoCase(bytes, at, "<!") || startsWithNoCase(bytes, at, "</") ||
            startsWithNoCase(bytes, at, "<?")) {
            const qsizetype end = bytes.sliced(at).indexOf('>');
            if (end < 0)
                return {};
            at += end + 1;
            continue;
        }
        ++at;
    }
    return {};
}

// The encoding an XML declaration at the very start names:
// <?xml version="1.0" encoding="iso-8859-2"?>. Empty when there is none, or
// it names none that browsers know.
QByteArray xmlEncoding(QByteArrayView bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf('>');
    if (end < 0)
        return {};
    const QByteArrayView declaration = bytes.first(end);
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    at += 8;
    const auto skipControls = [&] {
        while (at < declaration.size() && uchar(declaration[at]) <= 0x20)
            ++at;
    };
    skipControls();
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    ++at;
    skipControls();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const char quote = declaration[at++];
    const qsizetype close = declaration.indexOf(quote, at);
    if (close < 0)
        return {};
    const QByteArrayView label = declaration.sliced(at, close - at);
    if (std::any_of(label.begin(), label.end(), [](char c) { return uchar(c) <= 0x20; }))
        return {};
    const QByteArray encoding = EncodingLabels::encodingOf(label);
    return encoding.isEmpty() ? encoding : asTaken(encoding);
}

} // namespace

QByteArray prescan(QByteArrayView bytes)
{
    bytes = bytes.first(std::min(bytes.size(), kLimit));
    // An XML declaration in UTF-16, told by its first three characters.
    if (bytes.startsWith(QByteArrayView("<\0?\0x\0", 6)))
        return "UTF-16LE";
    if (bytes.startsWith(QByteArrayView("\0<\0?\0x", 6)))
        return "UTF-16BE";
    QByteArray encoding = metaEncoding(bytes);
    return encoding.isEmpty() ? xmlEncoding(bytes) : encoding;
}

QByteArray inHead(QByteArrayView bytes)
{
    // The elements a head holds; any other tag, and any text but white
    // space, starts the body. The text of the raw ones is no mark-up.
    static const QByteArrayView kInHead[] = {"html",  "head",     "base",     "basefont", "bgsound", "link",    "meta",
                                             "title", "noscript", "noframes", "style",    "script",  "template"};
    static const QByteArrayView kRawText[] = {"title", "noscript", "noframes", "style", "script"};
    // These end tags start the body too; </head> does not: the elements
    // above that come after it still go into the head.
    static const QByteArrayView kEndingHead[] = {"body", "html", "br"};
    const auto among = [](const auto &names, const QByteArray &name) {
        return std::find(std::begin(names), std::end(names), QByteArrayView(name)) != std::end(names);
    };
    qsizetype at = 0;
    while (at < bytes.size()) {
        const char c = bytes[at];
        if (isSpace(c)) {
            ++at;
            continue;
        }
        if (c != '<' || at + 1 >= bytes.size())
            return {};
        if (startsWithNoCase(bytes, at, "<!--")) {
            at = commentEnd(bytes, at);
            if (at < 0)
                return {};
            continue;
        }
        if (startsWithNoCase(bytes, at, "<!") || startsWithNoCase(bytes, at, "<?")) {
            const qsizetype end = bytes.indexOf('>', at);
            if (end < 0)
                return {};
            at = end + 1;
            continue;
        }
        if (!isTagStart(bytes, at))
            return {};
        const bool endTag = bytes[at + 1] == '/';
        at += endTag ? 2 : 1;
        const QByteArray name = tagName(bytes, at);
        if (endTag) {
            if (among(kEndingHead, name))
                return {};
            // Any other end tag is passed over.
            attributesOf(bytes, at);
            ++at;
            continue;
        }
        if (!among(kInHead, name))
            return {};
        if (name == "meta") {
            QByteArray encoding = parsedMeta(bytes, at);
            if (!encoding.isEmpty())
                return encoding;
        } else {
            attributesOf(bytes, at);
        }
        ++at;
        if (among(kRawText, name)) {
            at = endOfText(bytes, at, name);
            if (at < 0)
                return {};
        }
    }
    return {};
}

} // namespace CharsetPrescan
