#pragma once

#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

// A script dialog of the previewed page (alert, confirm, prompt, and the
// question before leaving the page), shown inside the preview window over the
// page rather than as a window of its own: it holds the page and nothing else,
// so the frame's buttons and the editor stay usable.
class PreviewDialog : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Alert, Confirm, Prompt };

    // Covers host (the preview window's client area) and follows its size.
    PreviewDialog(Kind kind, const QString &message, const QString &defaultText, QWidget *host);

    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLineEdit *answerEdit() const { return m_answer; }

signals:
    // OK, with the prompt's text (empty for the others).
    void accepted(const QString &text);
    // Cancel or Escape, or the preview closed under it.
    void rejected();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void accept();
    void reject();

    QLineEdit *m_answer = nullptr;
    QPushButton *m_ok;
    QPushButton *m_cancel = nullptr;
    bool m_done = false;
};
