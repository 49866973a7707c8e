#pragma once

#include <QFont>
#include <QObject>

#include <functional>

class DisplayBreaks;
class QPainter;
class QRect;
class QsciScintilla;

// The line numbers beside the page. They number the page's lines: a long
// line held in display lines (see DisplayBreaks) shows its number on its
// first display line only, and its continuations a mark, as editors that
// wrap long lines show them. While the page has no display breaks the
// component numbers its lines itself; with breaks the margin is a plain
// strip the widget paints the numbers onto (paint), for the lines in view.
class LineNumberMargin : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMargin = 0;
    // What a continuation line shows.
    static constexpr char16_t kContinuation = u'\u21aa';

    LineNumberMargin(QsciScintilla *editor, std::function<const DisplayBreaks &()> breaks);

    // Paints the numbers of the display lines within `area` of the view,
    // after the component has painted; nothing while it numbers them itself.
    void paint(QPainter &painter, const QRect &area);
    // The text changed: the margin fits itself to it once the change is
    // done (right after, from the event loop, or at the next paint).
    void textChanged();
    // What the margin shows beside a display line: its page line's number,
    // or the continuation mark.
    QString label(long displayLine) const;

private:
    // The margin's kind and width for the page as it is now.
    void fit(bool force);
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    QsciScintilla *m_editor;
    std::function<const DisplayBreaks &()> m_breaks;
    QFont m_font;
    bool m_painted = false;
    bool m_fitPending = false;
    int m_digits = 0;
};
