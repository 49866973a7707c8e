#include "shell/tabstrip.h"

#include <QFontMetrics>

#include <algorithm>

TabStrip::TabStrip(QWidget *parent)
    : QTabBar(parent)
{
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    setExpanding(true);
    setDrawBase(false);
}

QSize TabStrip::tabSizeHint(int index) const
{
    QSize hint = QTabBar::tabSizeHint(index);
    if (width() <= 0 || count() == 0)
        return hint;
    int natural = 0;
    for (int i = 0; i < count(); ++i)
        natural += QTabBar::tabSizeHint(i).width();
    if (natural <= width())
        return hint;
    const QFontMetrics metrics(font());
    int captions = 0;
    for (int i = 0; i < count(); ++i)
        captions += metrics.horizontalAdvance(tabText(i));
    const int padding = std::max(0, (width() - captions) / count());
    hint.setWidth(metrics.horizontalAdvance(tabText(index)) + padding);
    return hint;
}

QSize TabStrip::minimumTabSizeHint(int index) const
{
    return tabSizeHint(index);
}
