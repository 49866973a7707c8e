// The hot paths of the program on large pages, each next to its floor: what
// the same work costs with Qt and the editor component alone.
//
//   bench_pages              all sizes (1, 20, 100 MB), the long lines and the start-up; prints the table
//   bench_pages --sizes 1,20 only these sizes (MB); --no-startup leaves the start-up out,
//   bench_pages --only-startup measures only that
//   bench_pages --long-lines 0.5,5   pages of one line of these sizes (MB; default 0.5, 5, 50 when
//                            no --sizes is given), each as the editor holds it (display lines):
//                            typing, the scale table's figures, a session's memory (Save As
//                            checked byte for byte) and the recovery copy; and held whole as
//                            before (up to 50 MB); each is stopped after a cap ("> N s");
//                            the page sizes only with --sizes
//   bench_pages --screen-reader 0.5,5   typing after a 13,000-character paste into a line of these
//                            sizes (MB; 0: an empty page), accessibility on (default 0.5 and 5
//                            along with the long lines); run it in a session with the AT-SPI
//                            bus to have the platform's own bridge on (see the README)
//
// Each page size runs in child processes of its own (the program runs itself
// again), so one size's memory and caches do not colour another's, and so the
// peak memory (the kernel's high-water mark, VmHWM) belongs to one page. Start-up runs the real
// program in a private X server and times until its first window is mapped.
// Times are medians of several runs, in milliseconds. It measures; it never fails.
#include "pagegenerator.h"

#include "core/files/safesave.h"
#include "core/page/pagefile.h"
#include "document/editoraccessibility.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "document/findreplace.h"
#include "document/pagechecker.h"
#include "document/recoverycopy.h"
#include "document/spellchecker.h"
#include "document/userprompts.h"
#include "shell/frmfind.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Measures by running itself again: main picks a mode from the first argument, and without a mode
// word runAll acts as the parent. It has page files written, starts children on them and prints
// their figures. A child reports through step and row as tab-separated lines on stdout, which
// runChild turns into Row values for printRow. The timing children compare the real editor with a
// bare component, both held by Windows. Start-up goes another way: measureStartup launches
// programs with spawn and watches a private XServer for their first window.
extern char **environ;

namespace {

using B = QsciScintillaBase;

// ---------------------------------------------------------------- helpers

// Answers the file dialogs with fixed paths and every question with No or OK.
class BenchPrompts : public UserPrompts
{
public:
    QString openPath;
    QString savePath;
    // Goes up with every message, so a caller can tell that a command has reported its end by
    // comparing it with an earlier value.
    int messages = 0;
    QString lastMessage;
    Answer message(const QString &text, const QString &, Buttons buttons) override
    {
        ++messages;
        lastMessage = text;
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    std::optional<QString> chooseOpenFile(const FileDialogSettings &) override { return openPath; }
    std::optional<QString> chooseSaveFile(const FileDialogSettings &) override { return savePath; }
};

double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Takes its values by copy, so sorting leaves the caller's order alone. An even count gives the
// mean of the two middle values: 4, 1, 3, 2 sorts to 1, 2, 3, 4 and gives 2.5. An empty list gives
// 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The callable returns its own time, so it can prepare and clean up outside its clock. The runs
// follow one another in the same process, so each must leave behind the state that the next one
// expects.
double medianOf(int runs, const std::function<double()> &run)
{
    std::vector<double> values;
    for (int i = 0; i < runs; ++i)
        values.push_back(run());
    return median(values);
}

// Runs the event loop until it has nothing left to do (or 200 rounds).
void settle()
{
    // The dispatcher is asked directly because its processEvents tells whether anything was
    // handled, which the QCoreApplication call does not. The limit on rounds keeps an event source
    // that never runs dry from holding the bench here.
    for (int i = 0; i < 200; ++i) {
        QCoreApplication::sendPostedEvents();
        if (!QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents))
            break;
    }
}

// repaint draws at once instead of queueing a paint event; settle then lets the work posted by
// that paint or left for idle time finish.
void painted(QWidget *widget)
{
    widget->repaint();
    settle();
}

// The longest time the UI thread stayed away from its event loop while `work`
// ran (posted to the loop), until `done` holds and then 100 ms more: a precise
// 1 ms timer notes each turn of the loop, and the largest gap between two
// turns is the longest a user would find the window frozen. Work that runs to
// its end in one call counts whole; work handed to other threads counts only
// for what it leaves on the UI thread.
double longestBlock(const std::function<void()> &work, const std::function<bool()> &done = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    // Both are nanoseconds on the same clock: last is the time of the latest tick, longest the
    // widest gap so far. If a tick comes at 5 ms, the work then holds the thread for 40 ms and the
    // next tick comes at 46 ms, the gap counted is 41 ms.
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    // Keeps the loop below turning until the posted work has really run; without it, a missing
    // done condition would end the wait at once.
    bool ran = false;
    QTimer::singleShot(0, [&] {
        work();
        ran = true;
    });
    tick.start();
    // Starts the first gap here, so the setting up above is not counted as a block.
    last = clock.nsecsElapsed();
    // Waiting for events cannot hang while the timer is active, since it wakes the loop about
    // every millisecond and both conditions are tested again.
    while (!ran || (done && !done()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tick.stop();
    // The time since the last tick counts too, or a block right at the end, with no tick after it,
    // would be lost.
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return double(longest) / 1e6;
}

// The peak resident set of this process, from the kernel's high-water mark.
// (getrusage's ru_maxrss would also count the parent's size at the fork.)
double peakRssMb()
{
    // The kernel gives the value in kB, so a line with 204800 kB becomes 200 MB. Without a
    // readable status file or that line, getrusage below supplies the figure.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // KiB on Linux
}

// The resident set of this process now (VmRSS), in MB.
double rssMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    // A negative value makes printRow leave the number columns blank.
    return -1;
}

// Said before a step that may not end in time, so the parent can name it when it stops the child.
void step(const char *what)
{
    // The flush matters: stdout is a pipe to the parent, and a child that is killed loses whatever
    // still sits in its buffer, including the name of the step it was in.
    std::printf("STEP\t%s\n", what);
    std::fflush(stdout);
}

// One line of the table, handed from a child to the parent on stdout.
void row(const char *what, double real, double floor = -1, const char *note = "")
{
    // A floor of -1 means there is nothing to compare with. The tabs separate the fields for
    // runChild, which wants five of them, so the texts must hold no tab themselves; an empty note
    // still counts as the fifth.
    std::printf("ROW\t%s\t%.3f\t%.3f\t%s\n", what, real, floor, note);
    std::fflush(stdout);
}

void quietMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The offscreen platform cannot raise windows and says so on every show.
    if (message.contains(QLatin1String("does not support raise()")))
        return;
    // Other messages go on to Qt's own output on stderr, away from the rows on stdout.
    qt_message_output(type, context, message);
}

// The real editor in a main-window-sized window, and a bare editor component
// (no lexer, no settings) of the same size for the floors.
struct Windows
{
    // Without withBare, bare stays null and must not be used; runLongLine keeps to this by not
    // running its floor callables then. Both ways end with settle, so the first paint of the new
    // windows does not fall into the first measurement.
    QWidget main;
    EditorDocument *document = nullptr;
    QWidget bareWindow;
    QsciScintilla *bare = nullptr;

    explicit Windows(bool withBare)
    {
        document = new EditorDocument(&main);
        document->Text1()->setGeometry(0, 0, 1000, 700);
        main.resize(1000, 700);
        main.show();
        if (!withBare) {
            settle();
            return;
        }
        bare = new QsciScintilla(&bareWindow);
        bare->setGeometry(0, 0, 1000, 700);
        bareWindow.resize(1000, 700);
        bareWindow.show();
        settle();
    }
};

// A page opened as the program opens it, with its file commands and the Find
// dialog's controller; `activate` brings the window forward when the dialog
// hands the focus back, as the main window does.
struct PageSession
{
    PageSession(const QString &path, bool activate)
        : find(document, FrmFind::creator(prompts), [this, activate] {
            if (activate)
                windows.main.activateWindow();
        })
    {
        prompts.openPath = path;
    }

    Windows windows{false};
    EditorDocument &document = *windows.document;
    QsciScintilla *editor = document.Text1();
    BenchPrompts prompts;
    FileCommands files{document, prompts};
    FindReplace find;
};

// ---------------------------------------------------------------- one page, timed

// The spelling check's rows: a keystroke with it on and off, and what a
// check near the view costs: its copy of the text on the UI thread, and the
// whole check until its underlines are shown.
void spellingRows(EditorDocument &document, const std::function<double()> &keystroke)
{
    const double off = keystroke();
    SpellChecker spelling(document);
    QSignalSpy checked(&spelling, &SpellChecker::checked);
    const double on = keystroke();
    row("keystroke at the end, spelling check on | off", on, off);
    std::vector<double> starts;
    std::vector<double> wholes;
    for (int i = 0; i < 3; ++i) {
        // A change, so the check takes a fresh copy as it does after typing.
        QTest::keyClick(document.Text1(), Qt::Key_X);
        settle();
        checked.clear();
        QElapsedTimer timer;
        timer.start();
        spelling.checkNow();
        starts.push_back(msSince(timer));
        if (checked.isEmpty() && !checked.wait(30000))
            break;
        wholes.push_back(msSince(timer));
    }
    row("  a spelling check: its start on the UI thread (the copy)", median(starts));
    row("  a spelling check near the view, until shown", median(wholes));
}

int runTimes(const QString &path, int runs)
{
    Windows windows(true);
    EditorDocument &document = *windows.document;
    QsciScintilla *editor = document.Text1();
    QsciScintilla *bare = windows.bare;
    BenchPrompts prompts;
    prompts.openPath = path;
    QTemporaryDir saveDir;
    prompts.savePath = saveDir.filePath(QStringLiteral("saved.html"));
    const QString floorPath = saveDir.filePath(QStringLiteral("floor.html"));
    FileCommands files(document, prompts);
    FindReplace find(document, FrmFind::creator(prompts), [&windows] { windows.main.activateWindow(); });

    // BENCH_ONLY=open,save,find,replace,keys picks sections, for profiling.
    const QStringList only = qEnvironmentVariable("BENCH_ONLY").split(u',', Qt::SkipEmptyParts);
    auto section = [&only](const char *name) { return only.isEmpty() || only.contains(QLatin1String(name)); };

    // ---- open
    if (section("open")) {
        const double open = medianOf(runs, [&] {
            QElapsedTimer timer;
            timer.start();
            files.OpenDocument();
            painted(editor);
            return msSince(timer);
        });
        const double openFloor = medianOf(runs, [&] {
            QElapsedTimer timer;
            timer.start();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            const QString text = QString::fromUtf8(bytes);
            bare->SendScintilla(B::SCI_SETTEXT, bytes.constData());
            painted(bare);
            return text.isEmpty() ? -1 : msSince(timer);
        });
        row("open (painted, idle)", open, openFloor);
        {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            // Each run opens the page afresh, so the jump finds nothing styled yet.
            const double jump = medianOf(runs, [&] {
                files.OpenDocument();
                painted(editor);
                QElapsedTimer timer;
                timer.start();
                QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
                painted(editor);
                return msSince(timer);
            });
            const double jumpFloor = medianOf(runs, [&] {
                bare->SendScintilla(B::SCI_SETTEXT, bytes.constData());
                painted(bare);
                QElapsedTimer timer;
                timer.start();
                QTest::keyClick(bare, Qt::Key_End, Qt::ControlModifier);
                painted(bare);
                return msSince(timer);
            });
            row("first jump to the end (Ctrl+End, painted)", jump, jumpFloor);
            const qsizetype length = document.textLength();
            const double block = medianOf(std::min(runs, 3), [&] {
                return longestBlock([&] { files.OpenDocument(); }, [&] { return document.textLength() == length; });
            });
            row("  longest UI-thread block during open", block);
        }
        {
            QByteArray bytes;
            PageFile::Decoded decoded;
            const double read = medianOf(runs, [&] {
                QElapsedTimer timer;
                timer.start();
                QFile file(path);
                file.open(QIODevice::ReadOnly);
                bytes = file.readAll();
                return msSince(timer);
            });
            const double decode = medianOf(runs, [&] {
                QElapsedTimer timer;
                timer.start();
                decoded = PageFile::decode(bytes);
                return msSince(timer);
            });
            const double fromUtf8 = medianOf(runs, [&] {
                QElapsedTimer timer;
                timer.start();
                const QString text = QString::fromUtf8(bytes);
                return text.isEmpty() ? -1 : msSince(timer);
            });
            const double setText = medianOf(runs, [&] {
                QElapsedTimer timer;
                timer.start();
                document.startDocumentText(decoded.text);
                return msSince(timer);
            });
            const double bareSetText = medianOf(runs, [&] {
                QElapsedTimer timer;
                timer.start();
                bare->SendScintilla(B::SCI_SETTEXT, bytes.constData());
                return msSince(timer);
            });
            const double paint = medianOf(runs, [&] {
                document.startDocumentText(decoded.text);
                QElapsedTimer timer;
                timer.start();
                painted(editor);
                return msSince(timer);
            });
            const double barePaint = medianOf(runs, [&] {
                bare->SendScintilla(B::SCI_SETTEXT, bytes.constData());
                QElapsedTimer timer;
                timer.start();
                painted(bare);
                return msSince(timer);
            });
            row("  read the file", read, read);
            row("  decode (PageFile::decode | fromUtf8)", decode, fromUtf8);
            row("  set the text (startDocumentText | SETTEXT)", setText, bareSetText);
            row("  first paint and idle", paint, barePaint);
        }
    }
    files.OpenDocument();
    painted(editor);
    const QString text = document.GetDocumentText();

    // ---- save
    if (section("save")) {
        files.SaveDocumentAs();
        const double save = medianOf(runs, [&] {
            QElapsedTimer timer;
            timer.start();
            files.SaveDocument();
            return msSince(timer);
        });
        // Before anything else writes the file: a save onto a changed file would ask first.
        const double saveBlock =
            medianOf(std::min(runs, 3), [&] { return longestBlock([&] { files.SaveDocument(); }); });
        const QByteArray encoded = PageFile::encode(text, PageFile::Format());
        const double saveFloor = medianOf(runs, [&] {
            QElapsedTimer timer;
            timer.start();
            QFile file(floorPath);
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            file.write(encoded);
            file.close();
            return msSince(timer);
        });
        {
            QFile saved(prompts.savePath);
            saved.open(QIODevice::ReadOnly);
            row("save (safe, synced | plain write)", save, saveFloor, saved.readAll() == encoded ? "" : "WRONG BYTES");
        }
        row("  longest UI-thread block during save", saveBlock);
        {
            const double get = medianOf(runs, [&] {
                QElapsedTimer timer;
                timer.start();
                const QString copy = document.GetDocumentText();
                return copy.isEmpty() ? -1 : msSince(timer);
            });
            const double encode = medianOf(runs, [&] {
                QElapsedTimer timer;
                timer.start();
                const QByteArray bytes = PageFile::encode(text, PageFile::Format());
                return bytes.isEmpty() ? -1 : msSince(timer);
            });
            const double write = medianOf(runs, [&] {
                QElapsedTimer timer;
                timer.start();
                SafeSave::writeFile(prompts.savePath, encoded);
                return msSince(timer);
            });
            row("  get the text", get);
            row("  encode", encode);
            row("  safe write with sync", write, saveFloor);
        }
    }

    // ---- Find Again from the first needle to the last one
    find.ShowFind();
    auto *dialog = qobject_cast<FrmFind *>(find.dialog());
    const QString needle = QString::fromUtf16(PageGenerator::kNeedle);
    const qsizetype firstNeedle = text.indexOf(needle);
    const qsizetype lastNeedle = text.lastIndexOf(needle);
    // The press alone (search, edit, selection) is kept apart from the repaint after it.
    double pressOnly = 0;
    auto press = [&](QPushButton *button) {
        find.ShowFind();
        QElapsedTimer timer;
        timer.start();
        button->click();
        pressOnly = msSince(timer);
        painted(editor);
        return msSince(timer);
    };
    for (const bool caseSensitive : {true, false}) {
        if (!section("find"))
            break;
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        dialog->Check1()->setChecked(caseSensitive);
        dialog->Text1()->setText(needle);
        bool right = true;
        std::vector<double> warmPresses, editPresses;
        const double warm = medianOf(runs, [&] {
            press(dialog->FindButton());
            const double ms = press(dialog->FindNextButton());
            warmPresses.push_back(pressOnly);
            right = right && document.selectionStart() == lastNeedle;
            return ms;
        });
        const double afterEdit = medianOf(runs, [&] {
            press(dialog->FindButton());
            document.SetSelectionStart(firstNeedle + needle.size() + 2);
            document.ReplaceSelection(QStringLiteral("x"));
            const double ms = press(dialog->FindNextButton());
            editPresses.push_back(pressOnly);
            editor->undo();
            painted(editor);
            return ms;
        });
        const double floor = medianOf(runs, [&] {
            QElapsedTimer timer;
            timer.start();
            const qsizetype at = text.indexOf(needle, firstNeedle + 1, cs);
            return at == lastNeedle ? msSince(timer) : -1;
        });
        row(caseSensitive ? "Find Again to the end, case on" : "Find Again to the end, case off", warm, floor,
            right ? "" : "WRONG MATCH");
        row("    the press alone (search, select)", median(warmPresses), floor);
        row(caseSensitive ? "  first press after an edit, case on" : "  first press after an edit, case off", afterEdit,
            floor);
        row("    the press alone (text read again, search)", median(editPresses), floor);
    }

    // ---- Replace All of the planted word
    if (section("replace")) {
        const QString word = QString::fromUtf16(PageGenerator::kWord);
        const QString lawn = QStringLiteral("lawn");
        const qsizetype matches = text.count(word);
        const QString expected = QString(text).replace(word, lawn);
        dialog->Text1()->setText(word);
        dialog->Text2()->setText(lawn);
        for (const bool caseSensitive : {true, false}) {
            const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
            dialog->Check1()->setChecked(caseSensitive);
            bool right = true;
            std::vector<double> undos, presses;
            const double all = medianOf(std::max(3, runs / 2), [&] {
                press(dialog->FindButton());
                const double ms = press(dialog->ReplaceAllButton());
                presses.push_back(pressOnly);
                right = right && prompts.lastMessage == Search::Texts::doneReplacing() &&
                        document.GetDocumentText() == expected;
                QElapsedTimer timer;
                timer.start();
                editor->undo();
                painted(editor);
                undos.push_back(msSince(timer));
                right = right && document.GetDocumentText() == text;
                return ms;
            });
            const double floor = medianOf(std::max(3, runs / 2), [&] {
                QElapsedTimer timer;
                timer.start();
                const QString replaced = QString(text).replace(word, lawn, cs);
                bare->SendScintilla(B::SCI_SETTEXT, replaced.toUtf8().constData());
                painted(bare);
                return msSince(timer);
            });
            const QByteArray note = QByteArray::number(qlonglong(matches)) + " matches" +
                                    (right ? "" : ", WRONG RESULT OR NOT ONE UNDO STEP");
            row(caseSensitive ? "Replace All, case on" : "Replace All, case off", all, floor, note.constData());
            row("    the press alone (edit applied, no repaint)", median(presses));
            const double block = medianOf(std::max(3, runs / 2), [&] {
                press(dialog->FindButton());
                find.ShowFind();
                const int before = prompts.messages;
                const double ms = longestBlock([&] { dialog->ReplaceAllButton()->click(); },
                                               [&] { return prompts.messages > before; });
                editor->undo();
                painted(editor);
                return ms;
            });
            row("    longest UI-thread block during it", block);
            const qsizetype firstWord = text.indexOf(word, 0, cs);
            Search::TextEdit edit;
            const double compute = medianOf(3, [&] {
                QElapsedTimer timer;
                timer.start();
                edit = Search::replaceAllEdit(text, firstWord, word.size(), firstWord + 1, word, lawn, cs);
                return msSince(timer);
            });
            const double apply = medianOf(3, [&] {
                QElapsedTimer timer;
                timer.start();
                document.replaceRange(edit.start, edit.end, edit.text);
                const double ms = msSince(timer);
                editor->undo();
                return ms;
            });
            const Search::Finder finder(word, cs);
            const double computeUtf8 = medianOf(3, [&] {
                QElapsedTimer timer;
                timer.start();
                Search::Utf8ReplaceAll in;
                in.utf8 = document.utf8Text();
                in.selectionStart = document.utf8Offset(firstWord);
                in.selectionEnd = document.utf8Offset(firstWord + word.size());
                // SearchPos is the selected match's own 1-based position: inside the replacement.
                in.searchFrom = in.selectionStart + 1;
                in.textUnits = text.size();
                in.selectionUnits = word.size();
                in.findUnits = word.size();
                const std::optional<Search::Utf8Edit> utf8Edit = Search::replaceAllUtf8Edit(in, finder, lawn, {});
                Q_UNUSED(utf8Edit);
                const double ms = msSince(timer);
                return ms;
            });
            row("      the one pass on the editor's UTF-8 (the path taken)", computeUtf8);
            row("      the one pass on UTF-16 (its other path)", compute);
            row("      the editor taking that edit (replaceRange)", apply);
            row(caseSensitive ? "  its one Undo, case on" : "  its one Undo, case off", median(undos));
        }
    }
    find.closeDialog();

    // ---- a keystroke, applied and painted
    if (!section("keys"))
        return 0;
    files.OpenDocument();
    painted(editor);
    editor->setFocus();
    const qsizetype length = document.textLength();
    const long defaultMask = editor->SendScintilla(B::SCI_GETMODEVENTMASK);
    for (const bool allEvents : {false, true}) {
        editor->SendScintilla(B::SCI_SETMODEVENTMASK, allEvents ? long(B::SC_MODEVENTMASKALL) : defaultMask);
        for (const auto &[where, at] :
             {std::pair{"start", qsizetype(20)}, std::pair{"middle", length / 2}, std::pair{"end", length - 20}}) {
            document.SetSelectionStart(at);
            painted(editor);
            const double key = medianOf(std::max(runs, 7), [&] {
                QElapsedTimer timer;
                timer.start();
                QTest::keyClick(editor, Qt::Key_X);
                editor->repaint();
                const double ms = msSince(timer);
                settle();
                return ms;
            });
            const QByteArray what =
                QByteArray("keystroke at the ") + where + (allEvents ? ", all notifications" : ", large-page mask");
            row(what.constData(), key);
        }
    }
    editor->SendScintilla(B::SCI_SETMODEVENTMASK, defaultMask);

    // ---- the recovery copy while typing: a key with its copy due, a key
    // right after the copy was taken, and the copy's own cost
    {
        QTemporaryDir recoveryDir;
        RecoveryCopy recovery(
            document, [&files] { return files.recoveryPage(); }, RecoveryStore(recoveryDir.path()));
        auto keystroke = [&] {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(editor, Qt::Key_X);
            editor->repaint();
            return msSince(timer);
        };
        for (const auto &[where, at] : {std::pair{"start", qsizetype(20)}, std::pair{"end", length - 20}}) {
            document.SetSelectionStart(at);
            painted(editor);
            const double due = medianOf(std::max(runs, 7), [&] {
                const double ms = keystroke();
                settle();
                return ms;
            });
            const double afterCopy = medianOf(std::max(runs, 7), [&] {
                recovery.waitUntilWritten();
                const double ms = keystroke();
                settle();
                return ms;
            });
            const double afterOnePiece = medianOf(std::max(runs, 7), [&] {
                (void)document.utf8Text();
                const double ms = keystroke();
                settle();
                return ms;
            });
            row((QByteArray("keystroke at the ") + where + ", recovery copy due").constData(), due);
            row("  right after the copy was taken", afterCopy);
            row("  (after the text was read as one piece)", afterOnePiece);
        }
        QByteArray copy;
        const double take = medianOf(runs, [&] {
            QElapsedTimer timer;
            timer.start();
            copy = document.utf8Copy();
            return msSince(timer);
        });
        const QByteArray header = RecoveryStore::header(files.recoveryPage(), {});
        const QString file = recoveryDir.filePath(QStringLiteral("copy.recovery"));
        const double write = medianOf(runs, [&] {
            QElapsedTimer timer;
            timer.start();
            SafeSave::writeParts(file, {header, copy});
            return msSince(timer);
        });
        // Once, when a copy needs a base of its own (a new page, a compaction).
        row("recovery copy, a base: the text copied (UI thread)", take);
        row("recovery copy, a base: written and synced (own thread)", write);
        recovery.finish();
    }

    // ---- the same keystroke with the page check on (the check itself runs
    // after a pause, in a thread of its own; pages over its limit get none)
    document.SetSelectionStart(length - 20);
    painted(editor);
    const auto keystroke = [&] {
        return medianOf(std::max(runs, 7), [&] {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(editor, Qt::Key_X);
            editor->repaint();
            const double ms = msSince(timer);
            settle();
            return ms;
        });
    };
    const double checkOff = keystroke();
    PageChecker checker(document);
    const double checkOn = keystroke();
    row("keystroke at the end, page check on | off", checkOn, checkOff,
        editor->SendScintilla(B::SCI_GETLENGTH) > PageCheck::kMaxBytes ? "page over the check's limit" : "");
    spellingRows(document, keystroke);
    return 0;
}

// ---------------------------------------------------------------- one long line, timed

// A page that is one line of minified mark-up: open, jump to its end, type
// there and in the middle. With `floors`, each next to the bare component
// doing the same; `unbroken` holds the line without display breaks, as the
// editor did before it had them.
int runLongLine(const QString &path, int runs, bool floors, bool unbroken)
{
    Windows windows(floors);
    EditorDocument &document = *windows.document;
    if (unbroken)
        document.setDisplayLimits({DisplayBreaks::Limits().every, qsizetype(1) << 40});
    QsciScintilla *editor = document.Text1();
    QsciScintilla *bare = windows.bare;
    BenchPrompts prompts;
    prompts.openPath = path;
    FileCommands files(document, prompts);
    // The page's bytes for the bare component alone: without floors the peak
    // memory is the editor's own.
    QByteArray bytes;
    if (floors) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }
    auto floorOf = [&](const std::function<double()> &run) { return floors ? medianOf(runs, run) : -1; };

    step("open (painted, idle)");
    const double open = medianOf(runs, [&] {
        QElapsedTimer timer;
        timer.start();
        files.OpenDocument();
        painted(editor);
        return msSince(timer);
    });
    const double openFloor = floorOf([&] {
        QElapsedTimer timer;
        timer.start();
        bare->SendScintilla(B::SCI_SETTEXT, bytes.constData());
        painted(bare);
        return msSince(timer);
    });
    const QByteArray breaks = QByteArray::number(qlonglong(document.displayBreakCount())) + " display breaks";
    row("open (painted, idle)", open, openFloor, breaks.constData());

    step("first jump to the end (Ctrl+End, painted)");
    auto jumpIn = [](QsciScintilla *widget) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(widget, Qt::Key_End, Qt::ControlModifier);
        painted(widget);
        return msSince(timer);
    };
    // One run: the page is open once more only when there are several.
    const double jump = medianOf(runs, [&] {
        if (runs > 1) {
            files.OpenDocument();
            painted(editor);
        }
        return jumpIn(editor);
    });
    const double jumpFloor = floorOf([&] {
        bare->SendScintilla(B::SCI_SETTEXT, bytes.constData());
        painted(bare);
        return jumpIn(bare);
    });
    row("first jump to the end (Ctrl+End, painted)", jump, jumpFloor);

    step("keystroke at the end (applied, painted)");
    auto keyIn = [](QsciScintilla *widget) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(widget, Qt::Key_X);
        widget->repaint();
        const double ms = msSince(timer);
        settle();
        return ms;
    };
    editor->setFocus();
    const double key = medianOf(runs, [&] { return keyIn(editor); });
    const double keyFloor = floorOf([&] { return keyIn(bare); });
    row("keystroke at the end (applied, painted)", key, keyFloor);

    step("keystroke in the middle (applied, painted)");
    document.SetSelectionStart(document.textLength() / 2);
    painted(editor);
    const double middle = medianOf(runs, [&] { return keyIn(editor); });
    row("keystroke in the middle (applied, painted)", middle);
    spellingRows(document, [&] { return medianOf(runs, [&] { return keyIn(editor); }); });
    row("peak memory (MB)", peakRssMb());
    return 0;
}

// ---------------------------------------------------------------- typing with a screen reader

// Typing into a long line right after a large paste there, with an assistive
// technology listening: each keystroke applied and painted, its notifications
// sent, and then read back as a screen reader does after a change (the caret's
// offset, its line, its character box). The child runs with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1; the offscreen platform has no
// accessibility bus, so there the program is told an assistive technology
// started, as the platform tells it when one does.
int runScreenReaderTyping(const QString &path, int keys)
{
    Windows windows(false);
    EditorDocument &document = *windows.document;
    QsciScintilla *editor = document.Text1();
    BenchPrompts prompts;
    prompts.openPath = path;
    FileCommands files(document, prompts);
    if (path != QLatin1String("-"))
        files.OpenDocument();
    // With a bus the platform has started its bridge by now.
    const bool bridgeOn = QAccessible::isActive();
    if (!bridgeOn)
        EditorAccessibility::assistiveTechnologyChanged(true);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(editor);
    QAccessibleTextInterface *text = accessible ? accessible->textInterface() : nullptr;
    if (!text) {
        row("(the editor has no accessible text)", -1);
        return 0;
    }
    constexpr qsizetype kPaste = 13'000;
    document.SetSelectionStart(document.textLength() / 2);
    document.ReplaceSelection(PageGenerator::longLine(kPaste).left(kPaste));
    painted(editor);
    editor->setFocus();
    std::vector<double> keystrokes;
    std::vector<double> readings;
    std::vector<double> times;
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < keys; ++i) {
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(editor, Qt::Key_X);
        editor->repaint();
        settle();
        const double keystroke = msSince(timer);
        const int caret = text->cursorPosition();
        int start = 0;
        int end = 0;
        (void)text->textAtOffset(caret, QAccessible::LineBoundary, &start, &end);
        (void)text->characterRect(caret);
        times.push_back(msSince(timer));
        keystrokes.push_back(keystroke);
        readings.push_back(times.back() - keystroke);
    }
    const double total = msSince(all);
    const QByteArray note = QByteArray::number(qlonglong(document.displayBreakCount())) + " display breaks; " +
                            (bridgeOn ? "the platform's accessibility bridge on" : "no accessibility bus");
    row("keystroke, told and read back (median)", median(times), -1, note.constData());
    row("  the keystroke, painted and told", median(keystrokes));
    row("  the reading back (caret, its line, its box)", median(readings));
    row("  the slowest of them all", *std::max_element(times.begin(), times.end()));
    row((QByteArray("  all ") + QByteArray::number(keys) + " keystrokes").constData(), total);
    return 0;
}

// ---------------------------------------------------------------- one page, memory

// Whether the saved file holds the page's bytes, read in pieces (a page may
// be a gigabyte): the same, or with the one CR LF that Save writes after a
// text that does not end with a line break.
bool savedAsPage(const QString &page, const QString &saved)
{
    QFile one(page);
    QFile other(saved);
    if (!one.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly))
        return false;
    const qint64 added = other.size() - one.size();
    if (added != 0 && added != 2)
        return false;
    constexpr qint64 kPiece = 4 * 1024 * 1024;
    while (!one.atEnd()) {
        const QByteArray piece = one.read(kPiece);
        if (other.read(piece.size()) != piece)
            return false;
    }
    return added == 0 || other.read(2) == "\r\n";
}

// A session on the page as a user would have it: open, find, save, type.
// The high-water mark is the peak so far, so each line includes the steps before it.
int runMemory(const QString &path)
{
    PageSession session(path, false);
    EditorDocument &document = session.document;
    BenchPrompts &prompts = session.prompts;
    FileCommands &files = session.files;
    FindReplace &find = session.find;
    QTemporaryDir saveDir;
    // BENCH_SAVE_AS=PATH keeps what Save As writes there, to look at.
    prompts.savePath = qEnvironmentVariable("BENCH_SAVE_AS", saveDir.filePath(QStringLiteral("saved.html")));
    if (path == QLatin1String("-")) {
        row("peak memory, empty page (MB)", peakRssMb());
        // At rest: a second of an idle event loop first.
        QElapsedTimer rest;
        rest.start();
        while (rest.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        row("memory at rest, empty page (VmRSS, MB)", rssMb());
        return 0;
    }
    files.OpenDocument();
    painted(document.Text1());
    // A page the memory left cannot hold is refused with a message: shown here.
    row("peak memory after open (MB)", peakRssMb(), -1, prompts.lastMessage.toUtf8().constData());
    {
        QElapsedTimer rest;
        rest.start();
        while (rest.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        row("  memory at rest after open (VmRSS, MB)", rssMb());
    }
    find.ShowFind();
    qobject_cast<FrmFind *>(find.dialog())->Text1()->setText(QString::fromUtf16(PageGenerator::kNeedle));
    qobject_cast<FrmFind *>(find.dialog())->FindButton()->click();
    find.ShowFind();
    qobject_cast<FrmFind *>(find.dialog())->FindNextButton()->click();
    painted(document.Text1());
    row("  ... then Find, Find Again (MB)", peakRssMb());
    files.SaveDocumentAs();
    row("  ... then Save As (MB)", peakRssMb(), -1,
        savedAsPage(path, prompts.savePath) ? "" : "the saved file differs");
    document.SetSelectionStart(document.textLength());
    QTest::keyClick(document.Text1(), Qt::Key_X);
    painted(document.Text1());
    files.SaveDocument();
    row("  ... then a keystroke and Save (MB)", peakRssMb());
    find.ShowFind();
    qobject_cast<FrmFind *>(find.dialog())->Text1()->setText(QString::fromUtf16(PageGenerator::kWord));
    qobject_cast<FrmFind *>(find.dialog())->Text2()->setText(QStringLiteral("lawn"));
    qobject_cast<FrmFind *>(find.dialog())->FindButton()->click();
    find.ShowFind();
    qobject_cast<FrmFind *>(find.dialog())->ReplaceAllButton()->click();
    painted(document.Text1());
    row("  ... then Replace All, undo kept (MB)", peakRssMb());
    document.Text1()->undo();
    painted(document.Text1());
    row("  ... then its Undo (MB)", peakRssMb());
    find.closeDialog();
    return 0;
}

// ---------------------------------------------------------------- the recovery copy

// The recovery copy of an opened page as it is edited: typing at the end and
// in the middle, a replacement, Replace All and its Undo, each followed by the
// copy it takes. The longest UI-thread block from the edit until the copy is
// taken, and whether the copy on disk restores the text exactly (`verify`;
// else the peak memory so far, which reading the copy back would colour).
int runRecovery(const QString &path, bool verify)
{
    PageSession session(path, false);
    EditorDocument &document = session.document;
    QsciScintilla *editor = session.editor;
    FileCommands &files = session.files;
    FindReplace &find = session.find;
    files.OpenDocument();
    painted(editor);
    QTemporaryDir copies;
    RecoveryCopy recovery(
        document, [&files] { return files.recoveryPage(); }, RecoveryStore(copies.path()));
    editor->setFocus();
    auto copied = [&](const char *what) {
        // The copy's own timer takes it, its write on the writer's thread.
        const double block = longestBlock([] {}, [&] { return !recovery.isScheduled(); });
        recovery.waitUntilWritten();
        if (!verify) {
            row(what, block, -1, QByteArray::number(peakRssMb(), 'f', 0).append(" MB peak so far").constData());
            return;
        }
        const std::optional<RecoveryStore::Copy> copy = RecoveryStore::read(recovery.file());
        const bool same = copy && copy->text == document.utf8Text();
        row(what, block, -1, same ? "the copy restores the text" : "the copy does NOT restore the text");
    };
    document.SetSelectionStart(document.textLength());
    QTest::keyClicks(editor, QStringLiteral("typed"));
    copied("copy after typing at the end: longest UI block");
    document.SetSelectionStart(document.textLength() / 2);
    QTest::keyClicks(editor, QStringLiteral("<B>x</B>"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    copied("  ... in the middle");
    document.SetSelectionStart(document.textLength() / 3);
    document.SetSelectionLength(5000);
    document.ReplaceSelection(QStringLiteral("<P>caf\u00e9</P>"));
    copied("  ... after replacing 5000 characters");
    find.ShowFind();
    auto *dialog = qobject_cast<FrmFind *>(find.dialog());
    dialog->Text1()->setText(QString::fromUtf16(PageGenerator::kWord));
    dialog->Text2()->setText(QStringLiteral("lawn"));
    dialog->FindButton()->click();
    find.ShowFind();
    dialog->ReplaceAllButton()->click();
    painted(editor);
    copied("  ... after Replace All");
    editor->undo();
    painted(editor);
    copied("  ... after its Undo");
    find.closeDialog();
    recovery.finish();
    return 0;
}

// ---------------------------------------------------------------- the scale table

// The figures of the scale table on one page, lean enough for a page of a
// gigabyte: no copy of the text outside the program, no floors.
int runScale(const QString &path, int runs)
{
    PageSession session(path, true);
    EditorDocument &document = session.document;
    QsciScintilla *editor = session.editor;
    FileCommands &files = session.files;
    FindReplace &find = session.find;
    auto open = [&] {
        files.OpenDocument();
        painted(editor);
    };

    step("open (painted, idle)");
    row("open (painted, idle)", medianOf(runs, [&] {
            QElapsedTimer timer;
            timer.start();
            open();
            return msSince(timer);
        }));
    step("longest UI-thread block during open");
    const qsizetype length = document.textLength();
    row("longest UI-thread block during open", medianOf(runs, [&] {
            return longestBlock([&] { files.OpenDocument(); }, [&] { return document.textLength() == length; });
        }));
    step("first jump to the end (Ctrl+End, painted)");
    row("first jump to the end (Ctrl+End, painted)", medianOf(runs, [&] {
            open();
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
            painted(editor);
            return msSince(timer);
        }));
    step("keystroke at the end (applied, painted)");
    editor->setFocus();
    row("keystroke at the end (applied, painted)", medianOf(std::max(runs, 7), [&] {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(editor, Qt::Key_X);
            editor->repaint();
            const double ms = msSince(timer);
            settle();
            return ms;
        }));

    find.ShowFind();
    auto *dialog = qobject_cast<FrmFind *>(find.dialog());
    auto press = [&](QPushButton *button) {
        find.ShowFind();
        QElapsedTimer timer;
        timer.start();
        button->click();
        painted(editor);
        return msSince(timer);
    };
    step("Find Again, first press after an edit");
    dialog->Check1()->setChecked(true);
    dialog->Text1()->setText(QString::fromUtf16(PageGenerator::kNeedle));
    row("Find Again, first press after an edit", medianOf(runs, [&] {
            press(dialog->FindButton());
            document.SetSelectionStart(document.selectionStart() + document.selectionLength() + 2);
            document.ReplaceSelection(QStringLiteral("x"));
            const double ms = press(dialog->FindNextButton());
            editor->undo();
            painted(editor);
            return ms;
        }));
    step("Replace All (painted)");
    dialog->Text1()->setText(QString::fromUtf16(PageGenerator::kWord));
    dialog->Text2()->setText(QStringLiteral("lawn"));
    std::vector<double> undos;
    row("Replace All (painted)", medianOf(std::min(runs, 3), [&] {
            press(dialog->FindButton());
            const double ms = press(dialog->ReplaceAllButton());
            QElapsedTimer timer;
            timer.start();
            editor->undo();
            painted(editor);
            undos.push_back(msSince(timer));
            return ms;
        }));
    row("  its Undo (painted)", median(undos));
    step("longest UI-thread block during Replace All");
    row("  longest UI-thread block during Replace All", longestBlock([&] {
            press(dialog->FindButton());
            press(dialog->ReplaceAllButton());
        }));
    editor->undo();
    painted(editor);
    find.closeDialog();
    return 0;
}

// ---------------------------------------------------------------- start-up

int runEmptyWindow(int argc, char **argv)
{
    // The floor for start-up: the least a Qt program does to get a window on the screen. It stays
    // in its event loop until measureStartup stops it.
    QApplication app(argc, argv);
    QWidget window;
    window.resize(400, 300);
    window.show();
    return QApplication::exec();
}

// Starts a program with the current environment plus extraEnv and its output discarded. Returns
// the process id, or -1 if the start failed, which stop accepts. The caller has to stop the
// process, or it stays behind.
pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &extraEnv, int keepFd = -1)
{
    // The pointers lead into the strings of args, which outlive the call. The list has to end with
    // a null pointer, as does the environment below.
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // Compares the names up to and including the equals sign, so DISPLAY=:0 gives way to
        // DISPLAY=:99 while a longer name that begins with DISPLAY is kept. Without this the
        // program could see two values for one name.
        for (const std::string &extra : extraEnv)
            replaced = replaced || entry.substr(0, entry.find('=') + 1) == extra.substr(0, extra.find('=') + 1);
        if (!replaced)
            envStrings.push_back(entry);
    }
    envStrings.insert(envStrings.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char *> envp;
    // Taken after the last string has been added, because a growing vector moves its strings and
    // would leave these pointers dangling.
    for (std::string &entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int devNull = ::open("/dev/null", O_WRONLY);
    // Anything the started program prints goes to /dev/null, or it would end up in the middle of
    // the table.
    posix_spawn_file_actions_adddup2(&actions, devNull, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, devNull, STDERR_FILENO);
    (void)keepFd;
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first argument has to be a path to the program.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(devNull);
    return pid;
}

// Asks the process to end, gives it 200 looks 10 ms apart, about two seconds, and then kills it.
// Both ways reap it with waitpid, so no zombie is left.
void stop(pid_t pid)
{
    // This guard is vital: to kill, 0 means the whole process group and -1 every process that may
    // be signalled, and -1 is what a failed start leaves behind.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return;
        ::usleep(10'000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

// A private X server for the start-up runs; no window manager, so a map
// request is a map.
struct XServer
{
    pid_t pid = -1;
    std::string display;
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;

    // Lets Xvfb choose a free display and tell its number through a pipe, so the runs cannot clash
    // with a server already there. Returns false if there is no Xvfb, no number within ten
    // seconds, or no connection; the destructor cleans up in each case.
    bool start()
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return false;
        pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            // The write end stays open across exec, so its number can be handed to Xvfb as an
            // argument.
            const std::string fd = std::to_string(fds[1]);
            const int devNull = ::open("/dev/null", O_WRONLY);
            ::dup2(devNull, STDOUT_FILENO);
            ::dup2(devNull, STDERR_FILENO);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
                     static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        // Zeroed, and read one byte short, so the text always ends with a zero for atoi. The
        // parent has closed its own write end by now; if Xvfb cannot start, the pipe therefore
        // closes, the read gives 0, and the failure shows at once instead of after ten seconds.
        char buffer[32] = {};
        pollfd p = {fds[0], POLLIN, 0};
        ssize_t got = 0;
        if (::poll(&p, 1, 10'000) > 0)
            got = ::read(fds[0], buffer, sizeof buffer - 1);
        ::close(fds[0]);
        if (got <= 0)
            return false;
        // The number arrives as text with a line end, which atoi ignores: 99 becomes the display
        // :99.
        display = ":" + std::to_string(std::atoi(buffer));
        connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection))
            return false;
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // Asks for events about the direct children of the root window, and so for each top-level
        // window that is mapped.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        return true;
    }

    void drain()
    {
        // Events belong to the caller and are freed here. Dropping what is queued before a start
        // keeps a late event of the previous program from being taken for the new one.
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
            std::free(event);
    }

    // Milliseconds from `since` to the next top-level map, or -1 after timeoutMs.
    double waitForMap(std::chrono::steady_clock::time_point since, int timeoutMs)
    {
        // Counted from since and not from the call, so time already spent starting the process
        // uses up part of the limit.
        const auto deadline = since + std::chrono::milliseconds(timeoutMs);
        pollfd p = {xcb_get_file_descriptor(connection), POLLIN, 0};
        for (;;) {
            // The queue is emptied before poll, because xcb may already have read an event from
            // the socket; poll would not report that one and the wait would run on.
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
                // The top bit of the type marks an event sent by another client, so it is masked
                // off. The comparison with root leaves out maps reported for another window.
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                    reinterpret_cast<xcb_map_notify_event_t *>(event)->event == root;
                std::free(event);
                if (mapped)
                    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // A poll that times out comes round once more, finds no time left and ends here with
            // -1.
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) < 0)
                return -1;
        }
    }

    ~XServer()
    {
        // The connection is closed while the server still runs, and it has to be closed even if it
        // came up with an error. stop ignores a pid of -1 from a start that got no further.
        if (connection)
            xcb_disconnect(connection);
        stop(pid);
    }
};

// Looks for a library by name among the files mapped into the process. A process that has already
// ended has no such list and counts as not having it.
bool mapsContain(pid_t pid, const char *name)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains(name);
}

// A value of -1 means not measured, which printRow shows as blank columns. runs counts the rounds
// in which the libraries were looked at, so it is the total that webEngineBeforePreview belongs
// to.
struct Startup
{
    double program = -1;
    double emptyWindow = -1;
    double programWithoutGl = -1;    // for comparison: without Qt's GLX integration
    int webEngineBeforePreview = -1; // runs in which it was mapped before any preview
    int runs = 0;
};

Startup measureStartup(const QString &program, const QString &self, int runs)
{
    Startup result;
    XServer x;
    if (!x.start()) {
        // A missing X server is no failure of the bench: the result keeps its -1 values and the
        // rest of the table stands.
        std::fprintf(stderr, "bench_pages: no private X server (Xvfb), start-up not measured\n");
        return result;
    }
    QTemporaryDir home;
    // The configuration and runtime folders lie in a temporary folder, so the program starts
    // without the user's settings and leaves them untouched. The folder is shared by all rounds,
    // so later starts find what earlier ones wrote.
    const std::vector<std::string> env = {"DISPLAY=" + x.display, "QT_QPA_PLATFORM=xcb",
                                          "XDG_CONFIG_HOME=" + home.filePath(QStringLiteral("config")).toStdString(),
                                          "XDG_RUNTIME_DIR=" + home.path().toStdString()};
    std::vector<std::string> envWithoutGl = env;
    envWithoutGl.push_back("QT_XCB_GL_INTEGRATION=none");
    std::vector<double> programTimes;
    std::vector<double> emptyTimes;
    std::vector<double> withoutGlTimes;
    // From here on 0 means looked and not found, while -1 would tell runAll to leave the line out.
    result.webEngineBeforePreview = 0;
    // One warm-up each, so all read their libraries from the page cache.
    for (int i = 0; i <= runs; ++i) {
        {
            x.drain();
            // Taken just before the process is started, so loading the program and its libraries
            // is part of the time.
            const auto start = std::chrono::steady_clock::now();
            const pid_t pid = spawn({program.toStdString()}, envWithoutGl);
            const double mapped = x.waitForMap(start, 10'000);
            stop(pid);
            if (i > 0 && mapped >= 0)
                withoutGlTimes.push_back(mapped);
        }
        // The program and the empty window take turns within each round, so a change in the
        // machine's load falls on both alike.
        for (const bool real : {true, false}) {
            x.drain();
            const auto start = std::chrono::steady_clock::now();
            const pid_t pid =
                real ? spawn({program.toStdString()}, env) : spawn({self.toStdString(), "--empty-window"}, env);
            const double mapped = x.waitForMap(start, 10'000);
            if (real && i > 0) {
                // The splash gives way to the main window; with that open, and no
                // preview asked for, the browser engine must not be in the process.
                x.waitForMap(std::chrono::steady_clock::now(), 3'000);
                ::usleep(200'000);
                if (mapsContain(pid, "libQt6WebEngine"))
                    ++result.webEngineBeforePreview;
                ++result.runs;
            }
            stop(pid);
            // Round 0 is the warm-up and is dropped, as are starts that showed no window in time.
            // The times are therefore medians of at most runs values.
            if (i > 0 && mapped >= 0)
                (real ? programTimes : emptyTimes).push_back(mapped);
        }
    }
    result.program = median(programTimes);
    result.emptyWindow = median(emptyTimes);
    result.programWithoutGl = median(withoutGlTimes);
    return result;
}

// ---------------------------------------------------------------- the parent

struct Row
{
    QString what;
    double real = -1;
    double floor = -1;
    QString note;
};

// Runs a child and collects its rows. With capMs, a child still running then
// is stopped, and the step it was in shows as taking longer than the cap.
QList<Row> runChild(const QString &self, const QStringList &args, const QString &runtimeDir, int capMs = -1)
{
    QProcess child;
    // Errors go straight to the terminal, while stdout is kept back for the rows.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    child.setProcessEnvironment(env);
    child.start(self, args);
    // A capMs of -1 waits without limit. The rows are read after the child has ended, so they
    // appear together and not as they are measured.
    const bool stopped = !child.waitForFinished(capMs);
    if (stopped) {
        child.kill();
        // Reaps the killed child; the lines it had flushed by then can still be read below.
        child.waitForFinished(-1);
    }
    QList<Row> rows;
    QString inStep;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        // Lines that are neither a STEP with two fields nor a ROW with at least five are passed
        // over, so stray output does no harm.
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2 && fields[0] == "STEP")
            inStep = QString::fromUtf8(fields[1]);
        if (fields.size() < 5 || fields[0] != "ROW")
            continue;
        rows.append(
            {QString::fromUtf8(fields[1]), fields[2].toDouble(), fields[3].toDouble(), QString::fromUtf8(fields[4])});
        // A row closes the step before it. What remains in inStep at the end is thus the step that
        // was begun and did not report, and an empty one means the child was between steps.
        inStep.clear();
    }
    if (stopped)
        rows.append({inStep.isEmpty() ? QStringLiteral("(the rest)") : inStep, -1, -1,
                     QStringLiteral("> %1 s, stopped there").arg(capMs / 1000)});
    else if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        rows.append({QStringLiteral("(child %1 failed)").arg(args.join(u' ')), -1, -1, {}});
    return rows;
}

void printRow(const Row &r)
{
    const QByteArray what = r.what.toUtf8();
    // Three forms: a negative figure prints the note alone, a positive floor adds the ratio, so 30
    // over 20 shows 1.50x, and otherwise the figure stands by itself. Testing the floor for more
    // than 0 also avoids a division by zero.
    if (r.real < 0)
        std::printf("  %-46s %10s %10s %8s  %s\n", what.constData(), "", "", "", r.note.toUtf8().constData());
    else if (r.floor > 0)
        std::printf("  %-46s %10.1f %10.1f %7.2fx  %s\n", what.constData(), r.real, r.floor, r.real / r.floor,
                    r.note.toUtf8().constData());
    else
        std::printf("  %-46s %10.1f %10s %8s  %s\n", what.constData(), r.real, "", "", r.note.toUtf8().constData());
}

// The scale table: the figures of every page size side by side, each with
// its cost per MB of page, so a cost that grows faster than the page shows
// as a per-MB figure that grows.
struct ScaleTable
{
    QStringList order;
    std::map<QString, std::map<int, double>> values;

    void add(const Row &r, int mb)
    {
        static const QStringList kept = {
            QStringLiteral("open (painted, idle)"),
            QStringLiteral("longest UI-thread block during open"),
            QStringLiteral("first jump to the end (Ctrl+End, painted)"),
            QStringLiteral("keystroke at the end (applied, painted)"),
            QStringLiteral("Find Again, first press after an edit"),
            QStringLiteral("Replace All (painted)"),
            QStringLiteral("  its Undo (painted)"),
            QStringLiteral("peak memory after open (MB)"),
            QStringLiteral("  memory at rest after open (VmRSS, MB)"),
            QStringLiteral("  ... then Replace All, undo kept (MB)"),
            QStringLiteral("  ... then its Undo (MB)"),
        };
        if (r.real < 0 || !kept.contains(r.what))
            return;
        if (!order.contains(r.what))
            order.append(r.what);
        values[r.what][mb] = r.real;
    }

    void print(const QList<int> &sizes) const
    {
        std::printf("\nScale: each figure (ms, or MB of memory) and [per MB of page]\n  %-44s", "");
        for (const int mb : sizes)
            std::printf(" %19s", QByteArray::number(mb).append(" MB").constData());
        std::printf("\n");
        for (const QString &what : order) {
            std::printf("  %-44s", what.trimmed().toUtf8().constData());
            for (const int mb : sizes) {
                const auto found = values.at(what).find(mb);
                if (found == values.at(what).end()) {
                    std::printf(" %19s", "-");
                    continue;
                }
                const QByteArray cell = QByteArray::number(found->second, 'f', found->second < 100 ? 1 : 0) + " [" +
                                        QByteArray::number(found->second / mb, 'f', 3) + "]";
                std::printf(" %19s", cell.constData());
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }
};

int runAll(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QStringList args = QCoreApplication::arguments();
    QList<int> sizes = {1, 20, 100};
    const qsizetype sizesAt = args.indexOf(QStringLiteral("--sizes"));
    if (sizesAt >= 0 && sizesAt + 1 < args.size()) {
        sizes.clear();
        for (const QString &size : args[sizesAt + 1].split(u','))
            sizes.append(size.toInt());
    }
    const bool startup = !args.contains(QStringLiteral("--no-startup"));
    const bool onlyStartup = args.contains(QStringLiteral("--only-startup"));
    const qsizetype readerAt = args.indexOf(QStringLiteral("--screen-reader"));
    const bool longLinesAsked = args.contains(QStringLiteral("--long-lines"));
    if (onlyStartup || ((readerAt >= 0 || longLinesAsked) && sizesAt < 0))
        sizes.clear();
    QStringList longLines;
    const qsizetype longAt = args.indexOf(QStringLiteral("--long-lines"));
    if (longAt >= 0 && longAt + 1 < args.size())
        longLines = args[longAt + 1].split(u',', Qt::SkipEmptyParts);
    else if (sizesAt < 0 && readerAt < 0 && !onlyStartup)
        longLines = {QStringLiteral("0.5"), QStringLiteral("5"), QStringLiteral("50")};

    // Big pages are written to /tmp (the disk), not to a runtime folder in memory.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench_pages-XXXXXX"));
    ScaleTable scale;
    std::printf("Quillmere on large pages: milliseconds (medians), the program next to its floor\n");
    std::printf("  %-46s %10s %10s %8s\n", "", "Quillmere", "floor", "ratio");
    for (const int mb : sizes) {
        const QString path = dir.filePath(QStringLiteral("page-%1.html").arg(mb));
        // Written by a child, so this process stays small for the ones it starts.
        if (QProcess::execute(self, {QStringLiteral("--write-page"), QString::number(mb), path}) != 0)
            return 1;
        const int runs = mb >= 500 ? 1 : mb >= 100 ? 3 : mb >= 20 ? 5 : 9;
        std::printf("\n%d MB page (%lld bytes, CR LF lines, some non-ASCII), %d run%s each\n", mb,
                    qlonglong(QFileInfo(path).size()), runs, runs == 1 ? "" : "s");
        std::fflush(stdout);
        // The whole table with its floors up to 100 MB; past that only the
        // scale table's figures, as the floors hold the page as a QString.
        if (mb < 500) {
            for (const Row &r : runChild(self, {QStringLiteral("--times"), path, QString::number(runs)}, dir.path()))
                printRow(r);
        }
        for (const QStringList &child : {QStringList{QStringLiteral("--scale"), path, QString::number(runs)},
                                         QStringList{QStringLiteral("--memory"), path}}) {
            for (const Row &r : runChild(self, child, dir.path())) {
                if (mb >= 500 || child.first() == QLatin1String("--memory"))
                    printRow(r);
                scale.add(r, mb);
            }
        }
        std::fflush(stdout);
        QFile::remove(path);
    }
    if (!sizes.isEmpty())
        scale.print(sizes);
    for (const QString &mb : longLines) {
        const QString path = dir.filePath(QStringLiteral("line-%1.html").arg(mb));
        if (QProcess::execute(self, {QStringLiteral("--write-long-line"), mb, path}) != 0)
            return 1;
        // As the editor holds it, broken into display lines; then held whole,
        // as before, where the component lays out the whole line for every
        // keystroke: one run and a cap keep that within minutes. Floors only
        // where they are quick.
        const double size = mb.toDouble();
        const bool floors = size < 1;
        for (const bool unbroken : {false, true}) {
            // Held whole, a line past 50 MB is never open within the cap
            // anyway, and its layout alone could take more memory than the machine has.
            if (unbroken && size >= 100)
                break;
            const int runs = unbroken ? (size < 1 ? 3 : 1) : size < 10 ? 5 : size < 100 ? 3 : 1;
            const int capMs = size < 1 ? 120'000 : size < 10 ? 300'000 : 60'000;
            std::printf("\n%s MB on one line (%lld bytes of minified mark-up, no line break)%s, %d run%s each, "
                        "stopped after %d s\n",
                        mb.toUtf8().constData(), qlonglong(QFileInfo(path).size()),
                        unbroken ? ", held without display breaks (before)" : "", runs, runs == 1 ? "" : "s",
                        capMs / 1000);
            std::fflush(stdout);
            const QStringList childArgs = {QStringLiteral("--long-line"), path, QString::number(runs),
                                           floors ? QStringLiteral("floors") : QStringLiteral("-"),
                                           unbroken ? QStringLiteral("unbroken") : QStringLiteral("-")};
            for (const Row &r : runChild(self, childArgs, dir.path(), capMs))
                printRow(r);
            if (!unbroken) {
                // The figures of the scale table, the memory of a session and the
                // recovery copy on the same line, to set beside a page of many lines.
                for (const QStringList &child :
                     {QStringList{QStringLiteral("--scale"), path, QString::number(runs)},
                      QStringList{QStringLiteral("--memory"), path},
                      QStringList{QStringLiteral("--recovery"), path, QStringLiteral("memory")}}) {
                    for (const Row &r : runChild(self, child, dir.path(), 300'000))
                        printRow(r);
                }
            }
            std::fflush(stdout);
        }
        QFile::remove(path);
    }
    QStringList screenReader;
    if (readerAt >= 0 && readerAt + 1 < args.size())
        screenReader = args[readerAt + 1].split(u',', Qt::SkipEmptyParts);
    else if (longAt < 0 && sizesAt < 0 && !onlyStartup)
        screenReader = {QStringLiteral("0.5"), QStringLiteral("5")};
    for (const QString &mb : screenReader) {
        const bool empty = mb.toDouble() <= 0;
        const QString path = empty ? QStringLiteral("-") : dir.filePath(QStringLiteral("reader-%1.html").arg(mb));
        if (!empty && QProcess::execute(self, {QStringLiteral("--write-long-line"), mb, path}) != 0)
            return 1;
        constexpr int kKeys = 300;
        std::printf("\nTyping %d characters after a 13,000-character paste into %s, accessibility on, stopped "
                    "after 120 s\n",
                    kKeys, empty ? "an empty page" : QByteArray(mb.toUtf8() + " MB on one line").constData());
        std::fflush(stdout);
        for (const Row &r :
             runChild(self, {QStringLiteral("--typing-read-back"), path, QString::number(kKeys)}, dir.path(), 120'000))
            printRow(r);
        std::fflush(stdout);
        if (!empty)
            QFile::remove(path);
    }
    if (!onlyStartup) {
        std::printf("\nNo page\n");
        for (const Row &r : runChild(self, {QStringLiteral("--memory"), QStringLiteral("-")}, dir.path()))
            printRow(r);
    }

    if (startup) {
        const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quillmere"));
        const Startup s = measureStartup(program, self, 9);
        std::printf("\nStart-up, process start to first window mapped, warm, private Xvfb, 9 runs\n");
        printRow({QStringLiteral("quillmere splash | empty Qt window"), s.program, s.emptyWindow, {}});
        printRow({QStringLiteral("  with QT_XCB_GL_INTEGRATION=none"), s.programWithoutGl, s.emptyWindow, {}});
        if (s.webEngineBeforePreview >= 0)
            std::printf("  Qt WebEngine mapped before the first preview: %s (in %d of %d runs, main window open)\n",
                        s.webEngineBeforePreview == 0 ? "no" : "YES", s.webEngineBeforePreview, s.runs);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();
    // --write-page MB PATH, --write-long-line MB PATH: the pages alone, for profiling and outside_bench.
    if (args.value(0) == QLatin1String("--write-page") || args.value(0) == QLatin1String("--write-long-line")) {
        const auto bytes = qsizetype(args.value(1).toDouble() * 1'000'000);
        QFile file(args.value(2));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        if (args.value(0) == QLatin1String("--write-page"))
            return PageGenerator::writePage(bytes, file) ? 0 : 1;
        return file.write(PageGenerator::longLine(bytes).toUtf8()) > 0 ? 0 : 1;
    }
    if (args.value(0) == QLatin1String("--empty-window"))
        return runEmptyWindow(argc, argv);
    if (args.value(0) == QLatin1String("--times") || args.value(0) == QLatin1String("--memory") ||
        args.value(0) == QLatin1String("--scale") || args.value(0) == QLatin1String("--long-line") ||
        args.value(0) == QLatin1String("--typing-read-back") || args.value(0) == QLatin1String("--recovery")) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (args.value(0) == QLatin1String("--typing-read-back"))
            qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        qInstallMessageHandler(quietMessages);
        QApplication app(argc, argv);
        QStandardPaths::setTestModeEnabled(true);
        if (args.value(0) == QLatin1String("--times"))
            return runTimes(args.value(1), std::max(1, args.value(2).toInt()));
        if (args.value(0) == QLatin1String("--scale"))
            return runScale(args.value(1), std::max(1, args.value(2).toInt()));
        if (args.value(0) == QLatin1String("--typing-read-back"))
            return runScreenReaderTyping(args.value(1), std::max(1, args.value(2).toInt()));
        if (args.value(0) == QLatin1String("--long-line"))
            return runLongLine(args.value(1), std::max(1, args.value(2).toInt()), args.value(3) == "floors",
                               args.value(4) == "unbroken");
        if (args.value(0) == QLatin1String("--recovery"))
            return runRecovery(args.value(1), args.value(2) != QLatin1String("memory"));
        return runMemory(args.value(1));
    }
    return runAll(argc, argv);
}
