#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// F6 and Shift+F6 move the keyboard focus through a window's panes in a fixed
// order, round and round, as in other desktop editors: the way out of a pane
// whose Tab key is its own (the editor's Tab types a tab).
class FocusCycle : public QObject
{
    Q_OBJECT

public:
    // stops: the panes in order; the keys work anywhere in window.
    FocusCycle(QWidget *window, const QList<QWidget *> &stops);

    void next() { move(+1); }
    void previous() { move(-1); }

private:
    void move(int step);

    QList<QPointer<QWidget>> m_stops;
};
