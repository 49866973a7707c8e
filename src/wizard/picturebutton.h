#pragma once

#include <QPushButton>

// A push button that draws its icon above its caption. Enter or Return on a
// focused button presses it, as on any desktop dialog.
class PictureButton : public QPushButton
{
    Q_OBJECT

public:
    PictureButton(const QIcon &icon, const QString &text, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
