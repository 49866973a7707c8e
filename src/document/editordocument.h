#pragma once

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class QsciScintilla;
class QWidget;
class ILoader;

// The one page being edited. Wraps the editor widget Text1 and offers the
// operations every command works through. Positions and lengths are 0-based
// UTF-16 code units (QString indexes); a CR LF counts as two.
class EditorDocument : public QObject
{
    Q_OBJECT

public:
    explicit EditorDocument(QWidget *parent);
    ~EditorDocument() override;

    QsciScintilla *Text1() const { return m_text1; }

    QString GetDocumentText() const;
    // Replaces the whole text as one undoable edit; the caret goes to 0.
    void SetDocumentText(const QString &text);
    QString GetSelectedText() const;
    // Replaces the selection (or inserts at the caret) as one undoable edit;
    // the caret ends right after the inserted text.
    void ReplaceSelection(const QString &text);
    // Replaces [start, end) with text as one undoable edit; the caret ends right
    // after the inserted text. Cheaper than SetDocumentText when only a span changes.
    void replaceRange(qsizetype start, qsizetype end, QStringView text);
    void SetSelectionStart(qsizetype position);
    void SetSelectionLength(qsizetype length);
    void FocusEditor();

    qsizetype SelectionStart() const;
    qsizetype SelectionLength() const;
    qsizetype TextLength() const;
    // The text's length in the editor's own UTF-8 bytes.
    qsizetype byteLength() const;

    // Starts the text afresh: no undo history, and the save point is here.
    // Used for templates and for opened files, which the user cannot undo into.
    void StartDocumentText(const QString &text);
    // The same from UTF-8 bytes, which the editor takes as they are (valid
    // UTF-8 with CR LF line breaks only).
    void StartDocumentUtf8(const QByteArray &utf8);
    // A text built away from the user-interface thread, for pages too large
    // to take in at once: beginText makes it here, add() fills it on any one
    // thread, and startText shows it as StartDocumentUtf8 would, swapping the
    // editor's whole document in one short step. Dropped unshown, it frees
    // everything it took.
    class PendingText
    {
    public:
        ~PendingText();
        PendingText(const PendingText &) = delete;
        PendingText &operator=(const PendingText &) = delete;
        // Appends valid UTF-8 with CR LF line breaks; false when the editor
        // could not take it (out of memory).
        bool add(QByteArrayView utf8);

    private:
        friend class EditorDocument;
        explicit PendingText(ILoader *loader)
            : m_loader(loader)
        { }
        ILoader *m_loader;
        // The longest line so far (its start and length in bytes), and the
        // length of the last one so far.
        qsizetype m_longestLineStart = 0;
        qsizetype m_longestLine = 0;
        qsizetype m_lineBytes = 0;
        qsizetype m_added = 0;
    };
    // Null when the editor cannot make one.
    std::unique_ptr<PendingText> beginText(qsizetype expectedBytes);
    void startText(std::unique_ptr<PendingText> text);

    // The whole text as the editor holds it, without a copy; valid until the
    // next change.
    QByteArrayView utf8Text() const;
    // A copy of the same bytes, taken without making the editor's buffer one
    // piece: the next keystroke does not pay for moving megabytes.
    QByteArray utf8Copy() const;
    // Whether the text has changed since it was started or the save point was
    // set, or was started as unsaved edits.
    bool IsModified() const;
    // The text as it is counts as unsaved edits until the next save point or
    // start, even where Undo goes back to it: text brought back after a crash,
    // which no file on disk holds.
    void MarkUnsaved();
    // Goes up with every change of the text (typing, undo, every operation), so a
    // copy of the text taken at one count is still good while the count is the same.
    quint64 textChangeCount() const { return m_textChangeCount; }
    void SetSavePoint();

    // Texts above this many bytes get only the editor component's before-change
    // notifications (see updateNotificationMask).
    static constexpr qsizetype kLargeTextBytes = 512 * 1024;
    bool isLargeText() const { return m_largeText; }

    // UTF-16 index <-> Scintilla byte position, through the line character index.
    qsizetype bytePosition(qsizetype index) const;
    qsizetype indexOfBytePosition(qsizetype bytePosition) const;

Q_SIGNALS:
    // Before and after every change of the text (on a large page only before).
    void textChanged();
    void modificationChanged(bool modified);

private:
    void noteModification();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void replaceBytes(qsizetype byteStart, qsizetype byteEnd, const QByteArray &utf8);
    void updateNotificationMask(qsizetype textBytes);
    void colourOnlyNearTheView();
    void attachLexerToDocument();
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    QsciScintilla *m_text1;
    bool m_largeText = false;
    // Stretches of a large page the colouring passed over (byte ranges, in
    // order), coloured when they come into view.
    std::vector<std::pair<long, long>> m_passedOver;
    quint64 m_textChangeCount = 0;
    bool m_markedUnsaved = false;
    bool m_modified = false;
};
