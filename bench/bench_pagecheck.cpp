// The page check: what HTML Tidy costs as pages grow (the numbers behind
// PageCheck::kMaxBytes), and what the check does to typing on a 1 MB page and
// how soon its problems are shown after the last keystroke, with the check
// in its helper program.
//
//   bench_pagecheck            everything
//   bench_pagecheck --sizes    only the time and memory by page size
//   bench_pagecheck --links    only the lookup of a page's local addresses
//
// Times are medians in milliseconds; memory is the growth of the process's
// peak resident set during one check. It measures; it never fails.
#include "pagegenerator.h"

#include "core/check/linkcheck.h"
#include "core/check/pagecheck.h"
#include "document/editordocument.h"
#include "document/pagechecker.h"
#include "document/pagecheckprocess.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using B = QsciScintillaBase;

double msSince(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

double medianOf(int runs, const std::function<double()> &run)
{
    std::vector<double> values;
    for (int i = 0; i < runs; ++i)
        values.push_back(run());
    std::sort(values.begin(), values.end());
    return values.empty()      ? 0
           : values.size() % 2 ? values[values.size() / 2]
                               : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
}

void settle()
{
    for (int i = 0; i < 200; ++i) {
        QCoreApplication::sendPostedEvents();
        if (!QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents))
            break;
    }
}

double statusMb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// The bench page with a mistake (an attribute HTML does not have) on every `every`-th line.
QByteArray pageWithMistakes(qsizetype bytes, int every)
{
    const QList<QByteArray> lines = PageGenerator::page(bytes).toUtf8().split('\n');
    QByteArray page;
    page.reserve(bytes + bytes / 8);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 6 && i % every == 0 && lines[i].startsWith("<P>"))
            page += "<P FOO=\"1\">" + lines[i].mid(3);
        else
            page += lines[i];
        if (i + 1 < lines.size())
            page += '\n';
    }
    return page;
}

// One check on a thread with the stack the program gives it, as in the program.
PageCheck::Result checkOnWorker(const QByteArray &page)
{
    PageCheck::Result result;
    QThread *thread = QThread::create([&] { result = PageCheck::check(page); });
    thread->setStackSize(uint(PageCheck::kStackBytes));
    thread->start();
    thread->wait();
    delete thread;
    return result;
}

// The pages measured by size: name, and how to make it.
struct SizedPage
{
    const char *what;
    std::function<QByteArray()> make;
};

QByteArray nested(int depth)
{
    return QByteArray("<HTML><BODY>") + QByteArray("<DIV>x ").repeated(depth) +
           PageGenerator::page(1'000'000).toUtf8().mid(60);
}

const std::vector<SizedPage> &sizedPages()
{
    static const std::vector<SizedPage> pages{
        {"0.25 MB, clean", [] { return PageGenerator::page(250'000).toUtf8(); }},
        {"0.5 MB, clean", [] { return PageGenerator::page(500'000).toUtf8(); }},
        {"1 MB, clean", [] { return PageGenerator::page(1'000'000).toUtf8(); }},
        {"1.5 MB, clean", [] { return PageGenerator::page(1'500'000).toUtf8(); }},
        {"2 MB, clean", [] { return PageGenerator::page(2'000'000).toUtf8(); }},
        {"4 MB, clean", [] { return PageGenerator::page(4'000'000).toUtf8(); }},
        {"1 MB, a mistake every 10th line", [] { return pageWithMistakes(1'000'000, 10); }},
        {"1 MB, a mistake on every line", [] { return pageWithMistakes(1'000'000, 1); }},
        {"1 MB, 200 nested DIVs", [] { return nested(200); }},
        {"1 MB, 1000 nested DIVs", [] { return nested(1000); }},
        {"1 MB, 4000 nested DIVs", [] { return nested(4000); }},
    };
    return pages;
}

// In a process of its own, so the peak belongs to this page's check alone.
int measureOne(int index)
{
    const SizedPage &sized = sizedPages().at(size_t(index));
    const QByteArray page = sized.make();
    const double before = statusMb("VmHWM:");
    const PageCheck::Result result = checkOnWorker(page);
    const double peak = statusMb("VmHWM:") - before;
    const double ms = medianOf(5, [&] {
        QElapsedTimer timer;
        timer.start();
        PageCheck::check(page);
        return msSince(timer);
    });
    const char *status = result.status == PageCheck::Status::TooLarge  ? "  (over the size limit: not checked)"
                         : result.status == PageCheck::Status::TooDeep ? "  (nested too deeply: not checked)"
                                                                       : "";
    std::printf("  %-34s %10lld %10.1f %10.1f %9lld%s\n", sized.what, qlonglong(page.size()), ms, peak,
                qlonglong(result.problems.size()), status);
    return 0;
}

void sizes()
{
    std::printf("HTML Tidy by page size (PageCheck::check; limits %lld bytes, %d levels)\n",
                qlonglong(PageCheck::kMaxBytes), PageCheck::kMaxDepth);
    std::printf("  %-34s %10s %10s %10s %9s\n", "page", "bytes", "check ms", "peak +MB", "problems");
    std::fflush(stdout);
    for (size_t i = 0; i < sizedPages().size(); ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), QString::number(i)});
        child.waitForFinished(-1);
    }
}

// Typing on a 1 MB page with the check off and on (two editors side by
// side, one keystroke in each in turn, so the machine's load falls on both
// alike), and how long after the last keystroke the problems are shown.
void typing(const char *what, const QByteArray &page)
{
    struct Editor
    {
        QWidget window;
        EditorDocument *document = new EditorDocument(&window);
        explicit Editor(const QByteArray &page)
        {
            window.resize(1000, 700);
            document->Text1()->setGeometry(0, 0, 1000, 700);
            window.show();
            document->startDocumentUtf8(page);
            document->SetSelectionStart(document->textLength() - 20);
        }
        double keystroke()
        {
            document->Text1()->setFocus();
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(document->Text1(), Qt::Key_X);
            document->Text1()->repaint();
            const double ms = msSince(timer);
            settle();
            return ms;
        }
    };
    Editor off(page);
    Editor on(page);
    PageChecker checker(*on.document);
    bool shown = false;
    QObject::connect(&checker, &PageChecker::checked, [&shown] { shown = true; });
    auto waitShown = [&shown] {
        shown = false;
        while (!shown)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    waitShown();
    settle();

    std::vector<double> offTimes, onTimes;
    for (int i = 0; i < 31; ++i) {
        offTimes.push_back(off.keystroke());
        onTimes.push_back(on.keystroke());
    }
    auto median = [](std::vector<double> values) {
        return medianOf(int(values.size()), [&values, i = size_t(0)]() mutable { return values[i++]; });
    };
    // Each keystroke right after a check has started, so Tidy runs beside it.
    const double during = medianOf(15, [&] {
        checker.checkNow();
        const double ms = on.keystroke();
        waitShown();
        return ms;
    });
    const qsizetype problems = checker.problems().size();
    const double after = medianOf(9, [&] {
        QTest::keyClick(on.document->Text1(), Qt::Key_X);
        QElapsedTimer timer;
        timer.start();
        waitShown();
        return msSince(timer);
    });
    const QByteArray snapshot = on.document->utf8Copy();
    const double alone = medianOf(5, [&] {
        QElapsedTimer timer;
        timer.start();
        PageCheck::check(snapshot);
        return msSince(timer);
    });
    // The same in the helper program, the pipe both ways included.
    PageCheckProcess::Outcome outcome;
    bool done = false;
    PageCheckProcess process([&](const PageCheckProcess::Outcome &o) {
        outcome = o;
        done = true;
    });
    const double helper = medianOf(5, [&] {
        QElapsedTimer timer;
        timer.start();
        done = false;
        process.start(snapshot);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return msSince(timer);
    });
    std::printf("\n%s (%lld bytes, %lld problems)\n", what, qlonglong(page.size()), qlonglong(problems));
    std::printf("  %-52s %8.2f\n", "keystroke at the end, check off (ms)", median(offTimes));
    std::printf("  %-52s %8.2f\n", "keystroke at the end, check on (ms)", median(onTimes));
    std::printf("  %-52s %8.2f\n", "keystroke while a check runs (ms)", during);
    std::printf("  %-52s %8.1f\n", "problems shown after the last keystroke (ms)", after);
    std::printf("  %-52s %8d\n", "  of which the pause before the check (ms)", checker.delayMs());
    std::printf("  %-52s %8.1f\n", "  and the check itself (PageCheck::check, ms)", alone);
    std::printf("  %-52s %8.1f%s\n", "  the same in the helper, pipe included (ms)", helper,
                outcome.failure == PageCheckProcess::Failure::None ? "" : "  (the helper failed)");
    std::fflush(stdout);
}

// A page of about 1 MB with 5000 local addresses into a site of 2000 files
// in 40 folders (one in ten missing, one in twenty in another case), looked
// up beside Tidy's check of the same page.
void links()
{
    QTemporaryDir site;
    QString body;
    for (int folder = 0; folder < 40; ++folder) {
        const QString name = QStringLiteral("folder%1").arg(folder);
        QDir(site.path()).mkdir(name);
        for (int file = 0; file < 50; ++file) {
            QFile picture(site.filePath(QStringLiteral("%1/picture %2.png").arg(name).arg(file)));
            picture.open(QIODevice::WriteOnly);
        }
    }
    for (int i = 0; i < 5000; ++i) {
        const int folder = i % 40;
        const int file = (i / 40) % 50;
        QString address = QStringLiteral("folder%1/picture%20%2.png").arg(folder).arg(file);
        if (i % 10 == 3)
            address.replace(QStringLiteral(".png"), QStringLiteral(".jpg"));
        else if (i % 20 == 7)
            address.replace(QStringLiteral("picture"), QStringLiteral("Picture"));
        body += QStringLiteral("<P><IMG SRC=\"%1\" ALT=\"p\"> <A HREF=\"folder%2/#part\">x</A></P>\r\n")
                    .arg(address, QString::number(folder));
    }
    QString page = PageGenerator::page(1'000'000 - body.size());
    page.insert(page.lastIndexOf(QStringLiteral("</BODY>")), body);
    const QString pageFile = site.filePath(QStringLiteral("index.html"));
    qsizetype problems = 0;
    const double lookups = medianOf(7, [&] {
        QElapsedTimer timer;
        timer.start();
        problems = LinkCheck::check(page, pageFile).problems.size();
        return msSince(timer);
    });
    const QByteArray utf8 = page.toUtf8();
    const double tidy = medianOf(5, [&] {
        QElapsedTimer timer;
        timer.start();
        PageCheck::check(utf8);
        return msSince(timer);
    });
    std::printf("\nLocal addresses (%lld bytes, 10000 addresses, 2000 files, %lld problems)\n", qlonglong(utf8.size()),
                qlonglong(problems));
    std::printf("  %-52s %8.1f\n", "looked up on the disk (LinkCheck::check, ms)", lookups);
    std::printf("  %-52s %8.1f\n", "the same page in HTML Tidy (PageCheck::check, ms)", tidy);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("--one"))
        return measureOne(args.value(2).toInt());
    if (args.contains(QStringLiteral("--links"))) {
        links();
        return 0;
    }
    sizes();
    if (args.contains(QStringLiteral("--sizes")))
        return 0;
    links();
    typing("1 MB page", PageGenerator::page(1'000'000).toUtf8());
    typing("1 MB page, a mistake every 10th line", pageWithMistakes(1'000'000, 10));
    return 0;
}
