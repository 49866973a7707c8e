// How long the file panel takes to show a large folder: the folder list, the
// file list filtered by each tab's patterns.
#include "core/filepanel/filepanelpieces.h"
#include "document/editordocument.h"
#include "document/userprompts.h"
#include "shell/filepanel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Answers each message with Ok and each file dialog with no choice, so the panel cannot halt a
// timed step to wait for a user.
class SilentPrompts : public UserPrompts
{
public:
    Answer message(const QString &, const QString &, Buttons) override { return Answer::Ok; }
    std::optional<QString> chooseOpenFile(const FileDialogSettings &) override { return std::nullopt; }
    std::optional<QString> chooseSaveFile(const FileDialogSettings &) override { return std::nullopt; }
};

// Gives the panel a single volume whose root is also the home folder, so the drives of the machine
// do not enter the figures.
class OneVolume : public VolumeSource
{
public:
    explicit OneVolume(QString root)
        : m_root(std::move(root))
    { }
    QList<Volume> volumes() const override { return {{m_root, {}}}; }
    QString homeFolder() const override { return m_root; }
    bool isAvailable(const QString &) const override { return true; }

private:
    QString m_root;
};

double millis(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before QApplication, which picks its platform while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the panel, so it is destroyed after it: the folder stays on disk for as long
    // as the panel lives.
    QTemporaryDir tree;
    const int files = 20000;
    const char *extensions[] = {"jpg", "GIF", "txt", "html", "png", "tif"};
    QDir(tree.path()).mkpath(QStringLiteral("big/sub"));
    const QString big = tree.filePath(QStringLiteral("big"));
    // The six extensions take turns: 20000 = 6 * 3333 + 2, so there are 3334 jpg, 3334 GIF and
    // 3333 of each other kind. The files are empty, as only their names matter here.
    for (int i = 0; i < files; ++i) {
        QFile file(QStringLiteral("%1/file%2.%3").arg(big).arg(i).arg(QLatin1String(extensions[i % 6])));
        file.open(QIODevice::WriteOnly);
    }
    for (int i = 0; i < 500; ++i)
        QDir(big).mkdir(QStringLiteral("folder%1").arg(i));

    QWidget client;
    EditorDocument document(&client);
    SilentPrompts prompts;
    FilePanel panel(
        &client, document, prompts, [] { return FilePanelPieces::Page(); }, std::make_unique<OneVolume>(tree.path()));
    // Run before the timer starts, so loading the form is not counted as opening the folder.
    panel.Form_Load();

    QElapsedTimer timer;
    timer.start();
    panel.setDirPath(big);
    std::printf("open a folder of %d files and 500 folders (Images tab): %.1f ms, %lld shown\n", files, millis(timer),
                static_cast<long long>(panel.fileNames().size()));
    // Tabs are numbered from 1 here but QTabBar counts from 0, so tab 2 is index 1. Each number
    // differs from the one before, because setting the current index again would change nothing.
    for (int tab : {2, 3, 1}) {
        timer.restart();
        panel.TabStrip1()->setCurrentIndex(tab - 1);
        std::printf("switch to tab %d: %.1f ms, %lld shown\n", tab, millis(timer),
                    static_cast<long long>(panel.fileNames().size()));
    }
    timer.restart();
    int matched = 0;
    // The patterns are lower case and the names end in .JPG, so a match has to ignore case. The
    // exit code is 0 only if all 20000 names match.
    const FilePanelPieces::PatternList images(QStringLiteral("*.jpg;*.gif;*.tif"));
    for (int i = 0; i < files; ++i)
        matched += images.matches(QStringLiteral("file%1.JPG").arg(i));
    std::printf("match %d names against the Images patterns: %.1f ms\n", files, millis(timer));
    return matched == files ? 0 : 1;
}
