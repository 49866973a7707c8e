#include "core/check/tagscan.h"

#include <QList>

#include <algorithm>

#include <functional>

namespace TagScan {

namespace {

bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool isVoid(QByteArrayView name)
{
    static const char *const kVoid[] = {"area",  "base",  "basefont", "bgsound", "br",    "col",     "command",
                                        "embed", "frame", "hr",       "img",     "input", "isindex", "keygen",
                                        "link",  "meta",  "param",    "source",  "track", "wbr"};
    for (const char *element : kVoid) {
        if (sameName(name, QByteArrayView(element)))
            return true;
    }
    return false;
}

bool isRawText(QByteArrayView name)
{
    return sameName(name, QByteArrayView("script")) || sameName(name, QByteArrayView("style"));
}

// Index of needle at or after from, letters compared without case; -1 when absent.
qsizetype findNoCase(QByteArrayView text, QByteArrayView needle, qsizetype from)
{
    for (qsizetype i = from; i + needle.size() <= text.size(); ++i) {
        if (sameName(text.sliced(i, needle.size()), needle))
            return i;
    }
    return -1;
}

struct Tag
{
    bool end = false;
    bool selfClosing = false;
    Span name;
    Span whole; // from '<' to one past '>'
};

enum class Stop { AtEnd, InComment, InTag };

// Calls visit for every start and end tag from `from` to the end of text, in
// order; visit returns false to stop early. Says where the text ended.
Stop scan(QByteArrayView text, qsizetype from, const std::function<bool(const Tag &)> &visit)
{
    qsizetype i = from;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype lt = text.indexOf('<', i);
        if (lt < 0)
            return Stop::AtEnd;
        if (text.sliced(lt).startsWith("<!--")) {
            const qsizetype close = text.indexOf("-->", lt + 4);
            if (close < 0)
                return Stop::InComment;
            i = close + 3;
            continue;
        }
        const qsizetype after = lt + 1;
        if (after >= n)
            return Stop::InTag;
        const char c = text[after];
        if (c == '!' || c == '?') {
            const qsizetype close = text.indexOf('>', after);
            if (close < 0)
                return Stop::InTag;
            i = close + 1;
            continue;
        }
        Tag tag;
        tag.end = c == '/';
        qsizetype nameStart = tag.end ? after + 1 : after;
        if (nameStart >= n)
            return Stop::InTag;
        if (!isNameStart(text[nameStart])) {
            i = after; // a '<' that opens no tag is text
            continue;
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < n && isNameChar(text[nameEnd]))
            ++nameEnd;
        // To the '>' that closes the tag, past quoted attribute values.
        qsizetype j = nameEnd;
        char quote = 0;
        for (; j < n; ++j) {
            const char d = text[j];
            if (quote) {
                if (d == quote)
                    quote = 0;
            } else if (d == '"' || d == '\'') {
                quote = d;
            } else if (d == '>') {
                break;
            }
        }
        if (j >= n)
            return Stop::InTag;
        tag.name = {nameStart, nameEnd};
        tag.whole = {lt, j + 1};
        tag.selfClosing = !tag.end && j > nameEnd && text[j - 1] == '/';
        if (!visit(tag))
            return Stop::AtEnd;
        i = j + 1;
        if (!tag.end && !tag.selfClosing && isRawText(text.sliced(nameStart, nameEnd - nameStart))) {
            // Script and style hold text, not tags, up to their end tag.
            QByteArray endTag = "</" + text.sliced(nameStart, nameEnd - nameStart).toByteArray();
            const qsizetype close = findNoCase(text, endTag, i);
            if (close < 0)
                return Stop::AtEnd;
            i = close;
        }
    }
    return Stop::AtEnd;
}

// The elements open as the tags go by: an end tag closes the nearest open
// element of its name and every element opened inside it; an end tag with no
// such element is passed over.
class OpenElements
{
public:
    explicit OpenElements(QByteArrayView text)
        : m_text(text)
    { }

    // The open element the tag closes, if it is an end tag that closes one.
    std::optional<Tag> take(const Tag &tag)
    {
        const QByteArrayView name = nameOf(tag);
        if (!tag.end) {
            if (!tag.selfClosing && !isVoid(name))
                m_open.append(tag);
            return std::nullopt;
        }
        for (qsizetype k = m_open.size() - 1; k >= 0; --k) {
            if (sameName(nameOf(m_open.at(k)), name)) {
                const Tag closed = m_open.at(k);
                m_open.resize(k);
                return closed;
            }
        }
        return std::nullopt;
    }
    bool contains(const Tag &tag) const
    {
        for (const Tag &open : m_open) {
            if (open.whole == tag.whole)
                return true;
        }
        return false;
    }
    const QList<Tag> &open() const { return m_open; }
    QByteArrayView nameOf(const Tag &tag) const { return m_text.sliced(tag.name.start, tag.name.end - tag.name.start); }

private:
    QByteArrayView m_text;
    QList<Tag> m_open;
};

} // namespace

std::optional<QByteArray> innermostOpenElement(QByteArrayView text)
{
    OpenElements elements(text);
    const Stop stop = scan(text, 0, [&](const Tag &tag) {
        elements.take(tag);
        return true;
    });
    if (stop != Stop::AtEnd || elements.open().isEmpty())
        return std::nullopt;
    return elements.nameOf(elements.open().constLast()).toByteArray();
}

std::optional<TagPair> matchingTag(QByteArrayView text, qsizetype position, qsizetype searchFrom, qsizetype searchTo)
{
    if (searchTo < 0 || searchTo > text.size())
        searchTo = text.size();
    searchFrom = std::clamp<qsizetype>(searchFrom, 0, searchTo);
    const QByteArrayView window = text.sliced(0, searchTo);

    // The tag the position stands in, and the elements open before it.
    OpenElements elements(window);
    std::optional<Tag> here;
    scan(window, searchFrom, [&](const Tag &tag) {
        if (tag.whole.start > position)
            return false;
        // Inside: from just after '<' (or at it, for a caret before the name)
        // to the '>' itself.
        if (position >= tag.whole.start && position < tag.whole.end) {
            here = tag;
            return false;
        }
        elements.take(tag);
        return true;
    });
    if (!here)
        return std::nullopt;
    if (here->end) {
        if (const std::optional<Tag> open = elements.take(*here))
            return TagPair{open->name, here->name};
        return std::nullopt;
    }
    if (here->selfClosing || isVoid(elements.nameOf(*here)))
        return std::nullopt;
    // A start tag: its end tag is the first one that closes it. Script and
    // style hold no tags: their end tag is the next one of their name.
    elements.take(*here);
    qsizetype from = here->whole.end;
    const QByteArrayView name = elements.nameOf(*here);
    if (isRawText(name)) {
        from = findNoCase(window, "</" + name.toByteArray(), from);
        if (from < 0)
            return std::nullopt;
    }
    std::optional<Span> close;
    scan(window, from, [&](const Tag &tag) {
        const std::optional<Tag> closed = elements.take(tag);
        if (!elements.contains(*here)) {
            if (closed && closed->whole == here->whole)
                close = tag.name;
            return false; // closed by this tag, by name or by an outer end tag
        }
        return true;
    });
    if (!close)
        return std::nullopt;
    return TagPair{here->name, *close};
}

} // namespace TagScan
