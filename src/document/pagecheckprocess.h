#pragma once

#include "core/check/pagecheck.h"
#include "core/check/pagecheckwire.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QProcess;

// Runs page checks in the helper program (quillmere-pagecheck), one at a
// time, so nothing HTML Tidy does on a page can reach the editor: the page
// goes down a pipe, the result comes back up. A helper that crashes, runs out
// of memory or takes longer than the time limit (it is killed then) gives a
// failure instead of a result, and the next check starts a new helper. A
// helper that answers is kept for the next check.
class PageCheckProcess : public QObject
{
    Q_OBJECT

public:
    enum class Failure {
        None,
        NotStarted,  // the helper program could not be started
        TimedOut,    // killed at the time limit
        OutOfMemory, // past its memory limit
        Crashed,     // ended any other way, or said what cannot be read
    };
    struct Outcome
    {
        PageCheck::Result result; // status Failed unless failure is None
        Failure failure = Failure::None;
        int elapsedMs = 0;
    };
    using Done = std::function<void(const Outcome &)>;

    // `done` is called once for each start(), from the event loop.
    explicit PageCheckProcess(Done done, QObject *parent = nullptr);
    // Kills a helper at work at once: a runaway check holds nothing up.
    ~PageCheckProcess() override;

    // Beside the program, else where the installed layout puts it.
    static QString defaultHelperPath();
    QString helperPath() const { return m_helperPath; }
    void setHelperPath(const QString &path) { m_helperPath = path; }

    // A 2 MB page takes Tidy about 150 ms; ten times that on a slow machine
    // under load is still well inside this.
    static constexpr int kTimeLimitMs = 5000;
    void setTimeLimitMs(int ms) { m_timeLimitMs = ms; }
    int timeLimitMs() const { return m_timeLimitMs; }

    void start(const QByteArray &page);
    bool isChecking() const { return m_checking; }
    // The running helper's process id, or 0.
    qint64 helperId() const;

private:
    void launch();
    void readAnswers();
    void helperEnded(int exitCode, bool crashed);
    void fail(Failure failure);
    void finish(Outcome outcome);
    void discardHelper();

    Done m_done;
    QString m_helperPath;
    int m_timeLimitMs = kTimeLimitMs;
    QProcess *m_helper = nullptr;
    PageCheckWire::FrameReader m_reader;
    QTimer m_limit;
    QElapsedTimer m_elapsed;
    bool m_checking = false;
};
