#pragma once

#include "core/writing/editorcolours.h"

#include <QColor>
#include <QObject>

class QsciScintilla;
class QWidget;

// Puts the editor's colours on it from the core's light or dark set, chosen
// by the window background of the editor's palette, and again whenever the
// palette changes (a desktop switching to its dark theme while the program
// runs). Made once per editor, after its lexer.
class EditorTheme : public QObject
{
    Q_OBJECT

public:
    explicit EditorTheme(QsciScintilla *editor);

    // The theme of an editor, or null when it has none.
    static EditorTheme *of(const QsciScintilla *editor);
    // The colour set the widget's palette calls for.
    static const EditorColours::Set &setFor(const QWidget *widget);

    // The page check's underline and margin marker in the editor's colours.
    struct PageCheckColours
    {
        QColor underline;
        QColor markerOutline;
        QColor markerFill;
    };
    static PageCheckColours pageCheckColours(const QsciScintilla *editor);

    void apply();

Q_SIGNALS:
    // The colours were put on again (the palette changed): those who set
    // colours of their own on the editor read theirs again.
    void applied();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    QsciScintilla *m_editor;
};
