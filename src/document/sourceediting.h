#pragma once

#include <QByteArray>
#include <QObject>

#include <utility>

class QsciScintilla;

// What a person editing mark-up by hand expects of the editor beyond the text
// box itself: line numbers in a margin as wide as the page's line count needs,
// Enter that keeps the indentation of the line, the name of the innermost open
// element offered after "</", and the partner of the tag or bracket at the
// caret highlighted. All of it on the editor component's own features; the
// text changes only by the user's keys.
class SourceEditing : public QObject
{
    Q_OBJECT

public:
    // The editor's indicator that marks a tag and its partner.
    static constexpr int kTagIndicator = 8;

    explicit SourceEditing(QsciScintilla *editor);

    // The brackets highlighted now, as byte positions; -1, -1 for none.
    std::pair<long, long> highlightedBrackets() const { return m_brackets; }

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool indentNewLine();
    void offerClosingTag(int added);
    void completeClosingTag(int start);
    void highlightAtCaret();
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    // The text from start, length bytes long, in one piece.
    const char *rangePointer(long start, long length) const;

    QsciScintilla *m_editor;
    // The name on offer while its list is up.
    QByteArray m_offeredName;
    std::pair<long, long> m_brackets{-1, -1};
    std::pair<long, long> m_tagSpans[2]{{0, 0}, {0, 0}};
};
