#pragma once

#include "core/writing/markupcolouring.h"

#include <Qsci/qscilexercustom.h>

#include <QByteArray>

// The editor's colouring of the page: the component asks for the lines it is
// about to show (a container lexer), and each is coloured by the core's
// MarkupColouring from the state the line before it ended in, which is kept
// with the line in the component. Nothing here can stop the program, whatever
// the page holds, and nothing colours more than the lines asked for.
class MarkupLexer : public QsciLexerCustom
{
    Q_OBJECT

public:
    explicit MarkupLexer(QObject *parent = nullptr);

    const char *language() const override;
    QString description(int style) const override;
    // The light set's colours until a theme puts its own on.
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    void styleText(int start, int end) override;

    // Style sheets (<STYLE> and style="...") coloured as CSS, which is the
    // default; off, they take the colours of the text and values around them.
    void setCssColouring(bool on);
    bool coloursCss() const { return m_options.css; }

private:
    QByteArray m_styles;
    MarkupColouring::Options m_options;
};
