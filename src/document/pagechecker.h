#pragma once

#include "core/check/linkcheck.h"
#include "core/check/pagecheck.h"
#include "document/pagecheckprocess.h"
#include "document/sourceediting.h"

#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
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
//
// Beside each check, the page's local addresses are looked up on the disk
// (LinkCheck) on a thread of the checker's own, from the same copy of the
// text and the page's file as it is then; both results are shown together.
// The lookups run again, with no new check, when the page is written (it may
// now be somewhere else) and when one of the folders its addresses name
// changes. A page without a file has its relative addresses left unchecked,
// which the margin says.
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

    // Where the page's file is now (empty while it has none), asked at each
    // check; without one, the page has no file.
    void setPageFileSource(std::function<QString()> source) { m_pageFile = std::move(source); }
    // Looks the addresses up again now, for the page as it is: after a write,
    // which may have put it in another folder.
    void recheckLinks();
    // A change in a watched folder is looked at this long after the last one.
    static constexpr int kFolderDelayMs = 100;
    // The folders watched now, for tests.
    QStringList watchedFolders() const { return m_watcher.directories(); }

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
    // The margin's note itself: notCheckedText(), or the note for a page that
    // has no file yet, which is its own explanation.
    QString noteShown() const { return m_noteShown; }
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
    void startLinks(quint64 generation, const QByteArray &utf8);
    void linksDone(quint64 request, quint64 generation, const LinkCheck::Result &result);
    void watchFolders(const QStringList &folders);
    // Shows both results once both are in for the text as it is now.
    void present();
    void showResult(const PageCheck::Result &result, const QString &failure);
    void clearShown();
    void showNote(const QString &marginText, const QString &note);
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
    QString m_noteShown;

    // The last results in, each for the text of its generation.
    static constexpr quint64 kNone = ~quint64(0);
    quint64 m_tidyGeneration = kNone;
    PageCheck::Result m_tidyResult;
    QString m_tidyFailure;
    quint64 m_linkGeneration = kNone;
    LinkCheck::Result m_linkResult;

    std::function<QString()> m_pageFile;
    QFileSystemWatcher m_watcher;
    QTimer m_folderDelay;
    // The latest lookup asked for: older ones still queued give up, and
    // their results are dropped. Shared with the tasks, which may outlive
    // nothing here but read it to stop early.
    std::shared_ptr<std::atomic<quint64>> m_linkRequest = std::make_shared<std::atomic<quint64>>(0);
    // Last, so it is gone (its tasks finished) before anything they report to.
    QThreadPool m_linkThreads;
};
