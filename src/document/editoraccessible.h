#pragma once

#include <QAccessibleEditableTextInterface>
#include <QAccessibleTextInterface>
#include <QAccessibleWidget>
#include <QObject>
#include <QPointer>
#include <QString>

class AccessibleEdits;
class EditorDocument;
class PageEditor;

// What an assistive technology reads of the editor Text1: the page's own text,
// offsets in UTF-16 code units as everywhere in the program. A long line held
// in display lines (see DisplayBreaks) reads as the one line it is: its breaks
// are no characters and no line ends, a CR LF ends a line. Each change of the
// text is announced with the page's offsets, found through the document's
// position mapping as the component announces it (see AccessibleEdits), so a
// keystroke costs a few lookups whatever the page's size; a text swapped in
// whole (a page the loader read on a worker) is announced as one update.
class EditorAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface
{
public:
    EditorAccessible(PageEditor *editor, EditorDocument &document);
    ~EditorAccessible() override;
    EditorAccessible(const EditorAccessible &) = delete;
    EditorAccessible &operator=(const EditorAccessible &) = delete;

    using QAccessibleWidget::text;
    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    struct Span
    {
        int start = 0;
        int end = 0;
    };
    // The unit of the given kind the offset stands in.
    Span unitAt(int offset, QAccessible::TextBoundaryType type) const;
    Span lineAt(int offset) const;
    Span segmentAt(int offset, QAccessible::TextBoundaryType type) const;
    QString textOf(Span span, int *startOffset, int *endOffset) const;
    QByteArray pageBytes(long start, long end) const;
    // Clears the span's ends and checks the offset, -1 standing for the end.
    bool takeOffset(int &offset, int *startOffset, int *endOffset) const;
    bool startsAfterBreak(long line) const;
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    // Sends what changed since the last time: the edits, then the caret and
    // the selection where they moved.
    void announce();
    void announceLater();
    void announceNewText();
    void notify(QAccessibleEvent &event);

    PageEditor *m_editor;
    EditorDocument &m_document;
    // The document goes before its widget when their window closes.
    QPointer<EditorDocument> m_documentAlive;
    QPointer<AccessibleEdits> m_edits;
    // Holds the connections to the editor; they go with this accessible.
    QObject m_receiver;
    bool m_announceQueued = false;
    int m_caret = -1;
    // The length of the text as the reader was told it.
    int m_toldLength = 0;
    Span m_selection;
    void *m_documentPointer = nullptr;
};
