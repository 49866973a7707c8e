// Quillmere: builds the application, wires the windows together and shows the splash.
#include "core/appidentity.h"
#include "app/lazypreview.h"
#include "core/module1.h"
#include "shell/qtuserprompts.h"
#include "shell/frmcode.h"
#include "shell/frmsplashscrn.h"
#include "wizard/pagewizard.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// The executable's version record: file and product version, readable with
// `readelf -p .quillmere.version quillmere`.
[[gnu::used, gnu::section(".quillmere.version")]] const char kVersionRecord[] =
    "FileVersion=" QUILLMERE_VERSION_STRING ".0\0ProductVersion=" QUILLMERE_VERSION_STRING ".0";

// The program has no command line of its own: --version and --help answer
// before any window opens; every other argument is left to Qt or ignored.
bool answeredCommandLine(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Quillmere %s\n", QUILLMERE_VERSION_STRING);
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: quillmere [Qt options]\n"
                        "An editor for hand-written HTML pages.\n\n"
                        "  --help       show this text\n"
                        "  --version    show the version\n");
            return true;
        }
    }
    return false;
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
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QApplication app(argc, argv);
    QApplication::setApplicationName(AppIdentity::title());
    QApplication::setApplicationVersion(AppIdentity::version());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillmere.svg")));
    QApplication::setDesktopFileName(QStringLiteral("org.quillmere.Quillmere"));
    // The main window decides when the program ends, not the last window left.
    QApplication::setQuitOnLastWindowClosed(false);

    QtUserPrompts prompts;
    std::unique_ptr<FrmCode> frmCode;
    std::unique_ptr<PageWizard> wizard;
    LazyPreview preview(prompts);

    auto loadMainWindow = [&]() -> QWidget * {
        frmCode = std::make_unique<FrmCode>(prompts);
        prompts.setParent(frmCode.get());
        wizard = std::make_unique<PageWizard>(frmCode->document(), prompts, frmCode.get());
        frmCode->setShowWizard([&] { wizard->ShowWizard(); });
        frmCode->setShowPreview([&] { preview.show(Module1::DocumentPath); });
        // An open preview follows every save, so it shows what is on disk.
        frmCode->setPageSaved([&](const QString &path) { preview.reload(path); });
        frmCode->setOnTerminate([&] {
            wizard->closeAll();
            preview.closeAll();
        });
        frmCode->Form_Load();
        return frmCode.get();
    };

    auto *splash = new FrmSplashScrn(loadMainWindow);
    splash->show();
    const int status = QApplication::exec();
    wizard.reset();
    frmCode.reset();
    return status;
}
