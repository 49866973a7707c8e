// Quillmere: builds the application, wires the windows together and shows the splash.
#include "core/appidentity.h"
#include "core/module1.h"
#include "core/qtuserprompts.h"
#include "preview/pagepreview.h"
#include "shell/frmcode.h"
#include "shell/frmsplashscrn.h"
#include "wizard/pagewizard.h"

#include <QApplication>
#include <QIcon>

#include <memory>
#include <unistd.h>

int main(int argc, char *argv[])
{
    // The browser component refuses to start as root with its sandbox on; only
    // then is it switched off, never for an ordinary user.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QApplication app(argc, argv);
    QApplication::setApplicationName(AppIdentity::title());
    QApplication::setApplicationVersion(AppIdentity::version());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillmere.svg")));
    QApplication::setDesktopFileName(QStringLiteral("quillmere"));
    // The main window decides when the program ends, not the last window left.
    QApplication::setQuitOnLastWindowClosed(false);

    QtUserPrompts prompts;
    std::unique_ptr<FrmCode> frmCode;
    std::unique_ptr<PageWizard> wizard;
    PagePreview preview;

    auto loadMainWindow = [&]() -> QWidget * {
        frmCode = std::make_unique<FrmCode>(prompts);
        prompts.setParent(frmCode.get());
        wizard = std::make_unique<PageWizard>(frmCode->document(), prompts);
        frmCode->setShowWizard([&] { wizard->ShowWizard(); });
        frmCode->setShowPreview([&] { preview.show(Module1::DocumentPath); });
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
