/*
 * Keeps the line-number margin as wide as the page's line count needs and, while the page has
 * display breaks, draws the numbers itself. Text changes and zooming lead to fit, which picks the
 * margin's kind and width and records the outcome in m_painted and m_digits. Since paint relies on
 * that state, it runs a pending fit first, then asks label for the text beside each line in view.
 */
#include "document/linenumbermargin.h"

#include "core/text/displaybreaks.h"

#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>

#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

using B = QsciScintillaBase;

// The component packs a colour with red in the lowest byte, so 0x0080FF gives red 255, green 128
// and blue 0.
QColor fromColourRef(long colour)
{
    return {int(colour & 0xff), int((colour >> 8) & 0xff), int((colour >> 16) & 0xff)};
}

} // namespace

LineNumberMargin::LineNumberMargin(QsciScintilla *editor, std::function<const DisplayBreaks &()> breaks)
    : QObject(editor)
    , m_editor(editor)
    , m_breaks(std::move(breaks))
{
    // Line numbers, in the editor's own font.
    m_editor->setMarginType(kMargin, QsciScintilla::NumberMargin);
    m_font = m_editor->lexer() ? m_editor->lexer()->defaultFont() : m_editor->font();
    m_editor->setMarginsFont(m_font);
    fit(true);
    // A zoom changes how wide a digit is but not how many are needed, so without force fit would
    // return early and keep the old width.
    connect(m_editor, &QsciScintillaBase::SCN_ZOOM, this, [this] { fit(true); });
    connect(m_editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & B::SC_UPDATE_CONTENT)
            fit(false);
    });
}

long LineNumberMargin::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_editor->SendScintilla(message, wParam, lParam);
}

void LineNumberMargin::fit(bool force)
{
    m_fitPending = false;
    const DisplayBreaks &breaks = m_breaks();
    const bool painted = !breaks.isEmpty();
    // Each display break adds a component line: 1,200 component lines with 250 breaks are 950 page
    // lines, which need three digits, not four.
    const long lines = send(B::SCI_GETLINECOUNT) - long(breaks.count());
    const int digits = int(QByteArray::number(qlonglong(std::max(1L, lines))).size());
    if (digits == m_digits && painted == m_painted && !force)
        return;
    m_digits = digits;
    if (painted != m_painted || force) {
        m_painted = painted;
        send(B::SCI_SETMARGINTYPEN, kMargin, painted ? B::SC_MARGIN_COLOUR : B::SC_MARGIN_NUMBER);
    }
    // One digit more than the count needs, as room on either side.
    const QByteArray sample(digits + 1, '9');
    const long width = m_editor->SendScintilla(B::SCI_TEXTWIDTH, B::STYLE_LINENUMBER, sample.constData());
    send(B::SCI_SETMARGINWIDTHN, kMargin, width);
}

QString LineNumberMargin::label(long displayLine) const
{
    const DisplayBreaks &breaks = m_breaks();
    const long start = send(B::SCI_POSITIONFROMLINE, displayLine);
    if (start > 0 && breaks.isBreakAt(start - 1))
        return QString(QChar(kContinuation));
    return QString::number(displayLine - breaks.countBefore(start) + 1);
}

void LineNumberMargin::textChanged()
{
    if (m_fitPending)
        return;
    // Further changes before the event loop runs again share this one fit.
    m_fitPending = true;
    QTimer::singleShot(0, this, [this] { fit(false); });
}

void LineNumberMargin::paint(QPainter &painter, const QRect &area)
{
    if (m_fitPending)
        fit(false);
    if (!m_painted)
        return;
    const int width = int(send(B::SCI_GETMARGINWIDTHN, kMargin));
    int left = 0;
    for (int margin = 0; margin < kMargin; ++margin)
        left += int(send(B::SCI_GETMARGINWIDTHN, static_cast<unsigned long>(margin)));
    const QRect strip(left, area.top(), width, area.height());
    if (width <= 0 || !strip.intersects(area))
        return;
    // The numbers' own background and colour, which the theme may have
    // changed since the margin was set up.
    painter.fillRect(strip.intersected(area), fromColourRef(send(B::SCI_STYLEGETBACK, B::STYLE_LINENUMBER)));
    QFont font = m_font;
    font.setPointSizeF(std::max(1.0, font.pointSizeF() + double(send(B::SCI_GETZOOM))));
    painter.setFont(font);
    painter.setPen(fromColourRef(send(B::SCI_STYLEGETFORE, B::STYLE_LINENUMBER)));
    const int lineHeight = int(send(B::SCI_TEXTHEIGHT, 0));
    if (lineHeight <= 0)
        return;
    const long firstVisible = send(B::SCI_GETFIRSTVISIBLELINE);
    const long lines = send(B::SCI_GETLINECOUNT);
    const long first = firstVisible + std::max(0, area.top() / lineHeight);
    // With 20-pixel lines and an area from y 45 to 95, the loop draws the third to the sixth line
    // in view; the page's last line caps it.
    const long last = std::min(lines - 1, firstVisible + area.bottom() / lineHeight + 1);
    const int padding = int(m_editor->SendScintilla(B::SCI_TEXTWIDTH, B::STYLE_LINENUMBER, "9")) / 2;
    for (long line = first; line <= last; ++line) {
        const int y = int((line - firstVisible) * lineHeight);
        painter.drawText(QRect(left, y, width - padding, lineHeight), Qt::AlignRight | Qt::AlignVCenter, label(line));
    }
}
