#pragma once

#include "core/writing/linestates.h"
#include "core/writing/markupcolouring.h"

#include <Qsci/qscilexercustom.h>

#include <QByteArray>

class QsciScintillaBase;

// The editor's colouring of the page: the component asks for the lines it is
// about to show (a container lexer), and each is coloured by the core's
// MarkupColouring from the state the line before it ended in, which the lexer
// keeps itself (LineStates) rather than in the component, whose per-line
// state has room for every line up to the last one set: a jump to the end of
// a large page would fill it for millions of lines. Nothing here can stop the
// program, whatever the page holds, and nothing colours more than the lines
// asked for.
class MarkupLexer : public QsciLexerCustom
{
    Q_OBJECT

public:
    explicit MarkupLexer(QObject *parent = nullptr);

    // The editor's lexer, when it is this one.
    static MarkupLexer *of(QsciScintillaBase *editor);

    const char *language() const override;
    QString description(int style) const override;
    // The light set's colours until a theme puts its own on.
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    void styleText(int start, int end) override;
    void setEditor(QsciScintilla *editor) override;

    // The state the editor's `line` ended in when it was coloured (valid for
    // the lines above where the colouring has got to); the start of a page for
    // a line not coloured.
    MarkupColouring::LineState lineState(long line);
    // The colouring goes on from `line` as if the line before it ended in
    // plain text.
    void startAfreshAt(long line);

    // Style sheets (<STYLE> and style="...") coloured as CSS, which is the
    // default; off, they take the colours of the text and values around them.
    void setCssColouring(bool on);
    bool coloursCss() const { return m_options.css; }

private:
    // The states, forgotten when the editor holds another document.
    LineStates &lineStates();
    void textChanging(int position, int type);

    QByteArray m_styles;
    LineStates m_lineStates;
    void *m_statesDocument = nullptr;
    MarkupColouring::Options m_options;
};
