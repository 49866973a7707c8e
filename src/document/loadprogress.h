#pragma once

#include <QFrame>

class QProgressBar;
class QPushButton;

// The progress of a long piece of work on the page, shown over the foot of
// the editor: a bar and a Cancel button.
class LoadProgress : public QFrame
{
    Q_OBJECT

public:
    // Placed over `editor`, in its parent, following it when it moves or resizes.
    explicit LoadProgress(QWidget *editor);

    // Out of 1000.
    void setProgress(int permille);
    QPushButton *cancelButton() const { return m_cancel; }
    QProgressBar *bar() const { return m_bar; }

Q_SIGNALS:
    void cancelClicked();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void place();

    QWidget *m_editor;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
};
