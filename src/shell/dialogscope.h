#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// What a modal dialog of ours needs around it, for as long as it is up: it
// stands centred over the window it belongs to, also when that window moves
// or grows meanwhile (at start-up the maximise can come after the first box),
// and when it ends the window that was active before it is active again, with
// the focus where it was. Window managers do not always give it back by
// themselves, and the next keys would then go nowhere.
class DialogScope : public QObject
{
    Q_OBJECT

public:
    // owner: the window the dialog belongs to. Made just before the dialog
    // runs, while the window it was asked from is still the active one.
    DialogScope(QWidget *dialog, QWidget *owner);
    ~DialogScope() override;

    // Puts the dialog's centre on the owner's, as the owner stands on screen
    // (frame included), and inside the screen's available area.
    void centre();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_dialog;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_active;
    QPointer<QWidget> m_focus;
};
