#include "document/textpositions.h"

#include "document/displaybreakkeeper.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <utility>

using B = QsciScintillaBase;

TextPositions::TextPositions(QsciScintillaBase *editor, const DisplayBreakKeeper &keeper)
    : m_editor(editor)
    , m_keeper(keeper)
    , m_positions(
          [this](qsizetype start, qsizetype length) { return QByteArrayView(rangePointer(start, length), length); },
          [this] { return qsizetype(send(B::SCI_GETLENGTH)); })
{ }

long TextPositions::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_editor->SendScintilla(message, wParam, lParam);
}

void TextPositions::reset()
{
    m_positions.reset();
    changed();
}

void TextPositions::reset(Utf16Positions::Count count)
{
    m_positions.reset(std::move(count));
    changed();
}

qsizetype TextPositions::bytePosition(qsizetype index, AtBreak side) const
{
    m_keeper.settle();
    index = std::clamp<qsizetype>(index, 0, textLength());
    // The breaks that stand before the index in the text (with `After`, also
    // those right at it): the text's index of the break's place is its own
    // UTF-16 position in the editor less the breaks before it.
    const std::vector<qsizetype> &breaks = m_keeper.breaks().positions();
    qsizetype low = 0;
    qsizetype high = qsizetype(breaks.size());
    while (low < high) {
        const qsizetype middle = (low + high) / 2;
        const qsizetype textIndex = m_positions.indexOf(breaks[size_t(middle)]) - middle;
        if (textIndex < index || (side == AtBreak::After && textIndex == index))
            low = middle + 1;
        else
            high = middle;
    }
    const qsizetype position = m_positions.positionOf(index + low);
    Q_ASSERT(position >= 0 && position <= send(B::SCI_GETLENGTH));
    return position;
}

qsizetype TextPositions::indexOfBytePosition(qsizetype bytePosition) const
{
    m_keeper.settle();
    return m_positions.indexOf(bytePosition) - m_keeper.breaks().countBefore(bytePosition);
}

qsizetype TextPositions::utf8Offset(qsizetype index) const
{
    const qsizetype position = bytePosition(index);
    return position - m_keeper.breaks().countBefore(position);
}

qsizetype TextPositions::indexOfUtf8Offset(qsizetype offset) const
{
    m_keeper.settle();
    return indexOfBytePosition(m_keeper.breaks().editorPosition(offset));
}

qsizetype TextPositions::textLength() const { return indexOfBytePosition(send(B::SCI_GETLENGTH)); }

qsizetype TextPositions::byteLength() const { return send(B::SCI_GETLENGTH) - m_keeper.breaks().count(); }

const char *TextPositions::rangePointer(qsizetype start, qsizetype length) const
{
    // The component answers with its buffer's address as a message result;
    // the bytes stay put until the next change.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    return reinterpret_cast<const char *>(send(B::SCI_GETRANGEPOINTER, start, length));
}

QByteArray TextPositions::editorBytes(qsizetype start, qsizetype end) const
{
    if (end <= start)
        return {};
    return {rangePointer(start, end - start), end - start};
}

QByteArrayView TextPositions::editorView(qsizetype start, qsizetype end) const
{
    if (end <= start)
        return {};
    return {rangePointer(start, end - start), end - start};
}

QByteArray TextPositions::textBytes(qsizetype start, qsizetype end) const
{
    const qsizetype length = send(B::SCI_GETLENGTH);
    start = std::clamp<qsizetype>(start, 0, length);
    end = std::clamp<qsizetype>(end, start, length);
    m_keeper.settle();
    return m_keeper.breaks().stripped(editorView(start, end), start);
}

QByteArrayView TextPositions::utf8Text() const
{
    m_keeper.settle();
    const long length = send(B::SCI_GETLENGTH);
    if (m_keeper.breaks().isEmpty())
        return {static_cast<const char *>(m_editor->SendScintillaPtrResult(B::SCI_GETCHARACTERPOINTER)), length};
    if (!m_plainTextValid) {
        m_plainText = utf8Copy();
        m_plainTextValid = true;
    }
    return m_plainText;
}

std::optional<TextPositions::Halves> TextPositions::utf8Halves() const
{
    m_keeper.settle();
    if (!m_keeper.breaks().isEmpty())
        return std::nullopt;
    const qsizetype length = send(B::SCI_GETLENGTH);
    const qsizetype gap = gapWithin(0, length);
    return Halves{editorView(0, gap), editorView(gap, length)};
}

qsizetype TextPositions::gapWithin(qsizetype start, qsizetype end) const
{
    return std::clamp<qsizetype>(send(B::SCI_GETGAPPOSITION), start, end);
}

QByteArray TextPositions::utf8Copy() const { return utf8Copy(0, send(B::SCI_GETLENGTH)); }

QByteArray TextPositions::utf8Copy(qsizetype start, qsizetype end) const
{
    // The two pieces on either side of the editing gap, each read where it lies.
    const long length = send(B::SCI_GETLENGTH);
    start = std::clamp<qsizetype>(start, 0, length);
    end = std::clamp<qsizetype>(end, start, length);
    const qsizetype gap = gapWithin(start, end);
    QByteArray copy;
    // With room for the line break a save puts at the end: growing a copy
    // of a large page by two bytes would copy it again.
    copy.reserve(end - start + 2);
    m_keeper.settle();
    auto append = [&](qsizetype from, qsizetype size) {
        const QByteArrayView piece(rangePointer(from, size), size);
        // Without the display breaks, as utf8Text, straight into the copy:
        // a piece may be the whole page.
        m_keeper.breaks().appendStripped(copy, piece, from);
    };
    if (gap > start)
        append(start, gap - start);
    if (end > gap)
        append(gap, end - gap);
    return copy;
}
