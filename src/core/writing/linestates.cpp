#include "core/writing/linestates.h"

#include <algorithm>

MarkupColouring::LineState LineStates::at(qsizetype line) const
{
    // The last run that starts at or before the line.
    const auto after =
        std::upper_bound(m_runs.begin(), m_runs.end(), line, [](qsizetype l, const Run &run) { return l < run.first; });
    if (after == m_runs.begin())
        return MarkupColouring::kStartOfPage;
    const Run &run = *(after - 1);
    return line < run.end() ? run.states[size_t(line - run.first)] : MarkupColouring::kStartOfPage;
}

void LineStates::keep(qsizetype line, MarkupColouring::LineState state)
{
    if (line < 0)
        return;
    forgetFrom(line);
    if (!m_runs.empty() && m_runs.back().end() == line)
        m_runs.back().states.push_back(state);
    else
        m_runs.push_back({line, {state}});
}

void LineStates::forgetFrom(qsizetype line)
{
    line = std::max<qsizetype>(line, 0);
    while (!m_runs.empty() && m_runs.back().first >= line)
        m_runs.pop_back();
    if (!m_runs.empty() && m_runs.back().end() > line) {
        std::vector<MarkupColouring::LineState> &states = m_runs.back().states;
        states.resize(size_t(line - m_runs.back().first));
        // A run cut far back (an edit near the top of a page coloured
        // through) gives its room back.
        if (states.capacity() > 2 * states.size() + 4096)
            states.shrink_to_fit();
    }
}

qsizetype LineStates::keptLines() const
{
    qsizetype lines = 0;
    for (const Run &run : m_runs)
        lines += qsizetype(run.states.size());
    return lines;
}
