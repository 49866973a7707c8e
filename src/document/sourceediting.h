#pragma once

#include "core/writing/markupcompletion.h"

#include <QByteArray>
#include <QObject>

#include <utility>

class QsciScintilla;
class TextPositions;

// What a person editing mark-up by hand expects of the editor beyond the text
// box itself: line numbers in a margin as wide as the page's line count needs,
// Enter that keeps the indentation of the line, the name of the innermost open
// element offered after "</", element, attribute and value names offered as
// mark-up is typed, and the partner of the tag or bracket at the caret
// highlighted. All of it on the editor component's own features; the text
// changes only by the user's keys.
class SourceEditing : public QObject
{
    Q_OBJECT

public:
    // The editor's indicator that marks a tag and its partner.
    static constexpr int kTagIndicator = 8;

    // Reads the editor's bytes through text.
    SourceEditing(QsciScintilla *editor, const TextPositions &text);

    // The brackets highlighted now, as byte positions; -1, -1 for none.
    std::pair<long, long> highlightedBrackets() const { return m_brackets; }

    // Names offered while typing (and after "</"); on unless turned off.
    void setCompletion(bool on);
    bool completes() const { return m_completion; }

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool indentNewLine();
    void charAdded(int added);
    void offerClosingTag(int added);
    void completeClosingTag(int start);
    // The names or values that fit at the caret, as a list; false when none do.
    bool offerCompletion();
    void complete(int start, const QByteArray &entry);
    bool pageInUpperCase(QByteArrayView nearCaret) const;
    // Whether a '<' at `at` starts mark-up, not a script's or a comment's text.
    bool startsMarkup(long at) const;
    bool listStillFits(long start) const;
    void followList();
    void highlightAtCaret();
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    // The text from start, length bytes long, in one piece.
    const char *rangePointer(long start, long length) const;

    QsciScintilla *m_editor;
    const TextPositions &m_text;
    // The name on offer while its list is up.
    QByteArray m_offeredName;
    // What the completion list up now offers (Nothing: none is up), and the
    // quote its value stands in.
    MarkupCompletion::Offer m_offer = MarkupCompletion::Offer::Nothing;
    char m_valueQuote = '"';
    // Where the word of the list up starts, and the caret when it was shown.
    long m_listStart = 0;
    long m_listCaret = 0;
    bool m_completion = true;
    std::pair<long, long> m_brackets{-1, -1};
    std::pair<long, long> m_tagSpans[2]{{0, 0}, {0, 0}};
};
