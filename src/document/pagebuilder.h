#pragma once

#include "core/text/displaybreaks.h"
#include "core/text/utf16positions.h"

#include <QByteArray>
#include <QByteArrayView>

#include <future>
#include <memory>
#include <vector>

class ILoader;
class QsciScintillaBase;

// A page too large to take in at once, built away from the user-interface
// thread: begin() makes it (on any thread), add() fills it on one thread,
// and showIn() swaps it in as the editor's whole document in one short step.
// Long lines are broken for display as the text comes in. Dropped unshown,
// it frees everything it took.
class PageBuilder
{
public:
    // Null when the editor cannot make one (out of memory). Room for the
    // whole text is taken at once: a loader that grows holds its old and new
    // buffers together.
    static std::unique_ptr<PageBuilder> begin(QsciScintillaBase *editor, qsizetype expectedBytes,
                                              const DisplayBreaks::Limits &limits);
    ~PageBuilder();
    PageBuilder(const PageBuilder &) = delete;
    PageBuilder &operator=(const PageBuilder &) = delete;

    // Appends valid UTF-8 with CR LF line breaks; false when the editor could
    // not take it (out of memory).
    bool add(QByteArrayView utf8);

    // What the editor learns of the page as it shows it.
    struct Shown
    {
        std::vector<qsizetype> breaks;
        Utf16Positions::Count count;
        // The longest display line, its start and length in bytes.
        qsizetype longestLineStart = 0;
        qsizetype longestLine = 0;
    };
    // The page in place of the editor's document, with the settings a
    // document keeps for itself taken over from the old one, which is freed
    // on a thread of its own (oldGone: the last such freeing, waited for).
    Shown showIn(QsciScintillaBase *editor, std::future<void> &oldGone);
    // The horizontal range at about the longest line's width: the editor only
    // widens it to lines it has shown, 50 ms after a paint with a redraw of
    // its own, which the first paint and a jump far down would wait for.
    static void fitScrollWidth(QsciScintillaBase *editor, const Shown &shown);

private:
    PageBuilder(ILoader *loader, const DisplayBreaks::Limits &limits)
        : m_loader(loader)
        , m_limits(limits)
    { }
    bool addWhole(QByteArrayView utf8);

    ILoader *m_loader;
    DisplayBreaks::Limits m_limits;
    // The bytes of a character the last piece cut off.
    QByteArray m_cut;
    // The display line the text ends in so far (since a line break or a
    // display break), and the breaks put in.
    qsizetype m_run = 0;
    std::vector<qsizetype> m_breaks;
    // The longest display line so far, and the length of the last one so far.
    qsizetype m_longestLineStart = 0;
    qsizetype m_longestLine = 0;
    qsizetype m_lineBytes = 0;
    qsizetype m_added = 0;
    // The UTF-16 count of what was added, taken on the thread that adds.
    Utf16Positions::Count m_count;
};
