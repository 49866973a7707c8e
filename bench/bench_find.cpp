// How long the "Search & Replace" buttons take on large pages: Replace All of
// 100 000 occurrences in a 10 MB page, and Find Again across a 10 MB and a 20 MB page.
#include "core/search/search.h"
#include "document/editordocument.h"
#include "document/findreplace.h"
#include "document/userprompts.h"
#include "shell/frmfind.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

class CountingPrompts : public UserPrompts
{
public:
    Answer message(const QString &text, const QString &, Buttons) override
    {
        // Kept so that main can tell whether Replace All ended with its "done" message.
        last = text;
        ++count;
        return Answer::Ok;
    }
    std::optional<QString> chooseOpenFile(const FileDialogSettings &) override { return std::nullopt; }
    std::optional<QString> chooseSaveFile(const FileDialogSettings &) override { return std::nullopt; }
    QString last;
    int count = 0;
};

// Lines of about 100 characters; `word` once in every line when given, and
// "needle" only in the first and the last line.
QString page(qsizetype bytes, const QString &word)
{
    QString text;
    // Enough for the whole page without growing: a line is 80 characters, or 87 with "target ",
    // and the loop stops adding once fewer than 100 are left before the closing line of 15.
    text.reserve(bytes + 200);
    const QString filler =
        QStringLiteral("<P>Lorem ipsum dolor sit amet, consectetur adipiscing elit %1, sed do </P>\r\n");
    text += QStringLiteral("<P>needle</P>\r\n");
    for (int line = 0; text.size() < bytes - 100; ++line) {
        text += filler.arg(line, 6, 10, QLatin1Char('0'));
        // The last 6 characters are the closing tag and CR LF, so the word lands just inside the
        // paragraph.
        if (!word.isEmpty())
            text.insert(text.size() - 6, word);
    }
    text += QStringLiteral("<P>needle</P>\r\n");
    return text;
}

// How long a piece of work takes, and the editor's repaint after it.
struct Timing
{
    double work = 0;
    double repaint = 0;
    double total() const { return work + repaint; }
};

// One clock runs through both parts: readings of 12 ms after the work and 20 ms after the events
// give 12 ms of work and 8 ms of repaint.
Timing measure(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    const qint64 worked = timer.nsecsElapsed();
    QCoreApplication::processEvents(); // let the editor restyle and repaint what changed
    return {double(worked) / 1e6, double(timer.nsecsElapsed() - worked) / 1e6};
}

Timing best(int runs, const std::function<Timing()> &run)
{
    // A start value that the first real run beats. Runs are compared by their total, and the
    // winner is kept whole, so work and repaint always come from the same run.
    Timing fastest{1e300, 0};
    for (int i = 0; i < runs; ++i) {
        const Timing timing = run();
        if (timing.total() < fastest.total())
            fastest = timing;
    }
    return fastest;
}

QString format(const Timing &timing)
{
    return QStringLiteral("%1 ms (press %2 ms + editor repaint %3 ms)")
        .arg(timing.total(), 7, 'f', 1)
        .arg(timing.work, 0, 'f', 1)
        .arg(timing.repaint, 0, 'f', 1);
}

void quietRaise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The offscreen platform cannot raise windows and says so on every show.
    if (message.contains(QLatin1String("does not support raise()")))
        return;
    qt_message_output(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    // Set only when the caller has not chosen a platform, and before QApplication reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed ahead of QApplication, so messages from its start-up pass through the filter too.
    qInstallMessageHandler(quietRaise);
    QApplication app(argc, argv);

    QWidget main;
    auto *document = new EditorDocument(&main);
    document->Text1()->setGeometry(0, 0, 1000, 700);
    main.resize(1000, 700);
    main.show();
    CountingPrompts prompts;
    FindReplace find(*document, FrmFind::creator(prompts), [&main] { main.activateWindow(); });
    find.ShowFind();
    auto *dialog = qobject_cast<FrmFind *>(find.dialog());

    // Showing the dialog stays outside the measurement: only the click and the events after it are
    // timed.
    auto press = [&](QPushButton *button) {
        find.ShowFind();
        return measure([button] { button->click(); });
    };

    // Replace All: 100 000 occurrences in 10 MB.
    {
        const QString text = page(10'000'000, QStringLiteral("target "));
        const qsizetype occurrences = text.count(QStringLiteral("target"));
        // The expected result for both case settings, since the page contains the word in lower
        // case only.
        const QString changed = QString(text).replace(QStringLiteral("target"), QStringLiteral("goal"));
        std::printf("Replace All page: %.1f MB of text, %lld occurrences\n", double(text.size()) / 1e6,
                    static_cast<long long>(occurrences));

        // These edits are computed but never applied, which leaves a figure without the editor to
        // set beside the full button press below.
        for (const bool caseSensitive : {true, false}) {
            QElapsedTimer timer;
            timer.start();
            const Search::TextEdit edit = Search::replaceAllEdit(
                text, 0, 6, 1, u"target", u"goal", caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
            std::printf("  one-pass computation alone, case %-3s: %7.1f ms\n", caseSensitive ? "on" : "off",
                        double(timer.nsecsElapsed()) / 1e6);
        }

        for (const bool caseSensitive : {true, false}) {
            // Loads the original page again for each case setting, then lets the editor finish
            // with it, so that work is not charged to the next press.
            document->startDocumentText(text);
            QCoreApplication::processEvents();
            dialog->Check1()->setChecked(caseSensitive);
            dialog->Text1()->setText(QStringLiteral("target"));
            dialog->Text2()->setText(QStringLiteral("goal"));
            // Find is pressed first and its time dropped; only Replace All is reported.
            press(dialog->FindButton());
            const Timing all = press(dialog->ReplaceAllButton());
            // Both the text and the closing message must be right. The comparison comes after the
            // timing, so reading out 10 MB does not add to it.
            const bool right = document->GetDocumentText() == changed && prompts.last == Search::Texts::doneReplacing();
            std::printf("  Replace All, case %-3s: %s%s\n", caseSensitive ? "on" : "off", qPrintable(format(all)),
                        right ? "" : "  (WRONG RESULT)");
            // A single undo call has to bring back the whole original text, so this also checks
            // that Replace All is one undo step.
            const Timing undo = measure([&] { document->Text1()->undo(); });
            std::printf("  its Undo:              %s%s\n", qPrintable(format(undo)),
                        document->GetDocumentText() == text ? "" : "  (WRONG RESULT)");
        }
    }

    // Find Again: from the first line to the last across the whole page.
    for (const qsizetype size : {qsizetype(10'000'000), qsizetype(20'000'000)}) {
        // With no word to insert, "needle" stands only in the first and last lines, and a search
        // from one to the other crosses the whole page.
        const QString text = page(size, {});
        document->startDocumentText(text);
        QCoreApplication::processEvents();
        std::printf("Find Again page: %.1f MB of text\n", double(text.size()) / 1e6);
        for (const bool caseSensitive : {true, false}) {
            dialog->Check1()->setChecked(caseSensitive);
            dialog->Text1()->setText(QStringLiteral("needle"));
            // Find goes before every Find Again to set the starting point anew; without it the
            // second run would start from the last needle.
            const Timing warm = best(5, [&] {
                press(dialog->FindButton());
                return press(dialog->FindNextButton());
            });
            // The last needle starts 12 characters before the end: 6 for the word, 4 for the
            // closing tag and 2 for CR LF. The selection checked is the one left by the fifth run.
            const bool right = document->selectionStart() == text.size() - 12;
            // After an edit the text has to be read out of the editor once more.
            const Timing cold = best(5, [&] {
                press(dialog->FindButton());
                document->SetSelectionStart(100); // past the first needle
                document->ReplaceSelection(QStringLiteral(" "));
                const Timing timing = press(dialog->FindNextButton());
                // Takes the inserted space out again, after the timing is stored, so each run
                // starts from the same text.
                document->Text1()->undo();
                return timing;
            });
            std::printf("  Find Again, case %-3s:                %s%s\n", caseSensitive ? "on" : "off",
                        qPrintable(format(warm)), right ? "" : "  (WRONG MATCH)");
            std::printf("  Find Again, case %-3s, after an edit: %s\n", caseSensitive ? "on" : "off",
                        qPrintable(format(cold)));
        }
    }
    // A wrong result shows only in the printed lines; the exit code stays 0.
    return 0;
}
