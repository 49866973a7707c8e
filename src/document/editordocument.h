#pragma once

#include "core/text/displaybreaks.h"
#include "document/displaybreakkeeper.h"
#include "document/largepagetuning.h"
#include "document/pagebuilder.h"
#include "document/textpositions.h"
#include "document/undosteps.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class LineNumberMargin;
class PageEditor;
class QsciScintilla;
class QWidget;

// The one page being edited. Wraps the editor widget Text1 and offers the
// operations every command works through. Positions and lengths are 0-based
// UTF-16 code units (QString indexes); a CR LF counts as two.
//
// Very long lines are held in the editor broken into display lines (see
// DisplayBreaks); every operation here reads and writes the text as it is,
// without them, and its positions do not count them.
class EditorDocument : public QObject
{
    Q_OBJECT

public:
    explicit EditorDocument(QWidget *parent);
    ~EditorDocument() override;

    QsciScintilla *Text1() const;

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
    // The same with the new text as UTF-8; the caret goes to `caret`, a byte
    // offset in it (its end when -1). Line breaks the text brings or an end
    // that parts a CR from its LF are made CR LF (see PageLineBreaks), so the
    // text put in can be longer than `utf8`.
    void replaceRange(qsizetype start, qsizetype end, const QByteArray &utf8, qsizetype caret = -1);
    // Replaces the bytes [start, end) of utf8Text() (offsets as utf8Offset
    // gives them) as replaceRange does, but as part of an undoable edit the
    // caller brackets (several such replacements make one undo step) and
    // without moving the caret: returns the byte position it would take, for
    // placeCaret.
    qsizetype replaceUtf8(qsizetype start, qsizetype end, const QByteArray &utf8, qsizetype caret = -1);
    void placeCaret(qsizetype bytePosition);
    // Takes at once what the editor component will ask for to replace
    // `removed` bytes by `inserted` (its buffers grown by its own rule, the
    // undo history's copies of both) and gives it back, so an edit that
    // cannot be held throws here, before anything is changed.
    void takeMemoryFor(qsizetype removed, qsizetype inserted) const;
    void SetSelectionStart(qsizetype position);
    void SetSelectionLength(qsizetype length);
    void FocusEditor();

    qsizetype selectionStart() const;
    qsizetype selectionLength() const;
    qsizetype textLength() const;
    // The text's length in UTF-8 bytes.
    qsizetype byteLength() const;

    // Starts the text afresh: no undo history, and the save point is here.
    // Used for templates and for opened files, which the user cannot undo into.
    void startDocumentText(const QString &text);
    // The same from UTF-8 bytes, which the editor takes as they are (valid
    // UTF-8 with CR LF line breaks only).
    void startDocumentUtf8(const QByteArray &utf8);
    // A text built away from the user-interface thread, for pages too large
    // to take in at once (PageBuilder): beginText makes it (on any thread),
    // and startText shows it as startDocumentUtf8 would.
    // Null when the editor cannot make one. With room for `expectedBytes`
    // bytes (more only grows it); it may be called on the thread that fills
    // the text, as it touches nothing the editor shows.
    std::unique_ptr<PageBuilder> beginText(qsizetype expectedBytes);
    void startText(std::unique_ptr<PageBuilder> text);

    // The whole text in UTF-8, without a copy where it has no display
    // breaks; valid until the next change (TextPositions).
    QByteArrayView utf8Text() const;
    // A copy of the same bytes that leaves the editor's buffer as it is.
    QByteArray utf8Copy() const;
    // The same for the editor's bytes [start, end) alone (byte positions in
    // its buffer, display breaks counted; the copy holds none).
    QByteArray utf8Copy(qsizetype start, qsizetype end) const;
    // A copy of the bytes [start, end) of utf8Text() (its offsets).
    QByteArray utf8Bytes(qsizetype start, qsizetype end) const;
    // Whether the text has changed since it was started or the save point was
    // set, or was started as unsaved edits.
    bool isModified() const;
    // The text as it is counts as unsaved edits until the next save point or
    // start, even where Undo goes back to it: text brought back after a crash,
    // which no file on disk holds.
    void markUnsaved();
    // Goes up with every change of the text (typing, undo, every operation), so a
    // copy of the text taken at one count is still good while the count is the same.
    quint64 textChangeCount() const { return m_textChangeCount; }
    void setSavePoint();
    // Reports at once, through textEdited, a change of the text not yet
    // reported (an insertion waits until its bytes are in).
    void reportEdits();

    // Texts above this many bytes get the tuning of LargePageTuning.
    static constexpr qsizetype kLargeTextBytes = LargePageTuning::kLargeTextBytes;
    bool isLargeText() const;

    // UTF-16 index of the text <-> byte position in the editor's buffer, and
    // <-> byte offset in utf8Text() and utf8Copy() (see TextPositions).
    qsizetype bytePosition(qsizetype index) const;
    qsizetype indexOfBytePosition(qsizetype bytePosition) const;
    qsizetype utf8Offset(qsizetype index) const;
    qsizetype indexOfUtf8Offset(qsizetype offset) const;
    const TextPositions &positions() const { return m_text; }

    // How long display lines may grow before a break; tests and benchmarks
    // set their own (a `longest` larger than any text means no breaks). Takes
    // effect from the next text started.
    void setDisplayLimits(const DisplayBreaks::Limits &limits) { m_keeper.setLimits(limits); }
    qsizetype displayBreakCount() const { return m_keeper.breaks().count(); }
    // The display breaks' keeper, which the editor widget asks to break,
    // step over and keep out of the way of the breaks.
    DisplayBreakKeeper &breakKeeper() { return m_keeper; }
    // Undo and Redo as the user sees them (a typing run is one step).
    UndoSteps &undoSteps() { return m_undoSteps; }
    const DisplayBreakKeeper &breakKeeper() const { return m_keeper; }
    // The line numbers beside the page.
    LineNumberMargin *lineNumbers() const { return m_lineNumbers; }
    // The rule that keeps display breaks out of the text, checked over the
    // editor's bytes [from, to) (to < 0: the end): the text's line breaks
    // are all CR LF, and the lone LFs are exactly the display breaks
    // recorded. Empty when it holds, else what is wrong and where.
    QByteArray lineBreakProblem(qsizetype from = 0, qsizetype to = -1) const
    {
        return m_keeper.lineBreakProblem(from, to);
    }

Q_SIGNALS:
    // Before and after every change of the text (on a large page only before).
    void textChanged();
    void modificationChanged(bool modified);
    // Each change of the text (typing, Undo and Redo, every operation), in
    // byte offsets of utf8Text(): `removed` bytes at `offset` gave way to
    // `inserted`. Display breaks are not text, so putting them in or taking
    // them out is not reported. In order, each by the next change at the
    // latest, or by reportEdits().
    void textEdited(qsizetype offset, qsizetype removed, const QByteArray &inserted);
    // The text was started afresh (startDocumentUtf8, startText): changes
    // reported before it were made to another text.
    void textStarted();

private:
    void noteModification();
    void textModified(int position, int type, int length);
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Puts the page's bytes in place of [byteStart, byteEnd) with the breaks
    // they need; returns the editor's position of byte `caret` of them (-1:
    // after them).
    qsizetype replaceBytes(qsizetype byteStart, qsizetype byteEnd, const QByteArray &utf8, qsizetype caret = -1);
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    PageEditor *m_text1;
    DisplayBreakKeeper m_keeper;
    UndoSteps m_undoSteps;
    TextPositions m_text;
    LargePageTuning *m_tuning;
    LineNumberMargin *m_lineNumbers = nullptr;
    quint64 m_textChangeCount = 0;
    bool m_markedUnsaved = false;
    bool m_modified = false;

    // The last insertion while it is not reported yet (position and length
    // in the editor's buffer; -1 for none).
    std::pair<qsizetype, qsizetype> m_unreported{-1, 0};
    // The document of the page before the last one started, while it is being freed.
    std::future<void> m_oldDocumentGone;
};
