#pragma once

#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QTimer;

// The start-up window: names the program and its version, then opens the main
// window after a second, on a key that types a character, or on a click on its
// frame, whichever comes first, exactly once.
class FrmSplashScrn : public QWidget
{
    Q_OBJECT

public:
    // loadMainWindow creates the main window and runs its load; the splash then
    // closes and shows it: through showMainWindow when given (a window that
    // remembers where it was), otherwise maximised.
    explicit FrmSplashScrn(std::function<QWidget *()> loadMainWindow,
                           std::function<void(QWidget *)> showMainWindow = {}, QWidget *parent = nullptr);

    QFrame *Frame1() const { return m_frame1; }
    QLabel *lblProductName() const { return m_lblProductName; }
    QLabel *lblVersion() const { return m_lblVersion; }
    QLabel *noticeLabel() const { return m_notice; }
    QLabel *imgLogo() const { return m_imgLogo; }
    QTimer *Timer1() const { return m_timer1; }

    void Timer1_Timer();
    void Form_KeyPress(int keyAscii);
    void Frame1_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void openMainWindow();

    std::function<QWidget *()> m_loadMainWindow;
    std::function<void(QWidget *)> m_showMainWindow;
    QFrame *m_frame1;
    QLabel *m_imgLogo;
    QLabel *m_lblProductName;
    QLabel *m_lblVersion;
    QLabel *m_notice;
    QTimer *m_timer1;
    bool m_framePressed = false;
    bool m_opened = false;
};
