// Quillmere: builds the application, wires the windows together and shows the splash.
#include "app/commandline.h"
#include "app/lazypreview.h"
#include "core/appidentity.h"
#include "shell/frmcode.h"
#include "shell/frmsplashscrn.h"
#include "shell/qtuserprompts.h"
#include "wizard/pagewizard.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// The executable's version record: file and product version, readable with
// `readelf -p .quillmere.version quillmere`.
[[gnu::used, gnu::section(".quillmere.version")]] const char kVersionRecord[] =
    "FileVersion=" QUILLMERE_VERSION_STRING ".0\0ProductVersion=" QUILLMERE_VERSION_STRING ".0";

// --version and --help answer before any window opens.
bool answeredCommandLine(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    switch (CommandLine::request(arguments)) {
    case CommandLine::Request::Run: return false;
    case CommandLine::Request::Help: std::fputs(CommandLine::helpText().toLocal8Bit().constData(), stdout); break;
    case CommandLine::Request::Version: std::fputs(CommandLine::versionText().toLocal8Bit().constData(), stdout); break;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (answeredCommandLine(argc, argv))
        return 0;

    // The browser component refuses to start as root with its sandbox on; only
    // then is it switched off, never for an ordinary user.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    QApplication app(argc, argv);
    QApplication::setApplicationName(AppIdentity::title());
    QApplication::setApplicationVersion(AppIdentity::version());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillmere.svg")));
    QApplication::setDesktopFileName(QStringLiteral("org.quillmere.Quillmere"));
    // The main window decides when the program ends, not the last window left.
    QApplication::setQuitOnLastWindowClosed(false);

    // What Qt left of the command line after taking its own options (it takes
    // them out of argv), by the arguments' own bytes.
    const QStringList pageFiles = CommandLine::pageFiles(CommandLine::arguments(argc, argv));
    const UserSettings settings = UserSettings::forUser();

    QtUserPrompts prompts;
    std::unique_ptr<FrmCode> frmCode;
    std::unique_ptr<PageWizard> wizard;
    LazyPreview preview(prompts);

    auto loadMainWindow = [&]() -> QWidget * {
        frmCode = std::make_unique<FrmCode>(prompts, settings);
        prompts.setParent(frmCode.get());
        wizard = std::make_unique<PageWizard>(frmCode->document(), prompts, frmCode.get());
        frmCode->setShowWizard([&] { wizard->ShowWizard(); });
        frmCode->setShowPreview([&](const QString &documentPath) { preview.show(documentPath); });
        // An open preview follows every save, so it shows what is on disk.
        frmCode->setPageSaved([&](const QString &path) { preview.reload(path); });
        frmCode->setOnTerminate([&] {
            wizard->closeAll();
            preview.closeAll();
        });
        frmCode->Form_Load();
        // Once the window is on screen, so its messages and questions have it
        // behind them: first what a run that did not end normally left, then
        // the files named on the command line.
        QTimer::singleShot(0, frmCode.get(), [&] {
            frmCode->offerRecovery();
            if (!pageFiles.isEmpty())
                frmCode->OpenFiles(pageFiles);
        });
        return frmCode.get();
    };
    auto showMainWindow = [&](QWidget *) { frmCode->showAsRemembered(); };

    auto *splash = new FrmSplashScrn(loadMainWindow, showMainWindow);
    splash->show();
    const int status = QApplication::exec();
    wizard.reset();
    frmCode.reset();
    return status;
}
