#include "shell/tabstrip.h"

#include "shell/panelaccessibility.h"

#include <QEvent>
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

void TabStrip::changeEvent(QEvent *event)
{
    // The tab bar forgets its captions' widths, then lays the tabs out again
    // at the padding fitted to the new ones.
    QTabBar::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitCaptions();
        QTabBar::changeEvent(event);
    }
}

int TabStrip::minimumPadding() const { return fontMetrics().averageCharWidth(); }

int TabStrip::fittingWidth() const
{
    // A tab's size hint is its caption, its padding and the style's frame.
    int width = 0;
    for (int i = 0; i < count(); ++i)
        width += QTabBar::tabSizeHint(i).width() - m_captionPadding + minimumPadding();
    return width;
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
    m_captionPadding = std::max(minimumPadding(), m_stylePadding - (overflow + count() - 1) / count());
}
