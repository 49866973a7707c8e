/*
 * Copies a page's text in one pass and replaces the code points canHold refuses with an escape
 * that suits the place. A small scanner runs alongside the copying: it starts in mark-up, notes a
 * script or style start tag, changes context at that tag's closing '>' and returns to mark-up at
 * the matching end tag. Comments are copied by a loop of their own, so tags inside them never
 * reach the scanner.
 */
#include "core/page/characterescapes.h"

namespace CharacterEscapes {

namespace {

enum class Context { Markup, Script, Style };

bool isTagNameEnd(QStringView text, qsizetype at)
{
    if (at >= text.size())
        return true;
    const QChar c = text[at];
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ' || c == u'/' || c == u'>';
}

// The name must end right after the opening, so "<scripts>" is not taken for "<script".
bool startsTag(QStringView text, qsizetype at, QLatin1StringView opening)
{
    return text.sliced(at).startsWith(opening, Qt::CaseInsensitive) && isTagNameEnd(text, at + opening.size());
}

// The digits are a minimum: rightJustified pads but does not cut, so 1 gives the shortest form.
QString hex(char32_t codePoint, int digits)
{
    return QString::number(quint32(codePoint), 16).toUpper().rightJustified(digits, u'0');
}

void appendEscape(QString &out, char32_t codePoint, Context context)
{
    switch (context) {
    case Context::Markup: out += QLatin1String("&#") + QString::number(quint32(codePoint)) + QLatin1Char(';'); break;
    case Context::Script:
        if (codePoint <= 0xFFFF)
            out += QLatin1String("\\u") + hex(codePoint, 4);
        else
            out += QLatin1String("\\u{") + hex(codePoint, 1) + QLatin1Char('}');
        break;
    case Context::Style:
        // Six digits end the escape by themselves; the space after them is
        // taken as part of it all the same, so what follows keeps its meaning.
        out += QLatin1Char('\\') + hex(codePoint, 6) + QLatin1Char(' ');
        break;
    }
}

} // namespace

QString escaped(QStringView text, const std::function<bool(char32_t)> &canHold)
{
    QString out;
    out.reserve(text.size() + 16);
    Context context = Context::Markup;
    // Where the current start tag of a script or style ends, when inside one.
    bool inRawStartTag = false;
    // Null outside a quoted attribute value. While it is set, a '>' as in data-x="a>b" does not
    // end the start tag.
    QChar quote;
    Context afterTag = Context::Markup;
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (context == Context::Markup && !inRawStartTag && c == u'<') {
            if (text.sliced(i).startsWith(u"<!--")) {
                // A comment: a <script> in it starts nothing. Its text is copied
                // with references, as in mark-up.
                const qsizetype end = text.indexOf(u"-->", i + 2);
                // The search from i + 2 lets the opening's own dashes close the comment, so
                // "<!-->" is five characters long. An unclosed comment runs to the end of the
                // text.
                const qsizetype stop = end < 0 ? size : end + 3;
                for (qsizetype k = i; k < stop;) {
                    char32_t cp = text[k].unicode();
                    qsizetype length = 1;
                    if (text[k].isHighSurrogate() && k + 1 < stop && text[k + 1].isLowSurrogate()) {
                        cp = QChar::surrogateToUcs4(text[k], text[k + 1]);
                        length = 2;
                    }
                    if (canHold(cp))
                        out += text.sliced(k, length);
                    else
                        appendEscape(out, cp, Context::Markup);
                    k += length;
                }
                i = stop;
                continue;
            }
            // The context changes only at the tag's '>', so attribute values in this tag still get
            // character references.
            if (startsTag(text, i, QLatin1StringView("<script"))) {
                inRawStartTag = true;
                afterTag = Context::Script;
            } else if (startsTag(text, i, QLatin1StringView("<style"))) {
                inRawStartTag = true;
                afterTag = Context::Style;
            }
        } else if (inRawStartTag) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                inRawStartTag = false;
                context = afterTag;
                out += c;
                ++i;
                continue;
            }
        } else if (context != Context::Markup && c == u'<') {
            // Only the element's own end tag counts; "</style" inside a script is script text.
            const QLatin1StringView closing(context == Context::Script ? "</script" : "</style");
            if (startsTag(text, i, closing))
                context = Context::Markup;
        }

        char32_t codePoint = c.unicode();
        qsizetype length = 1;
        // A surrogate pair is tested and copied as one code point; a lone surrogate goes to
        // canHold as its own value.
        if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(c, text[i + 1]);
            length = 2;
        }
        if (canHold(codePoint))
            out += text.sliced(i, length);
        else
            appendEscape(out, codePoint, inRawStartTag ? Context::Markup : context);
        i += length;
    }
    return out;
}

} // namespace CharacterEscapes
