#include "core/check/pagecheck.h"

#include <tidy.h>
#include <tidybuffio.h>

#include <QByteArrayList>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <vector>

namespace {

using Kind = PageProblem::Kind;

// Our own finding from Tidy's tree, next to Tidy's message codes.
constexpr uint kUnknownAttributeCode = 0xFFFF0001u;

struct RawMessage
{
    uint code = 0;
    Kind kind = Kind::OtherError;
    int line = 0;
    int column = 0;
    QByteArrayList args;
    QString tidyText;
};

// Enough for kMaxProblems after the filters; a page full of mistakes would
// otherwise collect without end.
constexpr size_t kMaxCollected = 2 * size_t(PageCheck::kMaxProblems);

struct Collector
{
    std::vector<RawMessage> messages;
};

// ---------------------------------------------------------------- which messages count

std::optional<Kind> kindOfCode(uint code, TidyReportLevel level)
{
    switch (code) {
    case MISSING_ENDTAG_FOR:
    case MISSING_ENDTAG_BEFORE:
    case UNEXPECTED_END_OF_FILE: return Kind::UnclosedElement;
    case NON_MATCHING_ENDTAG:
    case DISCARDING_UNEXPECTED:
    case UNEXPECTED_ENDTAG:
    case UNEXPECTED_ENDTAG_IN:
    case UNEXPECTED_ENDTAG_ERR:
    case ILLEGAL_NESTING:
    case COERCE_TO_ENDTAG:
    case CANT_BE_NESTED:
    case TAG_NOT_ALLOWED_IN:
    case MISSING_STARTTAG:
    case NESTED_EMPHASIS:
    case TOO_MANY_ELEMENTS:
    case TOO_MANY_ELEMENTS_IN:
    case DUPLICATE_FRAMESET: return Kind::MisnestedElement;
    case UNKNOWN_ELEMENT:
    case UNKNOWN_ELEMENT_LOOKS_CUSTOM: return Kind::UnknownElement;
    case INVALID_ATTRIBUTE: return Kind::UnknownAttribute;
    case MISSING_QUOTEMARK:
    case MISSING_QUOTEMARK_OPEN:
    case UNEXPECTED_QUOTEMARK:
    case UNEXPECTED_END_OF_FILE_ATTR:
    case UNEXPECTED_GT:
    case UNEXPECTED_EQUALSIGN: return Kind::AttributeSyntax;
    case REPEATED_ATTRIBUTE: return Kind::RepeatedAttribute;
    case ANCHOR_NOT_UNIQUE: return Kind::DuplicateId;
    case MISSING_ATTRIBUTE: return Kind::MissingAlt; // only for ALT; the others are dropped later
    case MALFORMED_COMMENT_EOS: return Kind::UnclosedComment;
    // Mark-up of another HTML version than Tidy's: the program writes older HTML itself.
    case ELEMENT_VERS_MISMATCH_ERROR:
    case MISMATCHED_ATTRIBUTE_ERROR: return std::nullopt;
    default:
        if (level >= TidyError && level <= TidyFatal)
            return Kind::OtherError;
        return std::nullopt;
    }
}

QByteArray argumentText(TidyMessage message, TidyMessageArgument *argument)
{
    switch (tidyGetArgType(message, argument)) {
    case tidyFormatType_STRING:
        if (const char *text = tidyGetArgValueString(message, argument))
            return QByteArray(text);
        return {};
    case tidyFormatType_INT: return QByteArray::number(tidyGetArgValueInt(message, argument));
    case tidyFormatType_UINT: return QByteArray::number(tidyGetArgValueUInt(message, argument));
    case tidyFormatType_DOUBLE: return QByteArray::number(tidyGetArgValueDouble(message, argument));
    default: return {};
    }
}

Bool TIDY_CALL onMessage(TidyMessage message)
{
    auto *collector = static_cast<Collector *>(tidyGetAppData(tidyGetMessageDoc(message)));
    const uint code = tidyGetMessageCode(message);
    const std::optional<Kind> kind = kindOfCode(code, tidyGetMessageLevel(message));
    if (kind && tidyGetMessageLine(message) > 0 && collector->messages.size() < kMaxCollected) {
        RawMessage raw;
        raw.code = code;
        raw.kind = *kind;
        raw.line = tidyGetMessageLine(message);
        raw.column = std::max(1, tidyGetMessageColumn(message));
        TidyIterator it = tidyGetMessageArguments(message);
        while (it) {
            TidyMessageArgument argument = tidyGetNextMessageArgument(message, &it);
            raw.args.append(argumentText(message, &argument));
        }
        raw.tidyText = QString::fromUtf8(tidyGetMessageDefault(message));
        collector->messages.push_back(std::move(raw));
    }
    return no; // nothing goes to Tidy's own output
}

// ---------------------------------------------------------------- before Tidy

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool isNameChar(char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_'; }

// Whether text[at...] begins with the lower-case word, in any letter case.
bool startsWithWord(const QByteArray &text, qsizetype at, const char *word)
{
    qsizetype i = at;
    for (; *word; ++word, ++i) {
        if (i >= text.size() || lower(text[i]) != *word)
            return false;
    }
    return true;
}

qsizetype indexOfWord(const QByteArray &text, qsizetype from, const char *word)
{
    const char first = *word;
    for (qsizetype i = from; i < text.size(); ++i) {
        if (lower(text[i]) == first && startsWithWord(text, i, word))
            return i;
    }
    return -1;
}

qsizetype tagNameEnd(const QByteArray &text, qsizetype from)
{
    while (from < text.size() && isNameChar(text[from]))
        ++from;
    return from;
}

bool isOneOf(const QByteArray &name, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(), [&name](const char *n) { return name == n; });
}

// Elements without content, and those whose start tag closes an open one of
// the same name (a second <P> ends the first).
bool isVoid(const QByteArray &name)
{
    return isOneOf(name,
                   {"area",  "base",    "basefont", "bgsound", "br",   "col",   "embed",  "frame",  "hr",    "img",
                    "input", "isindex", "keygen",   "link",    "meta", "param", "source", "spacer", "track", "wbr"});
}
bool closesItsLike(const QByteArray &name)
{
    return isOneOf(name, {"p", "li", "td", "th", "tr", "option", "dt", "dd", "a", "thead", "tbody", "tfoot"});
}
// Elements whose content is text, not mark-up, up to their end tag.
bool isRawText(const QByteArray &name)
{
    return isOneOf(name, {"script", "style", "title", "textarea", "xmp", "plaintext"});
}

// How deep the page's elements nest, counted quickly: every start tag opens an
// element unless HTML leaves it empty, an end tag closes back to its element,
// and P, LI, TD and the like close an open one of their kind. Stops counting
// once the count passes `limit`.
int nestingDepth(const QByteArray &text, int limit)
{
    constexpr int kBuckets = 1024;
    std::array<int, kBuckets> openCount{}; // open elements per name bucket
    std::vector<int> open;                 // the bucket of each open element
    auto bucket = [](const QByteArray &name) { return int(qHash(name) % kBuckets); };
    auto closeTo = [&](int b) {
        if (openCount[b] == 0)
            return;
        while (!open.empty()) {
            const int top = open.back();
            open.pop_back();
            --openCount[top];
            if (top == b)
                break;
        }
    };
    int deepest = 0;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        i = text.indexOf('<', i);
        if (i < 0 || i + 1 >= size)
            break;
        const char next = text[i + 1];
        if (next == '!') {
            const bool comment = text.mid(i + 2, 2) == "--";
            const qsizetype end = comment ? text.indexOf("-->", i + 4) : text.indexOf('>', i + 2);
            if (end < 0)
                break;
            i = end + 1;
            continue;
        }
        const bool endTag = next == '/';
        const qsizetype nameStart = i + (endTag ? 2 : 1);
        if (nameStart >= size || !isLetter(text[nameStart])) {
            ++i;
            continue;
        }
        const qsizetype nameEnd = tagNameEnd(text, nameStart);
        const QByteArray name = text.mid(nameStart, nameEnd - nameStart).toLower();
        const qsizetype tagEnd = text.indexOf('>', nameEnd);
        if (tagEnd < 0)
            break;
        i = tagEnd + 1;
        const int b = bucket(name);
        if (endTag) {
            closeTo(b);
            continue;
        }
        if (isRawText(name)) {
            const qsizetype close = indexOfWord(text, i, ("</" + name).constData());
            i = close < 0 ? size : close;
            continue;
        }
        if (isVoid(name) || text[tagEnd - 1] == '/')
            continue;
        if (closesItsLike(name))
            closeTo(b);
        open.push_back(b);
        ++openCount[b];
        deepest = std::max(deepest, int(open.size()));
        if (deepest > limit)
            break;
    }
    return deepest;
}

// Title and text-area content is text, though Tidy would read tags in it (a
// name with <B> typed into the wizard ends up in the title): its < become
// spaces, so every position stays where it was.
void maskTextContent(QByteArray &text)
{
    for (const char *element : {"title", "textarea"}) {
        const QByteArray open = QByteArray("<") + element;
        const QByteArray close = QByteArray("</") + element;
        qsizetype from = 0;
        while ((from = indexOfWord(text, from, open.constData())) >= 0) {
            const qsizetype afterName = from + open.size();
            if (afterName < text.size() && isNameChar(text[afterName])) {
                from = afterName;
                continue;
            }
            const qsizetype contentStart = text.indexOf('>', afterName);
            if (contentStart < 0)
                break;
            const qsizetype contentEnd = indexOfWord(text, contentStart + 1, close.constData());
            if (contentEnd < 0)
                break; // an unclosed title is the user's to see
            for (qsizetype i = contentStart + 1; i < contentEnd; ++i) {
                if (text[i] == '<')
                    text[i] = ' ';
            }
            from = contentEnd + close.size();
        }
    }
}

// Control characters but the tab and the line breaks, which Tidy drops
// (a tag name can have them inside), and which take no column.
bool isDropped(char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n'; }

// Blanks text[from, to) for Tidy: its printable ASCII bytes become spaces,
// and the rest stays (line breaks, characters of more than one byte, what
// Tidy drops), so every line and column stays where it was.
void blank(QByteArray &text, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80)
            text[i] = ' ';
    }
}

using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;

// Shapes that send HTML Tidy's parser round without end, each harmless to a
// browser, which ignores it; they are blanked before Tidy reads the page:
// - a DOCTYPE anywhere but at the start (inside a BUTTON it makes Tidy
//   recurse until the stack runs out); Tidy only warns of it, which is not
//   reported anyway;
// - an end tag </TABLE> with no table open (after a row outside a table
//   holding a DL, Tidy allocates without end). Tidy would say it is not
//   expected: the check says so itself for each one, from the list returned
//   (where each such tag starts and ends, in bytes).
//
// `text` is the page as Tidy reads it, without what it drops; the ranges to
// blank go to `blanks`.
Ranges findWhatTidyCannotTake(const QByteArray &text, Ranges &blanks)
{
    Ranges strayTableEnds;
    const qsizetype size = text.size();
    bool startPassed = false; // anything but white space, comments and <?...?> seen
    int openTables = 0;
    qsizetype i = 0;
    auto textBefore = [&](qsizetype at) {
        for (qsizetype k = i; k < at && !startPassed; ++k)
            startPassed = !isSpace(text[k]) && !(k == 0 && text.startsWith("\xEF\xBB\xBF"));
    };
    while (i < size) {
        const qsizetype open = text.indexOf('<', i);
        if (open < 0 || open + 1 >= size)
            break;
        textBefore(open);
        const char next = text[open + 1];
        if (next == '!' && text.mid(open + 2, 2) == "--") {
            const qsizetype end = text.indexOf("-->", open + 4);
            if (end < 0)
                break;
            i = end + 3;
            continue;
        }
        if (next == '!' && open + 2 < size && lower(text[open + 2]) == 'd') {
            const qsizetype end = text.indexOf('>', open + 2);
            if (startPassed)
                blanks.emplace_back(open, end < 0 ? open + 2 : end + 1);
            startPassed = true;
            i = end < 0 ? open + 2 : end + 1;
            continue;
        }
        if (next == '?') {
            const qsizetype end = text.indexOf('>', open + 2);
            i = end < 0 ? size : end + 1;
            continue;
        }
        startPassed = true;
        const bool endTag = next == '/';
        const qsizetype nameStart = open + (endTag ? 2 : 1);
        if (nameStart >= size || !isLetter(text[nameStart])) {
            i = open + 1;
            continue;
        }
        const qsizetype nameEnd = tagNameEnd(text, nameStart);
        const QByteArray name = text.mid(nameStart, nameEnd - nameStart).toLower();
        // On from the name, not the tag's end: Tidy ends a tag at a '<' in it,
        // and a tag typed inside a value is blanked the same.
        i = nameEnd;
        // Scripts and styles are text to Tidy up to their end tag; titles
        // and text areas only where maskTextContent has made them so.
        if (!endTag && (name == "script" || name == "style")) {
            const qsizetype close = text.indexOf('>', nameEnd);
            const qsizetype rawEnd = close < 0 ? -1 : indexOfWord(text, close + 1, ("</" + name).constData());
            i = rawEnd < 0 ? nameEnd : rawEnd;
            continue;
        }
        if (name != "table")
            continue;
        if (!endTag) {
            ++openTables;
        } else if (openTables > 0) {
            --openTables;
        } else {
            qsizetype end = nameEnd;
            while (end < size && text[end] != '>' && text[end] != '<')
                ++end;
            end = end < size && text[end] == '>' ? end + 1 : nameEnd;
            strayTableEnds.emplace_back(open, end);
            blanks.emplace_back(open, end);
            i = end;
        }
    }
    return strayTableEnds;
}

Ranges blankWhatTidyCannotTake(QByteArray &text)
{
    Ranges blanks;
    if (std::none_of(text.cbegin(), text.cend(), isDropped)) {
        Ranges strays = findWhatTidyCannotTake(text, blanks);
        for (const auto &[from, to] : blanks)
            blank(text, from, to);
        return strays;
    }
    // Read without what Tidy drops; the ranges found map back to the page.
    QByteArray read;
    std::vector<qsizetype> origin;
    read.reserve(text.size());
    origin.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isDropped(text[i])) {
            read.append(text[i]);
            origin.push_back(i);
        }
    }
    auto back = [&origin](std::pair<qsizetype, qsizetype> range) {
        return std::pair(origin[size_t(range.first)], origin[size_t(range.second - 1)] + 1);
    };
    Ranges strays = findWhatTidyCannotTake(read, blanks);
    for (const auto &range : blanks) {
        const auto [from, to] = back(range);
        blank(text, from, to);
    }
    for (auto &range : strays)
        range = back(range);
    return strays;
}

// ---------------------------------------------------------------- Tidy's tree

qint64 positionKey(int line, int column) { return (qint64(line) << 32) | quint32(column); }

// What the program writes itself and the tree shows apart from a person's mistake.
struct OwnMarkup
{
    QSet<qint64> bareImages;       // <IMG SRC="..."> and nothing else, as the file panel and the wizard write it
    QSet<qint64> centresToBodyEnd; // a CENTER open to the end of the body, as the wizard leaves its links
};

void walkTree(TidyDoc doc, Collector &collector, OwnMarkup &own)
{
    TidyNode node = tidyGetChild(tidyGetRoot(doc));
    while (node) {
        const TidyNodeType type = tidyNodeGetType(node);
        if (type == TidyNode_Start || type == TidyNode_StartEnd) {
            const TidyTagId id = tidyNodeGetId(node);
            const int line = int(tidyNodeLine(node));
            const int column = int(tidyNodeColumn(node));
            int attributes = 0;
            bool onlySource = true;
            // EMBED hands every attribute to its plug-in, so none is unknown there.
            const bool anyAttribute = id == TidyTag_EMBED || id == TidyTag_UNKNOWN;
            for (TidyAttr attr = tidyAttrFirst(node); attr; attr = tidyAttrNext(attr)) {
                ++attributes;
                onlySource = onlySource && tidyAttrGetId(attr) == TidyAttr_SRC;
                const char *name = tidyAttrName(attr);
                // data-* attributes are the page's own by design.
                if (tidyAttrGetId(attr) != TidyAttr_UNKNOWN || anyAttribute || !name ||
                    qstrncmp(name, "data-", 5) == 0 || line <= 0 || collector.messages.size() >= kMaxCollected)
                    continue;
                RawMessage raw;
                raw.code = kUnknownAttributeCode;
                raw.kind = Kind::UnknownAttribute;
                raw.line = line;
                raw.column = std::max(1, column);
                raw.args = {QByteArray(tidyNodeGetName(node)), QByteArray(name)};
                collector.messages.push_back(std::move(raw));
            }
            if (id == TidyTag_IMG && attributes == 1 && onlySource)
                own.bareImages.insert(positionKey(line, column));
            if (id == TidyTag_CENTER && tidyNodeGetId(tidyGetParent(node)) == TidyTag_BODY)
                own.centresToBodyEnd.insert(positionKey(line, column));
        }
        // The next node in document order, without recursion: the tree may be
        // deep. SVG and MathML have attributes of their own that Tidy does not know.
        const bool foreign = tidyNodeGetId(node) == TidyTag_SVG || tidyNodeGetId(node) == TidyTag_MATHML;
        if (TidyNode child = foreign ? nullptr : tidyGetChild(node)) {
            node = child;
            continue;
        }
        while (node && !tidyGetNext(node))
            node = tidyGetParent(node);
        if (node)
            node = tidyGetNext(node);
    }
}

// ---------------------------------------------------------------- positions and ranges

int codePointBytes(char lead)
{
    const auto b = static_cast<unsigned char>(lead);
    return b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
}

qsizetype utf16Units(const QByteArray &text, qsizetype from, qsizetype to)
{
    qsizetype units = 0;
    for (qsizetype i = from; i < to; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return units;
}

// The end of the tag that starts at text[at] == '<': after its '>', where
// quotes opened after '=' are skipped. A quote that never closes ends the tag
// at the first '>' after all; a tag without any ends with its line.
qsizetype tagEnd(const QByteArray &text, qsizetype at)
{
    constexpr qsizetype kLongest = 4096;
    const qsizetype size = text.size();
    char quote = 0;
    char previous = 0;
    qsizetype firstGt = -1;
    qsizetype i = at + 1;
    for (; i < size && i - at < kLongest; ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '>' && firstGt < 0)
                firstGt = i;
            continue;
        }
        if ((c == '"' || c == '\'') && previous == '=')
            quote = c;
        else if (c == '>')
            return i + 1;
        else if (c == '<')
            return i;
        if (!isSpace(c))
            previous = c;
    }
    if (firstGt >= 0)
        return firstGt + 1;
    qsizetype end = at + 1;
    while (end < size && text[end] != '\r' && text[end] != '\n' && end - at < kLongest)
        ++end;
    return end;
}

struct Span
{
    qsizetype start = 0;
    qsizetype end = 0;
    QByteArray value; // an attribute's value as written, quotes included
};

// The attributes named `name` (lower case) in the tag [at, end).
std::vector<Span> attributesNamed(const QByteArray &text, qsizetype at, qsizetype end, const QByteArray &name)
{
    std::vector<Span> found;
    qsizetype i = tagNameEnd(text, at + 1);
    while (i < end) {
        while (i < end && (isSpace(text[i]) || text[i] == '/'))
            ++i;
        if (i >= end || text[i] == '>')
            break;
        const qsizetype nameStart = i;
        while (i < end && !isSpace(text[i]) && text[i] != '=' && text[i] != '>')
            ++i;
        const QByteArray attribute = text.mid(nameStart, i - nameStart).toLower();
        if (i == nameStart)
            ++i; // a stray character; step over it
        qsizetype j = i;
        while (j < end && isSpace(text[j]))
            ++j;
        qsizetype valueStart = -1;
        if (j < end && text[j] == '=') {
            ++j;
            while (j < end && isSpace(text[j]))
                ++j;
            valueStart = j;
            if (j < end && (text[j] == '"' || text[j] == '\'')) {
                const char quote = text[j];
                const qsizetype close = text.indexOf(quote, j + 1);
                j = close < 0 || close >= end ? end : close + 1;
            } else {
                while (j < end && !isSpace(text[j]) && text[j] != '>')
                    ++j;
            }
            i = j;
        }
        if (attribute == name) {
            const qsizetype spanEnd = std::min(i, end > at && text[end - 1] == '>' ? end - 1 : end);
            found.push_back({nameStart, std::max(spanEnd, nameStart + 1),
                             valueStart < 0 ? QByteArray() : text.mid(valueStart, i - valueStart)});
        }
    }
    return found;
}

// The tag name in an argument such as "<img>", "</b>" or "b".
QByteArray elementName(const QByteArray &argument)
{
    QByteArray name = argument;
    if (name.startsWith('<'))
        name.remove(0, 1);
    if (name.startsWith('/'))
        name.remove(0, 1);
    if (name.endsWith('>'))
        name.chop(1);
    return name.toLower();
}

// The start of the last "<name" at or before `from`, or -1.
qsizetype lastTagBefore(const QByteArray &text, qsizetype from, const QByteArray &name)
{
    const QByteArray open = "<" + name;
    for (qsizetype i = std::min(from, text.size() - 1); i >= 0; --i) {
        if (text[i] == '<' && startsWithWord(text, i, open.constData()) &&
            (i + open.size() >= text.size() || !isNameChar(text[i + open.size()])))
            return i;
    }
    return -1;
}

QString tagAsTyped(const QByteArray &text, qsizetype at)
{
    if (at >= text.size() || text[at] != '<')
        return {};
    const qsizetype nameStart = at + 1 < text.size() && text[at + 1] == '/' ? at + 2 : at + 1;
    return QString::fromUtf8(text.mid(at, tagNameEnd(text, nameStart) - at)) + QLatin1Char('>');
}

QString arg(const RawMessage &raw, int index) { return QString::fromUtf8(raw.args.value(index)); }

// The lower-case name of the element whose tag holds byte `at`, as "<name>", or
// "a tag" where there is none.
QString elementAround(const QByteArray &text, qsizetype at)
{
    const qsizetype open = at < text.size() ? text.lastIndexOf('<', at) : -1;
    const qsizetype nameStart = open + 1;
    if (open < 0 || nameStart >= text.size() || !isLetter(text[nameStart]))
        return QStringLiteral("a tag");
    return u'<' + QString::fromUtf8(text.mid(nameStart, tagNameEnd(text, nameStart) - nameStart).toLower()) + u'>';
}

// What the user reads. Every message about an element names it; one about an
// element left open says where it was opened. The words are plain text,
// however much they look like mark-up.
QString messageFor(const RawMessage &raw, const QString &typedTag, const QString &element, int line)
{
    switch (raw.code) {
    case kUnknownAttributeCode:
    case INVALID_ATTRIBUTE: return QStringLiteral("%1 has no attribute \"%2\"").arg(element, arg(raw, 1));
    case MISSING_ENDTAG_FOR:
        return QStringLiteral("<%1> opened on line %2 is not closed: </%1> is missing").arg(arg(raw, 0)).arg(line);
    case MISSING_ENDTAG_BEFORE:
        return QStringLiteral("<%1> opened on line %2 is not closed before %3: </%1> is missing")
            .arg(arg(raw, 0))
            .arg(line)
            .arg(arg(raw, 1));
    case NON_MATCHING_ENDTAG:
        return QStringLiteral("%1 is still open where </%2> comes: end tags close in the reverse order")
            .arg(typedTag.isEmpty() ? QStringLiteral("an element") : typedTag, arg(raw, 0));
    case DISCARDING_UNEXPECTED: return QStringLiteral("%1 is not expected here").arg(arg(raw, 0));
    case UNKNOWN_ELEMENT:
    case UNKNOWN_ELEMENT_LOOKS_CUSTOM: return QStringLiteral("%1 is not an HTML element").arg(arg(raw, 0));
    case MISSING_QUOTEMARK:
        return QStringLiteral("an attribute value in %1 has no closing quote mark").arg(arg(raw, 0));
    case MISSING_QUOTEMARK_OPEN:
        return QStringLiteral("the value of \"%1\" in %2 has no opening quote mark").arg(arg(raw, 0), element);
    case UNEXPECTED_QUOTEMARK: return QStringLiteral("a quote mark out of place in %1").arg(arg(raw, 0));
    case UNEXPECTED_END_OF_FILE_ATTR:
        return QStringLiteral("the page ends inside %1: a closing quote mark or > is missing").arg(arg(raw, 0));
    case UNEXPECTED_GT: return QStringLiteral("%1 has no closing >").arg(arg(raw, 0));
    case REPEATED_ATTRIBUTE:
        return QStringLiteral("%1 has the attribute \"%2\" more than once").arg(arg(raw, 0), arg(raw, 2));
    case ANCHOR_NOT_UNIQUE:
        return QStringLiteral("\"%1\" on %2 is already the ID or name of an element above").arg(arg(raw, 1), element);
    case MISSING_ATTRIBUTE:
        return QStringLiteral("%1 has no ALT text for those who cannot see the picture").arg(arg(raw, 0));
    case MALFORMED_COMMENT_EOS: return QStringLiteral("the comment is not closed: --> is missing");
    default: return raw.tidyText;
    }
}

// Tidy drops control characters other than tab and the line breaks: they
// take no column.
int columnsOf(char lead) { return static_cast<unsigned char>(lead) < 0x20 && lead != '\t' ? 0 : 1; }

// Walks the text forward from one 1-based line and column to a later one, as
// Tidy counts them: CR LF, CR and LF each end a line; a column is one character.
struct Cursor
{
    qsizetype byte = 0;
    qsizetype utf16 = 0;
    int line = 1;
    int column = 1;

    void advanceTo(const QByteArray &text, int toLine, int toColumn)
    {
        const qsizetype size = text.size();
        while (byte < size && (line < toLine || (line == toLine && column < toColumn))) {
            const char c = text[byte];
            if (c == '\r' || c == '\n') {
                if (line == toLine)
                    return; // a column past the end of its line
                const qsizetype breakBytes = c == '\r' && byte + 1 < size && text[byte + 1] == '\n' ? 2 : 1;
                byte += breakBytes;
                utf16 += breakBytes;
                ++line;
                column = 1;
                continue;
            }
            const int bytes = codePointBytes(c);
            byte = std::min(size, byte + bytes);
            utf16 += bytes == 4 ? 2 : 1;
            column += columnsOf(c);
        }
    }
};

struct Placed
{
    qsizetype start = 0; // bytes
    qsizetype end = 0;
    bool keep = true;
};

bool isAttributeMessage(uint code)
{
    return code == kUnknownAttributeCode || code == MISSING_QUOTEMARK_OPEN || code == REPEATED_ATTRIBUTE ||
           code == INVALID_ATTRIBUTE;
}

// Which argument of the message names the attribute.
int attributeArgument(uint code)
{
    switch (code) {
    case MISSING_QUOTEMARK_OPEN: return 0;
    case REPEATED_ATTRIBUTE: return 2;
    default: return 1; // ours and INVALID_ATTRIBUTE: the element, then the attribute
    }
}

// The 1-based line and column of byte `target`, from a cursor standing elsewhere.
std::pair<int, int> lineAndColumn(const QByteArray &text, const Cursor &cursor, qsizetype target)
{
    auto breaksIn = [&text](qsizetype from, qsizetype to) {
        int breaks = 0;
        for (qsizetype i = from; i < to; ++i) {
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')))
                ++breaks;
        }
        return breaks;
    };
    const int line = target < cursor.byte ? cursor.line - breaksIn(target, cursor.byte)
                                          : cursor.line + breaksIn(cursor.byte, target);
    qsizetype lineStart = target;
    while (lineStart > 0 && text[lineStart - 1] != '\r' && text[lineStart - 1] != '\n')
        --lineStart;
    if (lineStart == 0 && text.startsWith("\xEF\xBB\xBF"))
        lineStart = std::min<qsizetype>(3, target);
    int column = 1;
    for (qsizetype i = lineStart; i < target; i += codePointBytes(text[i]))
        column += columnsOf(text[i]);
    return {line, column};
}

// Where a message belongs in the text, in bytes: the tag or the attribute at
// Tidy's position; a message that Tidy gives at the end of the page (a quote
// or a comment left open) goes back to the tag or comment that opened it.
Placed place(const QByteArray &text, const RawMessage &raw, qsizetype at)
{
    const qsizetype size = text.size();
    if (raw.code == MALFORMED_COMMENT_EOS) {
        const qsizetype open = text.lastIndexOf("<!--", std::max<qsizetype>(0, std::min(at, size - 1)));
        if (open >= 0)
            return {open, open + 4};
    }
    if ((at >= size || text[at] != '<') && !raw.args.isEmpty()) {
        const QByteArray name = elementName(raw.args.first());
        if (!name.isEmpty() && isLetter(name[0])) {
            const qsizetype open = lastTagBefore(text, at, name);
            if (open >= 0)
                at = open;
        }
    }
    if ((raw.code == MISSING_ENDTAG_FOR || raw.code == MISSING_ENDTAG_BEFORE) && at < size) {
        // Tidy may give the place where it noticed; the mistake is the start tag left open.
        const QByteArray name = elementName(raw.args.value(0));
        if (!name.isEmpty() && !startsWithWord(text, at, ("<" + name).constData())) {
            const qsizetype open = lastTagBefore(text, at, name);
            if (open >= 0)
                at = open;
        }
    }
    if (raw.code == COERCE_TO_ENDTAG && at < size && text[at] == '<') {
        // Tidy points at the element; the mistake is the start tag after it that should end it.
        const QByteArray name = elementName(raw.args.value(0));
        const qsizetype next = indexOfWord(text, tagEnd(text, at), ("<" + name).constData());
        if (!name.isEmpty() && next >= 0)
            at = next;
    }
    if (at < size && text[at] == '<') {
        const qsizetype end = tagEnd(text, at);
        if (raw.code == ANCHOR_NOT_UNIQUE) {
            for (const char *attribute : {"id", "name"}) {
                const std::vector<Span> spans = attributesNamed(text, at, end, attribute);
                if (!spans.empty())
                    return {spans.front().start, spans.front().end};
            }
        }
        if (isAttributeMessage(raw.code)) {
            const QByteArray attribute = raw.args.value(attributeArgument(raw.code)).toLower();
            const std::vector<Span> spans = attributesNamed(text, at, end, attribute);
            if (raw.code == MISSING_QUOTEMARK_OPEN) {
                // An unquoted value is good HTML; one with a quote mark in it lost its opening quote.
                const bool lostQuote = std::any_of(spans.begin(), spans.end(), [](const Span &s) {
                    return !s.value.isEmpty() && s.value[0] != '"' && s.value[0] != '\'' &&
                           (s.value.contains('"') || s.value.contains('\''));
                });
                if (!lostQuote)
                    return {0, 0, false};
            }
            if (!spans.empty()) {
                const Span &span = raw.code == REPEATED_ATTRIBUTE ? spans.back() : spans.front();
                return {span.start, span.end};
            }
        }
        return {at, end};
    }
    // Text, or the very end: the word there, else the last character before the end.
    if (at >= size) {
        at = size;
        while (at > 0 && isSpace(text[at - 1]))
            --at;
        if (at == 0)
            return {0, std::min<qsizetype>(size, 1)};
        --at;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            --at;
        return {at, at + codePointBytes(text[at])};
    }
    qsizetype end = at;
    while (end < size && !isSpace(text[end]) && text[end] != '<')
        end += codePointBytes(text[end]);
    return {at, std::max(std::min(end, size), std::min(size, at + codePointBytes(text[at])))};
}

// ---------------------------------------------------------------- older habits

// Where the start and end tags of each element name stand, found on demand,
// to tell an element closed further on from one never closed.
class TagIndex
{
public:
    explicit TagIndex(const QByteArray &text)
        : m_text(text)
    { }

    // Whether more end tags than start tags of `name` follow byte `at`.
    bool closedAfter(const QByteArray &name, qsizetype at)
    {
        const Positions &p = positions(name);
        const auto after = [at](const std::vector<qsizetype> &list) {
            return list.end() - std::upper_bound(list.begin(), list.end(), at);
        };
        return after(p.closes) > after(p.opens);
    }

private:
    struct Positions
    {
        std::vector<qsizetype> opens;
        std::vector<qsizetype> closes;
    };

    const Positions &positions(const QByteArray &name)
    {
        auto it = m_names.find(name);
        if (it != m_names.end())
            return *it;
        Positions found;
        const QByteArray open = "<" + name;
        const QByteArray close = "</" + name;
        for (qsizetype i = m_text.indexOf('<'); i >= 0; i = m_text.indexOf('<', i + 1)) {
            const bool end = i + 1 < m_text.size() && m_text[i + 1] == '/';
            const QByteArray &word = end ? close : open;
            const qsizetype after = i + word.size();
            if (startsWithWord(m_text, i, word.constData()) && (after >= m_text.size() || !isNameChar(m_text[after])))
                (end ? found.closes : found.opens).push_back(i);
        }
        return *m_names.insert(name, found);
    }

    const QByteArray &m_text;
    QHash<QByteArray, Positions> m_names;
};

// Inline elements that older pages open round whole blocks (a FONT round the
// page, a B round paragraphs); browsers carry them on into the blocks.
bool isInline(const QByteArray &name)
{
    return isOneOf(name, {"font", "b",      "i",    "u",   "s",    "strike",  "big",  "small", "tt",
                          "em",   "strong", "span", "sub", "sup",  "blink",   "nobr", "code",  "cite",
                          "var",  "kbd",    "samp", "dfn", "abbr", "acronym", "q"});
}

// ---------------------------------------------------------------- Tidy itself

struct TidyRun
{
    Collector collector;
    OwnMarkup own;
};

void runTidy(QByteArray &text, TidyRun &run)
{
    TidyDoc doc = tidyCreate();
    tidySetAppData(doc, &run.collector);
    tidySetMessageCallback(doc, onMessage);
    // Whatever the callback lets through would go here, never to the console.
    TidyBuffer errors;
    tidyBufInit(&errors);
    tidySetErrorBuffer(doc, &errors);
    tidyOptSetBool(doc, TidyQuiet, yes);
    tidyOptSetBool(doc, TidyShowWarnings, yes);
    tidyOptSetBool(doc, TidyShowInfo, yes); // quote marks missing at the start are only "info"
    tidyOptSetInt(doc, TidyShowErrors, 1000000);
    tidyOptSetInt(doc, TidyTabSize, 1); // so a column is one character, a tab too
    // Hyphenated names are HTML's own custom elements.
    tidyOptSetInt(doc, TidyUseCustomTags, TidyCustomBlocklevel);
    tidySetInCharEncoding(doc, "utf8");

    TidyBuffer input;
    tidyBufInit(&input);
    tidyBufAttach(&input, reinterpret_cast<byte *>(text.data()), uint(text.size()));
    tidyParseBuffer(doc, &input);
    tidyBufDetach(&input);
    walkTree(doc, run.collector, run.own);
    tidyBufFree(&errors);
    tidyRelease(doc);
}

} // namespace

PageCheck::Result PageCheck::check(QByteArray utf8)
{
    Result result;
    if (utf8.size() > kMaxBytes) {
        result.status = Status::TooLarge;
        return result;
    }
    if (nestingDepth(utf8, kMaxDepth) > kMaxDepth) {
        result.status = Status::TooDeep;
        return result;
    }
    const QByteArray original = utf8;
    maskTextContent(utf8);
    const Ranges strayTableEnds = blankWhatTidyCannotTake(utf8);
    TidyRun run;
    runTidy(utf8, run);
    std::vector<RawMessage> &messages = run.collector.messages;

    std::vector<size_t> order(messages.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&messages](size_t a, size_t b) {
        return std::pair(messages[a].line, messages[a].column) < std::pair(messages[b].line, messages[b].column);
    });

    // Unknown elements: their end tags are not news.
    QSet<QByteArray> unknownElements;
    for (const RawMessage &raw : messages) {
        if (raw.code == UNKNOWN_ELEMENT || raw.code == UNKNOWN_ELEMENT_LOOKS_CUSTOM)
            unknownElements.insert(elementName(raw.args.value(0)));
    }

    const QByteArray &text = original;
    Cursor cursor;
    if (text.startsWith("\xEF\xBB\xBF")) {
        // Tidy reads a byte-order mark as no character at all.
        cursor.byte = 3;
        cursor.utf16 = 1;
    }
    QSet<std::pair<qsizetype, int>> seen;
    TagIndex tags(utf8);             // as Tidy read it, titles and text areas without tags
    QSet<QByteArray> wrappingBlocks; // inline elements closed after the blocks they hold
    for (const size_t index : order) {
        const RawMessage &raw = messages[index];
        const qint64 key = positionKey(raw.line, raw.column);
        cursor.advanceTo(text, raw.line, raw.column);
        if (raw.code == MISSING_ENDTAG_BEFORE && raw.args.value(1).startsWith('<') &&
            !raw.args.value(1).startsWith("</")) {
            // An inline element that a block start "closes", though its own end
            // tag follows, is the older habit of wrapping blocks in it; one never
            // closed at all is still a mistake.
            const QByteArray name = elementName(raw.args.value(0));
            if (isInline(name) && tags.closedAfter(name, cursor.byte)) {
                wrappingBlocks.insert(name);
                continue;
            }
        }
        if (raw.code == DISCARDING_UNEXPECTED && raw.args.value(0).startsWith("</") &&
            wrappingBlocks.contains(elementName(raw.args.value(0))))
            continue; // the end tag of such a wrapper, which Tidy had closed early
        if (raw.code == TAG_NOT_ALLOWED_IN && isInline(elementName(raw.args.value(1))))
            continue;
        if (raw.code == MISSING_ATTRIBUTE && (raw.args.value(1).toLower() != "alt" || run.own.bareImages.contains(key)))
            continue;
        if (raw.code == MISSING_ENDTAG_FOR && run.own.centresToBodyEnd.contains(key))
            continue;
        if (raw.code == DISCARDING_UNEXPECTED && unknownElements.contains(elementName(raw.args.value(0))))
            continue;
        const Placed placed = place(text, raw, cursor.byte);
        if (!placed.keep)
            continue;
        // One problem per kind and place: Tidy may say the same thing twice.
        if (seen.contains({placed.start, int(raw.kind)}))
            continue;
        seen.insert({placed.start, int(raw.kind)});
        PageProblem problem;
        problem.start = placed.start <= cursor.byte ? cursor.utf16 - utf16Units(text, placed.start, cursor.byte)
                                                    : cursor.utf16 + utf16Units(text, cursor.byte, placed.start);
        problem.length = std::max<qsizetype>(1, utf16Units(text, placed.start, placed.end));
        if (placed.start == cursor.byte) {
            problem.line = raw.line;
            problem.column = raw.column;
        } else {
            std::tie(problem.line, problem.column) = lineAndColumn(text, cursor, placed.start);
        }
        problem.kind = raw.kind;
        problem.message =
            messageFor(raw, tagAsTyped(text, placed.start), elementAround(text, placed.start), problem.line);
        result.problems.append(std::move(problem));
    }
    // What Tidy would have said of the end tags kept from it.
    Cursor at;
    if (text.startsWith("\xEF\xBB\xBF")) {
        at.byte = 3;
        at.utf16 = 1;
    }
    for (const auto &[start, end] : strayTableEnds) {
        if (result.problems.size() >= kMaxProblems)
            break;
        RawMessage raw;
        raw.code = DISCARDING_UNEXPECTED;
        raw.kind = Kind::MisnestedElement;
        raw.args = {QByteArrayLiteral("</table>")};
        PageProblem problem;
        std::tie(problem.line, problem.column) = lineAndColumn(text, at, start);
        at.utf16 += utf16Units(text, at.byte, start);
        at.byte = start;
        at.line = problem.line;
        problem.start = at.utf16;
        problem.length = utf16Units(text, start, end);
        problem.kind = raw.kind;
        problem.message = messageFor(raw, tagAsTyped(text, start), elementAround(text, start), problem.line);
        result.problems.append(std::move(problem));
    }
    std::stable_sort(result.problems.begin(), result.problems.end(),
                     [](const PageProblem &a, const PageProblem &b) { return a.start < b.start; });
    if (result.problems.size() > kMaxProblems)
        result.problems.resize(kMaxProblems);
    return result;
}

PageCheck::Result PageCheck::check(const QString &text) { return check(text.toUtf8()); }
