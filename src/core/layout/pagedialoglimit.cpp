/*
 * Tracks runs of page dialogs by the time from an answer to the next request.
 */
#include "core/layout/pagedialoglimit.h"

bool PageDialogLimit::mayShow(qint64 nowMs)
{
    if (m_suppressed)
        return false;
    const bool quick = m_lastAnswer && nowMs - *m_lastAnswer < kQuickMs;
    if (!quick) {
        m_run = 1;
        return true;
    }
    // The fourth quick request in a row trips this; only reset() clears it.
    if (m_run >= kRunLength) {
        m_suppressed = true;
        return false;
    }
    ++m_run;
    return true;
}

void PageDialogLimit::answered(qint64 nowMs) { m_lastAnswer = nowMs; }

void PageDialogLimit::reset() { *this = PageDialogLimit(); }
