#pragma once

#include <QTabBar>

// A tab bar whose tabs always fit its width: no scroll arrows, no elided
// captions. When the style's padding around the captions would not leave room
// for all of them, the padding shrinks to what the width allows.
class TabStrip : public QTabBar
{
    Q_OBJECT

public:
    explicit TabStrip(QWidget *parent = nullptr);

    // The space left and right of the captions together, in pixels.
    int captionPadding() const { return m_captionPadding; }
    // The narrowest width that shows every caption whole, at the least padding.
    int fittingWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A font or style that arrives later (a platform theme's) fits again.
    void changeEvent(QEvent *event) override;
    void tabInserted(int index) override;

private:
    void fitCaptions();
    int minimumPadding() const;

    int m_stylePadding = 0;
    int m_captionPadding = 0;
};
