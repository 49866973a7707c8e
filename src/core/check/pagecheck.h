#pragma once

#include "core/check/pageproblem.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Checks a page for the mistakes a person writing HTML by hand should fix,
// with HTML Tidy's parser. Pure: no widget, no editor, nothing printed; safe
// to call from any thread, one page per call.
//
// Reported: errors and the warnings that matter (unclosed and misnested
// elements, unknown elements and attributes, quote marks missing or out of
// place, repeated attributes, duplicate IDs, pictures without ALT). Not
// reported: the presentational mark-up of older HTML (CENTER, FONT, BGCOLOR,
// ALIGN, ...) and its habits (a FONT or B wrapped round blocks and closed
// after them, any attribute on EMBED), because the program and its users
// write it; what the program writes itself in a form Tidy frowns on (a bare
// <IMG SRC="..."> from the file panel or the wizard, the wizard's CENTER left
// open to the end of the body); attributes inside SVG and MathML; and Tidy's
// notes on what it would repair or tidy (a missing DOCTYPE, implied or empty
// elements, entities, addresses, attribute values).
namespace PageCheck {

enum class Status {
    Checked,
    TooLarge, // over kMaxBytes: not given to Tidy at all
    TooDeep,  // elements nested too deeply to check in good time
    // The check did not come to an end: the process that ran it crashed or
    // went past its time or memory. check() itself never gives it.
    Failed,
};

struct Result
{
    Status status = Status::Checked;
    QList<PageProblem> problems; // ordered by start
};

// Tidy's time and memory grow with the page (about 70 ms and 5 MB for each MB
// of page here); above this a check would take over 150 ms and the problems
// would come late.
inline constexpr qsizetype kMaxBytes = 2 * 1024 * 1024;

// Tidy's parser recurses once for each open element, and every tag costs it
// time in proportion to how many are open (a 1 MB page inside 1000 open DIVs
// takes about 0.2 s, inside 4000 a second). Pages whose elements, by a quick
// count that closes what HTML closes by itself, nest deeper than this are not
// checked; hand-written pages nest a few dozen deep.
inline constexpr int kMaxDepth = 1000;

// The stack a thread needs to check any page of up to kMaxBytes: Tidy takes
// at most about 90 bytes for each nested element and an element takes at
// least 3 bytes of text. check() may be called on a thread with less only for
// pages that are small (ordinary threads have 8 MB, enough for about 100 KB
// of nothing but nesting).
inline constexpr qsizetype kStackBytes = 32 * kMaxBytes + 8 * 1024 * 1024;

// A page with more problems than this reports only the first ones.
inline constexpr int kMaxProblems = 10000;

// The page as the editor holds it, in UTF-8.
Result check(QByteArray utf8);
Result check(const QString &text);

} // namespace PageCheck
