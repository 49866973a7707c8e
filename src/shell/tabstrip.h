#pragma once

#include <QTabBar>

// A tab bar whose tabs always fit its width: no scroll arrows, no elided
// captions. When the style's padding would not leave room for every caption,
// the width is shared out by caption widths instead.
class TabStrip : public QTabBar
{
    Q_OBJECT

public:
    explicit TabStrip(QWidget *parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
};
