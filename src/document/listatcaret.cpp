#include "document/listatcaret.h"

#include "core/layout/screenplacement.h"

#include <Qsci/qsciscintillabase.h>

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

using B = QsciScintillaBase;

// The width the component gives a list before it measures the entries.
constexpr long kComponentListWidth = 100;

long send(QsciScintillaBase *editor, unsigned int message, unsigned long wParam = 0, long lParam = 0)
{
    return editor->SendScintilla(message, wParam, lParam);
}

// The point the component looks the screen up by: the top left of the
// character where the list's word starts, on the text area (its viewport).
QPoint anchorOf(QsciScintillaBase *editor, long position)
{
    const long x = send(editor, B::SCI_POINTXFROMPOSITION, 0, position);
    const long y = send(editor, B::SCI_POINTYFROMPOSITION, 0, position);
    return editor->viewport()->mapToGlobal(QPoint(int(x), int(y)));
}

// The part of the viewport that shows text (the margins are inside it), on the desktop.
QRect visibleText(QsciScintillaBase *editor)
{
    long left = send(editor, B::SCI_GETMARGINLEFT);
    for (long margin = 0, count = send(editor, B::SCI_GETMARGINS); margin < count; ++margin)
        left += send(editor, B::SCI_GETMARGINWIDTHN, static_cast<unsigned long>(margin));
    QRect area = editor->viewport()->rect();
    area.setLeft(int(left));
    area.setRight(area.right() - int(send(editor, B::SCI_GETMARGINRIGHT)));
    return QRect(editor->viewport()->mapToGlobal(area.topLeft()), area.size());
}

QList<QRect> screenRects()
{
    QList<QRect> rects;
    for (const QScreen *screen : QGuiApplication::screens())
        rects << screen->geometry();
    return rects;
}

// What the list needs beside the caret to show whole: its widest entry with
// room for its frame and a scroll bar, at least the component's own width for
// lists; the line's height below the caret's top.
QSize roomFor(QsciScintillaBase *editor, const QByteArray &items)
{
    QByteArray widest;
    const char separator = char(send(editor, B::SCI_AUTOCGETSEPARATOR));
    for (const QByteArray &item : items.split(separator))
        widest = item.size() > widest.size() ? item : widest;
    const long lineHeight = send(editor, B::SCI_TEXTHEIGHT);
    const long text = editor->SendScintilla(B::SCI_TEXTWIDTH, B::STYLE_DEFAULT, widest.constData());
    return {int(std::max(kComponentListWidth, text + 2 * lineHeight)), int(lineHeight)};
}

// Moves the text by about `move` pixels: sideways to the pixel (never before
// the line starts), up and down by whole lines, far enough to cover it.
void scrollText(QsciScintillaBase *editor, QPoint move)
{
    if (move.x() != 0) {
        const long offset = send(editor, B::SCI_GETXOFFSET);
        send(editor, B::SCI_SETXOFFSET, static_cast<unsigned long>(std::max(0L, offset - move.x())));
    }
    if (move.y() != 0) {
        const long lineHeight = std::max(1L, send(editor, B::SCI_TEXTHEIGHT));
        const long lines = (std::abs(long(move.y())) + lineHeight - 1) / lineHeight;
        send(editor, B::SCI_LINESCROLL, 0, move.y() < 0 ? lines : -lines);
    }
}

} // namespace

bool showListAtCaret(QsciScintillaBase *editor, const CaretList &list)
{
    const long start = send(editor, B::SCI_GETCURRENTPOS) - list.typedLength;
    const QPoint anchor = anchorOf(editor, start);
    const std::optional<QPoint> onScreen =
        ScreenPlacement::pointOnScreen(anchor, visibleText(editor), screenRects(), roomFor(editor, list.items));
    if (!onScreen)
        return false;
    if (*onScreen != anchor)
        scrollText(editor, *onScreen - anchor);
    // The same look-up as the component's, after the scroll.
    if (!QGuiApplication::screenAt(anchorOf(editor, start)))
        return false;
    if (list.userListType > 0)
        editor->SendScintilla(B::SCI_USERLISTSHOW, static_cast<unsigned long>(list.userListType),
                              list.items.constData());
    else
        editor->SendScintilla(B::SCI_AUTOCSHOW, static_cast<unsigned long>(list.typedLength), list.items.constData());
    return send(editor, B::SCI_AUTOCACTIVE) != 0;
}
