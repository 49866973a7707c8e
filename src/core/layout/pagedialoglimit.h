#pragma once

#include <QtGlobal>

#include <optional>

// How many of a page's script dialogs (alert, confirm, prompt, leaving the page)
// the preview shows. A dialog that comes soon after the previous one was
// answered continues a run; once a run holds kRunLength dialogs, every further
// dialog of the page is left out until the page is loaded again, so a page that
// asks in a loop is answered at once instead of holding the user.
class PageDialogLimit
{
public:
    static constexpr int kRunLength = 3;
    // How soon after an answer the next dialog counts as the same run.
    static constexpr qint64 kQuickMs = 2000;

    // A dialog is asked for at nowMs (a steady clock): true when it is shown.
    bool mayShow(qint64 nowMs);
    // The dialog shown last was answered at nowMs.
    void answered(qint64 nowMs);
    // The page is loaded again: its dialogs are shown again.
    void reset();

    bool suppressed() const { return m_suppressed; }

private:
    int m_run = 0;
    std::optional<qint64> m_lastAnswer;
    bool m_suppressed = false;
};
