/*
 * Works out a completion in two steps that meet in a Context. contextAt() looks back to the last
 * "<", replays the bytes after it through AttributeReader, and lets the state the reader ends in
 * choose the offer; addAttributesAfter() then adds the attributes that follow the caret. entries()
 * turns that Context into a list, filtered by what is typed and by the attributes present.
 * tagsInUpperCase() stands apart and gives a value fit for the upperCase argument of entries().
 * Nothing is kept between calls.
 */
#include "core/writing/markupcompletion.h"

#include "core/writing/htmlelements.h"

#include <algorithm>

namespace MarkupCompletion {

namespace {

constexpr bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
constexpr bool isElementNameChar(char c) { return isLetter(c) || isDigit(c) || c == '-'; }
// What an attribute's name is made of, as far as offering one goes.
constexpr bool isAttributeNameChar(char c)
{
    return isLetter(c) || isDigit(c) || c == '-' || c == '_' || c == ':' || c == '.';
}

bool allOf(QByteArrayView text, bool (*test)(char)) { return std::all_of(text.begin(), text.end(), test); }

// Reading the attributes of a start tag, one byte at a time, as browsers do.
class AttributeReader
{
public:
    enum class State { Between, Name, AfterName, BeforeValue, DoubleQuoted, SingleQuoted, Unquoted, Ended };

    explicit AttributeReader(QList<QByteArray> &names)
        : m_names(names)
    { }

    // Reads `text`; positions are offsets in it.
    void read(QByteArrayView text)
    {
        // m_tokenStart is an offset in this very `text`, so a reader serves one call. What follows
        // the closing ">" is not looked at.
        for (qsizetype i = 0; i < text.size() && m_state != State::Ended; ++i)
            step(text, i);
    }

    State state() const { return m_state; }
    // Where the name or value being read starts.
    qsizetype tokenStart() const { return m_tokenStart; }
    const QByteArray &lastName() const { return m_lastName; }

private:
    void step(QByteArrayView text, qsizetype i)
    {
        const char c = text[i];
        switch (m_state) {
        case State::Between:
        case State::AfterName:
            // An "=" leads to a value only after a name, spaces between them allowed, as in `href
            // = "x"`. In Between it begins a name like other bytes.
            if (c == '>')
                m_state = State::Ended;
            else if (c == '=' && m_state == State::AfterName)
                m_state = State::BeforeValue;
            else if (!isSpace(c) && c != '/')
                startName(i);
            return;
        case State::Name:
            if (isSpace(c) || c == '=' || c == '>' || c == '/') {
                // A name is recorded once the byte that ends it is seen. One that runs to the end
                // of the text stays out of the list, and contextAt() finds it through tokenStart()
                // instead.
                endName(text.sliced(m_tokenStart, i - m_tokenStart));
                m_state = c == '=' ? State::BeforeValue : c == '>' ? State::Ended : State::AfterName;
            }
            return;
        case State::BeforeValue:
            if (c == '"' || c == '\'') {
                m_state = c == '"' ? State::DoubleQuoted : State::SingleQuoted;
                // The value begins after its quote. An unquoted value leaves m_tokenStart at the
                // name, as contextAt() offers nothing there.
                m_tokenStart = i + 1;
            } else if (c == '>') {
                m_state = State::Ended;
            } else if (!isSpace(c)) {
                m_state = State::Unquoted;
            }
            return;
        case State::DoubleQuoted:
        case State::SingleQuoted:
            // Only the kind of quote that opened the value closes it: the apostrophe in "it's" is
            // part of the value.
            if (c == (m_state == State::DoubleQuoted ? '"' : '\''))
                m_state = State::Between;
            return;
        case State::Unquoted:
            // A "/" does not end an unquoted value, so href=a/b is read as one.
            if (isSpace(c))
                m_state = State::Between;
            else if (c == '>')
                m_state = State::Ended;
            return;
        case State::Ended: return;
        }
    }
    void startName(qsizetype i)
    {
        m_state = State::Name;
        m_tokenStart = i;
    }
    void endName(QByteArrayView name)
    {
        // Kept as written for Context::attribute, while the list gets lower case so that entries()
        // can compare names exactly.
        m_lastName = name.toByteArray();
        m_names.append(name.toByteArray().toLower());
    }

    QList<QByteArray> &m_names;
    State m_state = State::Between;
    qsizetype m_tokenStart = 0;
    QByteArray m_lastName;
};

// The attributes written after the caret, up to the tag's end: what the
// caret stands in (the rest of a name or of a value) is passed over first.
void addAttributesAfter(QByteArrayView after, const Context &context, QList<QByteArray> &names)
{
    qsizetype i = 0;
    if (context.offer == Offer::AttributeValue) {
        const char quote = after.isEmpty() ? '"' : after[0];
        while (i < after.size() && after[i] != '"' && after[i] != '\'' && after[i] != '>' && after[i] != '<')
            ++i;
        if (i < after.size() && after[i] == quote)
            ++i;
    } else {
        // With the caret between "hr" and `ef="a" alt="b"`, two letters are passed here, then the
        // "=" and the quoted value: i is 6 and the reader finds alt alone.
        while (i < after.size() && isAttributeNameChar(after[i]))
            ++i;
        // A name the caret stands in, with its value: not another attribute.
        if (i < after.size() && after[i] == '=') {
            ++i;
            const char quote = i < after.size() ? after[i] : 0;
            if (quote == '"' || quote == '\'') {
                // A value whose quote is never closed takes all the rest, and no attribute is
                // found after it.
                const qsizetype end = after.indexOf(quote, i + 1);
                i = end < 0 ? after.size() : end + 1;
            } else {
                while (i < after.size() && !isSpace(after[i]) && after[i] != '>')
                    ++i;
            }
        }
    }
    // The next "<" is taken for another tag's start. Without this limit a tag not closed yet would
    // claim the attributes of the tag after it, and entries() would then hold them back.
    const qsizetype end = after.indexOf('<', i);
    QList<QByteArray> found;
    // A name cut off by the end of what was read is not counted: only those
    // whose end was read are in the list.
    AttributeReader reader(found);
    reader.read(after.sliced(i, (end < 0 ? after.size() : end) - i));
    names += found;
}

bool startsWithIgnoringCase(QByteArrayView entry, QByteArrayView typed)
{
    // The size is tested first because first() must not be asked for more bytes than there are.
    // With nothing typed, every entry matches.
    return entry.size() >= typed.size() && entry.first(typed.size()).compare(typed, Qt::CaseInsensitive) == 0;
}

} // namespace

Context contextAt(QByteArrayView before, QByteArrayView after)
{
    const qsizetype open = before.lastIndexOf('<');
    if (open < 0)
        return {};
    const QByteArrayView tag = before.sliced(open + 1);
    qsizetype nameEnd = 0;
    while (nameEnd < tag.size() && isElementNameChar(tag[nameEnd]))
        ++nameEnd;
    // "</", "<!" and "<?" end here without an offer. A bare "<" goes on and becomes an element
    // offer with nothing typed.
    if (!tag.isEmpty() && !isLetter(tag[0]))
        return {};
    Context context;
    if (nameEnd == tag.size()) {
        context.offer = Offer::ElementName;
        context.typed = tag.toByteArray();
        return context;
    }
    // "<p>" and "<br/" offer nothing. Past this test the attributes begin with a space, which the
    // code below relies on.
    if (!isSpace(tag[nameEnd]))
        return {};
    context.element = tag.first(nameEnd).toByteArray();
    AttributeReader reader(context.present);
    const QByteArrayView attributes = tag.sliced(nameEnd);
    reader.read(attributes);
    using State = AttributeReader::State;
    // There is at least the space after the element's name, so back() has a byte to read.
    const bool afterSpace = isSpace(attributes.back());
    switch (reader.state()) {
    case State::Between:
    case State::AfterName:
        // Right after a closing quote or a "/" a new name is not offered until a space is typed.
        if (!afterSpace)
            return {};
        context.offer = Offer::AttributeName;
        break;
    case State::Name: {
        const QByteArrayView typed = attributes.sliced(reader.tokenStart());
        // The leading space cannot start a name, so tokenStart() is at least 1 and the byte before
        // it exists. In `alt="x"ti` no space comes before "ti", so nothing is offered. The reader
        // lets nearly any byte into a name, hence the second test.
        if (!isSpace(attributes[reader.tokenStart() - 1]) || !allOf(typed, isAttributeNameChar))
            return {};
        context.offer = Offer::AttributeName;
        context.typed = typed.toByteArray();
        break;
    }
    case State::DoubleQuoted:
    case State::SingleQuoted:
        context.offer = Offer::AttributeValue;
        context.attribute = reader.lastName();
        // For ` align="ce` the token starts at offset 8, which gives "ce" as typed and "align" as
        // the attribute.
        context.typed = attributes.sliced(reader.tokenStart()).toByteArray();
        break;
    // The caret is past the tag's end, just after an "=" or in an unquoted value. The names
    // gathered so far go with the dropped context.
    default: return {};
    }
    addAttributesAfter(after, context, context.present);
    return context;
}

QList<QByteArray> entries(const Context &context, bool upperCase)
{
    QList<QByteArray> list;
    auto add = [&](std::string_view entry, bool inPageCase) {
        const QByteArrayView view(entry.data(), qsizetype(entry.size()));
        if (!startsWithIgnoringCase(view, context.typed))
            return;
        const QByteArray bytes = view.toByteArray();
        list.append(inPageCase && upperCase ? bytes.toUpper() : bytes);
    };
    switch (context.offer) {
    case Offer::Nothing: break;
    case Offer::ElementName:
        for (const HtmlElements::Element &element : HtmlElements::elements()) {
            if (element.kind != HtmlElements::Kind::Other)
                add(element.name, true);
        }
        break;
    case Offer::AttributeName:
        for (const std::string_view name : HtmlElements::attributesOf(context.element)) {
            const QByteArray lowerName(name.data(), qsizetype(name.size()));
            // contains() compares exactly, so the table's name is looked up before add() may
            // change its case.
            if (!context.present.contains(lowerName))
                add(name, true);
        }
        break;
    case Offer::AttributeValue:
        for (const std::string_view value : HtmlElements::valuesOf(context.element, context.attribute))
            add(value, false);
        break;
    }
    // The order the editor's list matches in without regard to case.
    std::stable_sort(list.begin(), list.end(),
                     [](const QByteArray &a, const QByteArray &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return list;
}

std::optional<bool> tagsInUpperCase(QByteArrayView text)
{
    // The tags nearest the end speak for the page, each by most of its
    // letters: a page may change its ways, and what is around the caret is
    // what it is being written in.
    constexpr int kTags = 3;
    int upperTags = 0;
    int lowerTags = 0;
    // lastIndexOf() counts a negative start from the end, so stepping back from offset 0 would
    // begin the walk again: hence the -1 that ends it.
    for (qsizetype i = text.lastIndexOf('<');
         i >= 0 && upperTags + lowerTags<kTags; i = i> 0 ? text.lastIndexOf('<', i - 1) : -1) {
        qsizetype j = i + 1;
        if (j < text.size() && text[j] == '/')
            ++j;
        int upper = 0;
        int lower = 0;
        for (; j < text.size() && isElementNameChar(text[j]); ++j) {
            upper += text[j] >= 'A' && text[j] <= 'Z';
            lower += text[j] >= 'a' && text[j] <= 'z';
        }
        // Digits and hyphens count for neither side, so "H1" is upper case by one letter to none.
        // A tie such as "Td", or a "<!--" with no name, adds to neither count and uses up none of
        // the kTags.
        upperTags += upper > lower;
        lowerTags += lower > upper;
    }
    if (upperTags == 0 && lowerTags == 0)
        return std::nullopt;
    // One tag each way gives false, lower case.
    return upperTags > lowerTags;
}

} // namespace MarkupCompletion
