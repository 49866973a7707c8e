#include "shell/tabstrip.h"

#include "shell/panelaccessibility.h"

#include <QFontMetrics>
#include <QProxyStyle>

#include <algorithm>

namespace {

// Asks the tab strip for the padding around its captions; everything else
// comes from the application's style.
class TabStripStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TabBarTabHSpace) {
            if (const auto *strip = qobject_cast<const TabStrip *>(widget))
                return strip->captionPadding();
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

TabStrip::TabStrip(QWidget *parent)
    : QTabBar(parent)
{
    m_stylePadding = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this);
    m_captionPadding = m_stylePadding;
    auto *proxy = new TabStripStyle;
    proxy->setParent(this);
    setStyle(proxy);
    setUsesScrollButtons(false);
    setElideMode(Qt::ElideNone);
    setExpanding(true);
    // A click on a tab takes the keyboard there, as it does in a list.
    setFocusPolicy(Qt::StrongFocus);
    PanelAccessibility::install();
}

void TabStrip::resizeEvent(QResizeEvent *event)
{
    fitCaptions();
    QTabBar::resizeEvent(event);
}

void TabStrip::tabInserted(int index)
{
    QTabBar::tabInserted(index);
    fitCaptions();
}

void TabStrip::fitCaptions()
{
    if (count() == 0 || width() <= 0) {
        m_captionPadding = m_stylePadding;
        return;
    }
    // What the tabs need beside their captions at the style's padding.
    m_captionPadding = m_stylePadding;
    int natural = 0;
    for (int i = 0; i < count(); ++i)
        natural += QTabBar::tabSizeHint(i).width();
    const int overflow = natural - width();
    if (overflow <= 0)
        return;
    const int minimum = fontMetrics().averageCharWidth();
    m_captionPadding = std::max(minimum, m_stylePadding - (overflow + count() - 1) / count());
}
