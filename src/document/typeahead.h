#pragma once

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>
#include <vector>

class QEvent;
class QWidget;

// Keeps what the user types while the page is busy (a large page loading) and
// plays it back afterwards in the order it came, so no keystroke is lost or
// overtakes another, menu shortcuts included. Clicks and the wheel meanwhile
// are refused, as the busy cursor says, except on the widget left live (the
// Cancel beside the progress bar). Esc, or closing the window the work is
// shown in, asks to cancel the work where something listens (else Esc is kept
// as any key); a close is kept and played back with the keys.
class TypeAhead : public QObject
{
    Q_OBJECT

public:
    explicit TypeAhead(QObject *parent = nullptr);
    ~TypeAhead() override;

    // Starts keeping the user's input; `live` and its children still take the mouse.
    void hold(QWidget *live);
    // Ends the busy time: what was kept is played back from the event loop,
    // one event at a time, and input that comes meanwhile queues behind it.
    void release();
    bool isHolding() const { return m_holding; }
    // Whether any keeper holds the user's input now: a question asked then
    // could not be answered.
    static bool anyHolding() { return s_holding > 0; }
    // Whether input is still being kept or played back.
    bool isBusy() const { return m_installed; }

Q_SIGNALS:
    // Esc was pressed, or the live widget's window asked to close, while holding.
    void cancelRequested();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keep(QObject *receiver, QEvent *event);
    void playNext();
    void schedulePlay();
    void uninstall();

    struct Kept
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event; // a spontaneous close of the receiver (a window)
        quint64 order = 0;             // among everything every keeper kept
    };
    static inline quint64 s_keptCount = 0;
    std::deque<Kept> m_kept;
    QPointer<QWidget> m_live;
    bool m_holding = false;
    static inline int s_holding = 0; // keepers holding, on the UI thread
    // Every keeper: while one holds, none plays back, so what one kept
    // cannot overtake what another keeps meanwhile.
    static inline std::vector<TypeAhead *> s_keepers;
    bool m_installed = false;
    // Events being played back (by any keeper) pass; a dialog one opens may nest.
    static inline int s_playing = 0;
    bool m_playScheduled = false;
};
