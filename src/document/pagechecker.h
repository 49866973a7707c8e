#pragma once

#include "core/pagecheck.h"
#include "document/pagecheckprocess.h"
#include "document/sourceediting.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

class EditorDocument;
class QsciScintilla;

// Checks the page as it is typed and shows what it finds on the editor: an
// underline on each problem's range, a marker in the margin of its line, its
// message when the pointer rests there, and the caret moved from one problem
// to the next by NextProblem and PreviousProblem. Nothing goes into the text:
// the modified state and the undo history stay as they are.
//
// A check runs a short while after the last edit (and after a page is
// started or opened), on a copy of the text, in the helper program
// (PageCheckProcess), one at a time. A result for a text that has changed
// since is dropped; the next check follows. Pages over PageCheck::kMaxBytes
// are not checked, nor pages the helper fails on (it crashed, or went past
// its time or memory); the margin says so, and the next edit tries again.
class PageChecker : public QObject
{
    Q_OBJECT

public:
    explicit PageChecker(EditorDocument &document, QObject *parent = nullptr);
    // Never waits for a check: a helper at work is killed.
    ~PageChecker() override;

    // Problems appear about kShownAfterMs after the last edit: the pause
    // before a check is that less the time the last check took, but never
    // shorter than kMinDelayMs, so typing at an ordinary pace starts none.
    static constexpr int kShownAfterMs = 400;
    static constexpr int kMinDelayMs = 250;
    int delayMs() const;
    static constexpr int kDwellMs = 500;

    // The caret to the start of the next (previous) problem, round past the
    // end; its message is shown there. Nothing happens when there is none.
    void NextProblem();
    void PreviousProblem();

    // Starts a check now instead of after the delay.
    void checkNow();

    // What the last result shown found, and whether a check is under way.
    PageCheck::Status status() const { return m_status; }
    const QList<PageProblem> &problems() const { return m_problems; }
    bool isChecking() const { return m_running; }

    // What a tool tip shows for a message, the note or several messages
    // (one a line): rich text that reads as the plain text given.
    static QString toolTipHtml(const QString &text);

    // The tool tip for a point of the editor's viewport: a problem's message
    // over its range or its line's marker, the note over the margin's note.
    QString toolTipAt(int x, int y) const;

    int indicator() const { return m_indicator; }
    // The underline's indicator: the one after the tag highlight's.
    static constexpr int kIndicator = SourceEditing::kTagIndicator + 1;
    int marker() const { return m_marker; }
    static constexpr int kMarkerMargin = 1;
    static constexpr int kNoteMargin = 2;

    // The margin's note for a page that is not checked, and its explanation.
    static QString notCheckedText() { return QStringLiteral("Not checked"); }
    static QString tooLargeText();
    static QString tooDeepText();
    static QString failureText(PageCheckProcess::Failure failure, const PageCheckProcess &process);
    // The explanation shown now, empty when the page was checked.
    QString note() const { return m_note; }

    // Where the checks run; tests set its time limit and look at the helper.
    PageCheckProcess &process() { return m_process; }

Q_SIGNALS:
    // A result has been shown (problems, none, or the page not checked).
    void checked();

private:
    // The underline's indicator and the margin marker, their looks, and the two margins.
    void setUpIndicators();
    void textChanged();
    void startCheck();
    void checkDone(quint64 generation, const PageCheckProcess::Outcome &outcome);
    void showResult(quint64 generation, const PageCheck::Result &result, const QString &failure = {});
    void clearShown();
    void showNote(const QString &note);
    void goTo(bool forward);
    // Where each problem's underline starts, in bytes, as the editor holds it now.
    std::vector<long> problemStarts() const;
    QString messagesOnLine(long line) const;
    QString messageAt(long bytePosition) const;
    // Messages are plain text, though their words look like mark-up ("<IMG> has no ALT").
    void showToolTip(QPoint at, const QString &text) const;
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    EditorDocument &m_document;
    QsciScintilla *m_editor;
    QTimer m_delay;
    PageCheckProcess m_process;
    quint64 m_checkedGeneration = 0;
    bool m_running = false;
    bool m_again = false;
    int m_lastCheckMs = 0;
    int m_indicator = -1;
    int m_marker = -1;
    PageCheck::Status m_status = PageCheck::Status::Checked;
    QList<PageProblem> m_problems;
    QString m_note;
};
