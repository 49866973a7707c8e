#pragma once

#include <Qsci/qsciscintilla.h>

#include <QClipboard>

class DisplayBreaks;
class EditorDocument;

// The editor widget Text1. Over the component it keeps the page's display
// breaks (see DisplayBreaks) out of the user's way: the arrow keys step over
// one as over no character at all, Backspace and Delete take the character
// beyond it, typing into a display line at its limit breaks that line first,
// and what goes to the clipboard or a drag leaves the breaks out. Home, End
// and the up and down keys work on display lines, as they would with wrapping.
class PageEditor : public QsciScintilla
{
    Q_OBJECT

public:
    PageEditor(EditorDocument &document, QWidget *parent);

    // For the editor's accessible, which Qt makes knowing only the widget.
    EditorDocument &document() const { return m_document; }

    void paste() override;
    // A typing run is one step, on a long line too (UndoSteps).
    void undo() override;
    void redo() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QMimeData *toMimeData(const QByteArray &text, bool rectangular) const override;
    QByteArray fromMimeData(const QMimeData *source, bool &rectangular) const override;

private:
    void pasteFrom(QClipboard::Mode mode);
    void pasteRectangle(const QByteArray &rows);
    void homeOrEnd(QKeyEvent *event, int command, const DisplayBreaks &breaks);

    EditorDocument &m_document;
};
