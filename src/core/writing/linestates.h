#pragma once

#include "core/writing/markupcolouring.h"

#include <QtGlobal>

#include <vector>

// The colouring's state at the end of each line it coloured, for the line
// after it to start from. Kept in runs of consecutive lines: a large page is
// coloured only near the view, so the lines passed over cost nothing, and a
// line far down is known without room for every line above it.
//
// The colouring goes down the page from the last line it knows, so what it
// keeps for a line makes what it kept for the lines below stale: they
// followed from an earlier text or an earlier start.
class LineStates
{
public:
    // The state `line` ended in; the start of a page where none is kept.
    MarkupColouring::LineState at(qsizetype line) const;
    // `line` ended in `state`; the states kept for the lines after it go.
    void keep(qsizetype line, MarkupColouring::LineState state);
    // The lines from `line` on changed (an edit in `line`): their states go.
    void forgetFrom(qsizetype line);
    void clear() { m_runs.clear(); }

    // How many lines have a state kept, and in how many runs.
    qsizetype keptLines() const;
    qsizetype runCount() const { return qsizetype(m_runs.size()); }

private:
    struct Run
    {
        qsizetype first = 0;
        std::vector<MarkupColouring::LineState> states;
        qsizetype end() const { return first + qsizetype(states.size()); }
    };
    std::vector<Run> m_runs; // in order, apart from each other
};
