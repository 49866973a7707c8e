#include "document/sourceediting.h"

#include "core/check/tagscan.h"
#include "core/writing/markupcolouring.h"
#include "document/listatcaret.h"
#include "document/textpositions.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

using B = QsciScintillaBase;

// How far around the caret the tag highlight looks for a partner; a hint
// need not read a whole large page on every caret move.
constexpr long kTagSearchBytes = 64 * 1024;
// How far back from the caret completion looks for the tag it stands in, and
// forward for the rest of it; a longer tag gets no offer.
constexpr long kCompletionBytes = 4096;
// How much of the page's start tells its case when nothing near the caret does.
constexpr long kCaseBytes = 4096;
// Longer than any name or value on offer.
constexpr long kLongestEntry = 64;

long colourRef(const QColor &colour) { return colour.red() | (colour.green() << 8) | (colour.blue() << 16); }

} // namespace

SourceEditing::SourceEditing(QsciScintilla *editor, const TextPositions &text)
    : QObject(editor)
    , m_editor(editor)
    , m_text(text)
{
    // The tag highlight: a light box under both names; the brackets in the
    // component's matched-brace style.
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    send(B::SCI_INDICSETSTYLE, kTagIndicator, B::INDIC_STRAIGHTBOX);
    send(B::SCI_INDICSETFORE, kTagIndicator, colourRef(highlight));
    send(B::SCI_INDICSETALPHA, kTagIndicator, 60);
    send(B::SCI_INDICSETUNDER, kTagIndicator, 1);
    m_editor->setMatchedBraceBackgroundColor(highlight.lighter(170));

    connect(m_editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (B::SC_UPDATE_CONTENT | B::SC_UPDATE_SELECTION)) {
            followList();
            highlightAtCaret();
        }
    });
    connect(m_editor, &QsciScintillaBase::SCN_CHARADDED, this, &SourceEditing::charAdded);
    connect(m_editor, qOverload<const char *, int, int, int>(&QsciScintillaBase::SCN_AUTOCSELECTION), this,
            [this](const char *text, int position, int, int) {
                if (!m_offeredName.isEmpty())
                    completeClosingTag(position);
                else if (m_offer != MarkupCompletion::Offer::Nothing)
                    complete(position, QByteArray(text));
            });
    connect(m_editor, &QsciScintillaBase::SCN_AUTOCCANCELLED, this, [this] {
        m_offeredName.clear();
        m_offer = MarkupCompletion::Offer::Nothing;
    });
    m_editor->installEventFilter(this);
}

long SourceEditing::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_editor->SendScintilla(message, wParam, lParam);
}

const char *SourceEditing::rangePointer(long start, long length) const
{
    return m_text.editorView(start, start + length).data();
}

bool SourceEditing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (enter && plain && indentNewLine())
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// Enter on an indented line: the line break, then the same spaces and tabs the
// line starts with (as far as the caret). A line without indentation is left
// to the component, whose Enter puts in just the line break.
bool SourceEditing::indentNewLine()
{
    if (send(B::SCI_AUTOCACTIVE) || send(B::SCI_GETSELECTIONS) != 1 || m_editor->isReadOnly())
        return false;
    const long start = send(B::SCI_GETSELECTIONSTART);
    long line = send(B::SCI_LINEFROMPOSITION, start);
    long lineStart = send(B::SCI_POSITIONFROMLINE, line);
    // The indentation is the page's line's: a display line that follows a
    // display break (a lone LF; the page's own line breaks are CR LF) goes on
    // the line before it.
    while (lineStart > 0 && send(B::SCI_GETCHARAT, lineStart - 1) == '\n' &&
           !(lineStart > 1 && send(B::SCI_GETCHARAT, lineStart - 2) == '\r'))
        lineStart = send(B::SCI_POSITIONFROMLINE, --line);
    QByteArray indentation;
    for (long p = lineStart; p < start; ++p) {
        const char c = char(send(B::SCI_GETCHARAT, p));
        if (c != ' ' && c != '\t')
            break;
        indentation.append(c);
    }
    if (indentation.isEmpty())
        return false;
    send(B::SCI_BEGINUNDOACTION);
    send(B::SCI_NEWLINE);
    m_editor->SendScintilla(B::SCI_REPLACESEL, 0UL, indentation.constData());
    send(B::SCI_ENDUNDOACTION);
    return true;
}

// Whether the list up still stands at what is typed of its entry, from
// `start` to the caret: the caret or the text may have moved by other means
// than typing (a command, Undo, a click), and an entry taken then would
// replace what is no part of it.
bool SourceEditing::listStillFits(long start) const
{
    const long caret = send(B::SCI_GETCURRENTPOS);
    if (send(B::SCI_GETSELECTIONEMPTY) == 0 || caret < start || caret - start > kLongestEntry)
        return false;
    const QByteArrayView typed(rangePointer(start, caret - start), caret - start);
    return std::none_of(typed.begin(), typed.end(), [](char c) {
        return c == '<' || c == '>' || c == '"' || c == '\'' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
}

// The list up after the caret moved or the text changed: gone when it no
// longer stands at its word, and offered afresh when what was typed of the
// entry got shorter (Backspace), so it holds every entry that fits again.
void SourceEditing::followList()
{
    if (!send(B::SCI_AUTOCACTIVE))
        return;
    if (!listStillFits(m_listStart)) {
        send(B::SCI_AUTOCCANCEL);
        return;
    }
    if (m_offer != MarkupCompletion::Offer::Nothing && send(B::SCI_GETCURRENTPOS) < m_listCaret && !offerCompletion())
        send(B::SCI_AUTOCCANCEL);
}

void SourceEditing::setCompletion(bool on)
{
    m_completion = on;
    if (!on && send(B::SCI_AUTOCACTIVE))
        send(B::SCI_AUTOCCANCEL);
}

// Each character typed: the list up follows it (narrowed, another list, or
// gone), and "</" offers the element to close. The closing-tag offer, once
// up, is the component's to narrow and hide.
void SourceEditing::charAdded(int added)
{
    if (!m_completion || send(B::SCI_GETSELECTIONS) != 1)
        return;
    const bool listUp = send(B::SCI_AUTOCACTIVE) != 0;
    if (listUp && !m_offeredName.isEmpty())
        return;
    const bool lineBreak = added == '\r' || added == '\n';
    if ((lineBreak || !offerCompletion()) && listUp)
        send(B::SCI_AUTOCCANCEL);
    offerClosingTag(added);
}

// After "</", the name of the innermost element still open before it, as a
// list of one: Tab or Enter takes it, Escape or any other key leaves it.
void SourceEditing::offerClosingTag(int added)
{
    if (added != '/' || send(B::SCI_AUTOCACTIVE) || send(B::SCI_GETSELECTIONS) != 1)
        return;
    const long caret = send(B::SCI_GETCURRENTPOS);
    if (caret < 2 || send(B::SCI_GETCHARAT, caret - 2) != '<')
        return;
    const long before = caret - 2;
    const char *text = rangePointer(0, before);
    const std::optional<QByteArray> name = TagScan::innermostOpenElement(QByteArrayView(text, before));
    if (!name)
        return;
    send(B::SCI_AUTOCSETIGNORECASE, 1);
    send(B::SCI_AUTOCSETCHOOSESINGLE, 0);
    send(B::SCI_AUTOCSETAUTOHIDE, 1);
    send(B::SCI_AUTOCSETCANCELATSTART, 1);
    m_offeredName = *name;
    m_offer = MarkupCompletion::Offer::Nothing;
    m_listStart = m_listCaret = caret;
    if (!showListAtCaret(m_editor, {.items = *name}))
        m_offeredName.clear();
}

bool SourceEditing::startsMarkup(long at) const
{
    // What was typed since the view was last coloured has no colour yet: the
    // last byte coloured before it tells what it stands in, unless that is
    // far away (the colouring of a large page starts near the view).
    const long before = std::min(at, long(send(B::SCI_GETENDSTYLED))) - 1;
    if (before < 0 || at - before > kCompletionBytes)
        return true;
    using S = MarkupColouring::Style;
    const auto style = S(send(B::SCI_GETSTYLEAT, before));
    switch (style) {
    case S::Text:
    case S::Entity:
    case S::Tag:
    case S::UnknownTag: return true;
    case S::Comment:
    case S::Declaration:
    case S::CData:
    case S::Instruction: return send(B::SCI_GETCHARAT, before) == '>';
    default: return false;
    }
}

bool SourceEditing::pageInUpperCase(QByteArrayView nearCaret) const
{
    if (const std::optional<bool> upper = MarkupCompletion::tagsInUpperCase(nearCaret))
        return *upper;
    const long length = std::min(kCaseBytes, long(send(B::SCI_GETLENGTH)));
    // The program's own pages write their tags in upper case.
    return MarkupCompletion::tagsInUpperCase(QByteArrayView(rangePointer(0, length), length)).value_or(true);
}

bool SourceEditing::offerCompletion()
{
    using MarkupCompletion::Offer;
    const long caret = send(B::SCI_GETCURRENTPOS);
    const long from = std::max(0L, caret - kCompletionBytes);
    const QByteArray before = m_text.textBytes(from, caret);
    if (!before.contains('<'))
        return false;
    const QByteArray after = m_text.textBytes(caret, caret + kCompletionBytes);
    const MarkupCompletion::Context context = MarkupCompletion::contextAt(before, after);
    if (context.offer == Offer::Nothing)
        return false;
    // What is typed is replaced by the entry: it must be in one piece.
    const long typedLength = long(context.typed.size());
    if (caret - typedLength < from ||
        QByteArrayView(rangePointer(caret - typedLength, typedLength), typedLength) != context.typed)
        return false;
    const QByteArray entries = MarkupCompletion::entries(context, pageInUpperCase(before)).join(' ');
    if (entries.isEmpty())
        return false;
    // The tag's '<', in the editor's bytes (a break may stand between).
    const long open = from + long(QByteArrayView(rangePointer(from, caret - from), caret - from).lastIndexOf('<'));
    if (!startsMarkup(open))
        return false;
    send(B::SCI_AUTOCSETIGNORECASE, 1);
    send(B::SCI_AUTOCSETCHOOSESINGLE, 0);
    send(B::SCI_AUTOCSETAUTOHIDE, 1);
    // Backspace within what was typed keeps the list, which is then offered afresh.
    send(B::SCI_AUTOCSETCANCELATSTART, 0);
    m_offeredName.clear();
    if (!showListAtCaret(m_editor, {.items = entries, .typedLength = typedLength}))
        return false;
    m_offer = context.offer;
    m_listStart = caret - typedLength;
    m_listCaret = caret;
    m_valueQuote = context.offer == Offer::AttributeValue ? char(send(B::SCI_GETCHARAT, caret - typedLength - 1)) : '"';
    return true;
}

// The chosen name or value in place of what was typed of it, as one edit: an
// attribute with its ="" and the caret between the quotes (and its values
// offered when it has a fixed set), a value with its closing quote.
void SourceEditing::complete(int start, const QByteArray &entry)
{
    using MarkupCompletion::Offer;
    const Offer offer = std::exchange(m_offer, Offer::Nothing);
    // The component would put in the bare entry; this does it instead.
    send(B::SCI_AUTOCCANCEL);
    if (!listStillFits(start))
        return;
    const long caret = send(B::SCI_GETCURRENTPOS);
    QByteArray piece = entry;
    long caretAfter = start + long(entry.size());
    if (offer == Offer::AttributeName) {
        piece.append("=\"\"");
        caretAfter += 2;
    } else if (offer == Offer::AttributeValue) {
        if (send(B::SCI_GETCHARAT, caret) != m_valueQuote)
            piece.append(m_valueQuote);
        caretAfter += 1;
    }
    send(B::SCI_BEGINUNDOACTION);
    send(B::SCI_SETTARGETRANGE, start, caret);
    m_editor->SendScintilla(B::SCI_REPLACETARGET, static_cast<unsigned long>(piece.size()), piece.constData());
    send(B::SCI_GOTOPOS, caretAfter);
    send(B::SCI_ENDUNDOACTION);
    // Once the component is done with the list it just closed.
    if (offer == Offer::AttributeName)
        QTimer::singleShot(0, this, [this] {
            if (m_completion && !send(B::SCI_AUTOCACTIVE))
                offerCompletion();
        });
}

// The offered name is put in with the closing '>' as one edit, so one Undo
// takes the completion back; what the user typed of the name is replaced.
void SourceEditing::completeClosingTag(int start)
{
    if (m_offeredName.isEmpty())
        return;
    const QByteArray name = std::exchange(m_offeredName, QByteArray());
    // The component would put in the bare name; this does it instead.
    send(B::SCI_AUTOCCANCEL);
    if (!listStillFits(start))
        return;
    const long caret = send(B::SCI_GETCURRENTPOS);
    QByteArray piece = name;
    if (send(B::SCI_GETCHARAT, caret) != '>')
        piece.append('>');
    send(B::SCI_BEGINUNDOACTION);
    send(B::SCI_SETTARGETRANGE, start, caret);
    m_editor->SendScintilla(B::SCI_REPLACETARGET, static_cast<unsigned long>(piece.size()), piece.constData());
    send(B::SCI_GOTOPOS, start + long(name.size()) + 1);
    send(B::SCI_ENDUNDOACTION);
}

void SourceEditing::highlightAtCaret()
{
    const long length = send(B::SCI_GETLENGTH);
    send(B::SCI_SETINDICATORCURRENT, kTagIndicator);
    for (auto &[start, end] : m_tagSpans) {
        if (end > start && end <= length)
            send(B::SCI_INDICATORCLEARRANGE, start, end - start);
        start = end = 0;
    }
    m_brackets = {-1, -1};
    send(B::SCI_BRACEHIGHLIGHT, -1, -1);
    if (send(B::SCI_GETSELECTIONEMPTY) == 0)
        return;

    const long caret = send(B::SCI_GETCURRENTPOS);
    // A bracket just before the caret, else just after it; round, square and
    // curly ones first, as the caret stands next to a tag's '<' or '>' all the time.
    [&] {
        for (const char *brackets : {"()[]{}", "<>"}) {
            for (const long at : {caret - 1, caret}) {
                if (at < 0 || at >= length)
                    continue;
                const char c = char(send(B::SCI_GETCHARAT, at));
                if (c == 0 || !std::strchr(brackets, c))
                    continue;
                const long partner = send(B::SCI_BRACEMATCH, at, 0);
                if (partner >= 0) {
                    m_brackets = {std::min(at, partner), std::max(at, partner)};
                    send(B::SCI_BRACEHIGHLIGHT, at, partner);
                    return;
                }
            }
        }
    }();

    const long from = std::max(0L, caret - kTagSearchBytes);
    const long to = std::min(length, caret + kTagSearchBytes);
    const char *text = rangePointer(from, to - from);
    const std::optional<TagScan::TagPair> pair = TagScan::matchingTag(QByteArrayView(text, to - from), caret - from);
    if (!pair)
        return;
    m_tagSpans[0] = {from + long(pair->open.start), from + long(pair->open.end)};
    m_tagSpans[1] = {from + long(pair->close.start), from + long(pair->close.end)};
    for (const auto &[start, end] : m_tagSpans)
        send(B::SCI_INDICATORFILLRANGE, start, end - start);
}
