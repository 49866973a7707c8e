#pragma once

#include <QObject>

#include <utility>
#include <vector>

class QsciScintillaBase;

// What keeps a large page as quick as a small one: the component told of
// changes only before they are made (its accessibility bridge counts offsets
// over the whole text after each), colouring only near the view, and the
// view colouring what fits before it moves.
class LargePageTuning : public QObject
{
    Q_OBJECT

public:
    // Texts above this many bytes are large.
    static constexpr qsizetype kLargeTextBytes = 512 * 1024;

    explicit LargePageTuning(QsciScintillaBase *editor);

    bool isLarge() const { return m_large; }
    // The text is about to be, or now is, this many bytes.
    void textSizeIs(qsizetype textBytes);
    // The colouring is the program's own (MarkupLexer): a document the
    // loader made has its own lexer setting, which must say so too.
    void attachLexer();

private:
    void colourOnlyNearTheView();
    bool eventFilter(QObject *watched, QEvent *event) override;
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    QsciScintillaBase *m_editor;
    bool m_large = false;
    // Whether the component announces changes only before they are made.
    bool m_onlyBeforeChanges = false;
    // Stretches of a large page the colouring passed over (byte ranges, in
    // order), coloured when they come into view.
    std::vector<std::pair<long, long>> m_passedOver;
};
