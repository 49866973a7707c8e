// What the recovery copy writes while the user types steadily, and what the
// hashes that notice another program's change cost Open and Save.
//
// A minute of steady typing is simulated: five keys, then the copy that the
// copy's timer takes once a second while typing goes on, sixty times. The
// copy used to be the whole text every second; it is now a base (the page's
// file itself for an opened page, else the text written once) and the edits.
#include "core/files/fileidentity.h"
#include "core/files/safesave.h"
#include "core/page/pagefile.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "document/recoverycopy.h"
#include "document/userprompts.h"
#include "pagegenerator.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

class SilentPrompts : public UserPrompts
{
public:
    QString savePath;
    Answer message(const QString &, const QString &, Buttons buttons) override
    {
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    std::optional<QString> chooseOpenFile(const FileDialogSettings &) override { return std::nullopt; }
    std::optional<QString> chooseSaveFile(const FileDialogSettings &) override { return savePath; }
};

double msOf(const std::function<void()> &work, int runs = 3, const std::function<void()> &before = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

QString sizeName(qsizetype bytes)
{
    return bytes >= 1'000'000 ? QStringLiteral("%1 MB").arg(bytes / 1'000'000)
                              : QStringLiteral("%1 KB").arg(bytes / 1000);
}

// Bytes the copy writes in a minute of steady typing in the middle of the page.
qint64 minuteOfTyping(EditorDocument &document, RecoveryCopy &recovery)
{
    document.SetSelectionStart(document.textLength() / 2);
    const qint64 before = recovery.bytesWritten();
    for (int second = 0; second < 60; ++second) {
        for (int key = 0; key < 5; ++key)
            QTest::keyClick(document.Text1(), char('a' + (second + key) % 26));
        recovery.waitUntilWritten();
    }
    return recovery.bytesWritten() - before;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QWidget window;
    window.resize(1000, 700);
    auto *document = new EditorDocument(&window);
    document->Text1()->setGeometry(0, 0, 1000, 700);
    window.show();
    SilentPrompts prompts;
    QTemporaryDir folder;

    std::printf("\nRecovery copy: bytes written per minute of steady typing (5 keys a second, one copy a second)\n");
    std::printf("%-8s %-22s %18s %18s\n", "page", "", "before (whole text)", "after (journal)");
    for (const qsizetype size : {qsizetype(100'000), qsizetype(20'000'000)}) {
        const QByteArray text = PageGenerator::page(size).toUtf8();
        const QString path = folder.filePath(QStringLiteral("page-%1.html").arg(size));
        {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(text + "\r\n");
        }
        for (const bool opened : {true, false}) {
            FileCommands files(*document, prompts);
            if (opened)
                files.OpenFile(path);
            else
                document->startDocumentUtf8(text);
            QTemporaryDir copies;
            RecoveryCopy recovery(
                *document, [&files] { return files.recoveryPage(); }, RecoveryStore(copies.path()));
            // The copy used to be its first line and the whole text, once a second.
            const qint64 header = RecoveryStore::header(files.recoveryPage(), {}).size();
            const qint64 before = 60 * (header + document->byteLength());
            const qint64 after = minuteOfTyping(*document, recovery);
            std::printf("%-8s %-22s %18lld %18lld\n", qPrintable(sizeName(size)),
                        opened ? "opened from its file" : "new (its base written)", static_cast<long long>(before),
                        static_cast<long long>(after));
            recovery.finish();
        }
    }

    // The hashes on a 20 MB page: Open hashes the bytes it read on its worker;
    // Save hashes the bytes it writes beside the write, and the file on disk
    // on a worker before the write when its size and time alone would let it
    // be written over.
    const QByteArray large = PageGenerator::page(20'000'000).toUtf8() + "\r\n";
    const QString path = folder.filePath(QStringLiteral("save.html"));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(large);
    }
    FileCommands files(*document, prompts);
    files.OpenFile(path);
    prompts.savePath = path;
    files.SaveDocumentAs();
    document->SetSelectionStart(10);
    const double hashBytes = msOf([&] { (void)FileIdentity::contentHash(large); });
    const double hashFile = msOf([&] { (void)FileIdentity::contentHashOfFile(path); });
    // Each Save after the last one's worker is done, as when the user typed between them.
    const double save = msOf([&] { files.SaveDocument(); }, 3,
                             [&] {
                                 (void)files.pageFileHash();
                                 QTest::keyClick(document->Text1(), 'x');
                             });
    const double plainSave = msOf([&] {
        const QByteArray bytes = PageFile::encodeUtf8Text(document->utf8Text().toByteArray(), files.pageFormat());
        SafeSave::writeFile(path + QStringLiteral(".plain"), bytes);
    });
    QByteArray copy = large;
    const double readBack = msOf([&] {
        QByteArray bytes = copy;
        (void)PageFile::asEditorBytes(bytes);
    });
    std::printf("\n20 MB page: the hashes that notice another program's change (ms)\n");
    std::printf("  XXH3-128 hash of the bytes (Open, on its worker; Save, beside the write)     %8.1f\n", hashBytes);
    std::printf("  XXH3-128 hash of the file on disk (Save, on a worker before the write)      %8.1f\n", hashFile);
    std::printf("  whether reading the file back gives the text (Save, UTF-8 pages)    %8.1f\n", readBack);
    std::printf("  Save (the file on disk hashed, safe write, synced)                  %8.1f\n", save);
    std::printf("  the same encoding and safe write without them                       %8.1f\n", plainSave);
    return 0;
}
