#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

#include <functional>

class PictureButton;
class QLabel;
class QLineEdit;

// What the three wizard windows share: a fixed-size tool window of the same
// client size, places given in twips, picture buttons along the bottom, an
// optional default button that Enter presses, and a close box that unloads
// the window.
class WizardStep : public QWidget
{
    Q_OBJECT

public:
    WizardStep(const QString &caption, QWidget *parent = nullptr);

    // Runs once when the window is loaded, after its controls hold their initial values.
    virtual void Form_Load() { }

    // The close box asks for the window to be unloaded; the owner does it.
    void setOnCloseBox(std::function<void()> onCloseBox) { m_onCloseBox = std::move(onCloseBox); }

    PictureButton *defaultButton() const { return m_defaultButton; }

    static constexpr QSize kClientTwips{11400, 6060};
    // How far the steps grow with the application font: as far as the screen
    // holds a step (Twips::layoutScale).
    static double layoutScale();

protected:
    // Places a control at a left, top, width and height in twips.
    void place(QWidget *widget, const QRect &twips);
    // A picture button of the common size at the common top, at a left in twips.
    PictureButton *addButton(const QString &iconPath, const QString &text, int leftTwips);
    void setDefaultButton(PictureButton *button);
    // A prompt in its place, named as the prompt of the control it labels and
    // widened or wrapped to show its whole text (see fitLabel).
    QLabel *addPrompt(const QString &text, const QFont &font, const QRect &twips, QWidget *buddy, int rightLimitTwips,
                      bool wordWrap = false);
    QLineEdit *addTextBox(const QString &initialText, const QRect &twips);
    // Gives a prompt the room its text needs with the fonts this system has:
    // first to the right up to the control it labels, then another line.
    void fitLabel(QLabel *label, int rightLimitTwips);

    int toPixels(double twips) const;

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    double m_dpi;
    PictureButton *m_defaultButton = nullptr;
    std::function<void()> m_onCloseBox;
};

// Fonts are asked for by name and size; the system substitutes what it has.
QFont wizardFont(const QString &family, qreal pointSize, bool bold);
