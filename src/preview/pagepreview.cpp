#include "preview/pagepreview.h"

#include "preview/frmbrowser.h"
#include "preview/mdiform1.h"

#include <QLoggingCategory>
#include <QMdiArea>

namespace {

// The engine reports its start-up set-up and the pages' own console output on
// the terminal; neither means anything to the user of the editor. QT_LOGGING_RULES
// still turns them on.
void quietBrowserEngine()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\n"
                                                    "js=false"));
}

} // namespace

PagePreview::PagePreview() = default;

PagePreview::~PagePreview()
{
    closeAll();
}

MDIForm1 *PagePreview::frame() const
{
    // A closed window is on its way out (it deletes itself a moment later).
    return m_frame && m_frame->isVisible() ? m_frame.data() : nullptr;
}

FrmBrowser *PagePreview::browser() const
{
    return frame() && m_browser && m_browser->isVisible() ? m_browser.data() : nullptr;
}

void PagePreview::show(const QString &documentPath)
{
    MDIForm1 *mdiForm1 = frame();
    if (!mdiForm1) {
        m_frame = mdiForm1 = new MDIForm1;
        mdiForm1->showMaximized();
    }
    FrmBrowser *frmBrowser = browser();
    if (!frmBrowser) {
        quietBrowserEngine();
        m_browser = frmBrowser = new FrmBrowser;
        mdiForm1->mdiArea()->addSubWindow(frmBrowser);
        frmBrowser->Form_Load(documentPath);
    } else {
        frmBrowser->LoadAgain(documentPath);
    }
    frmBrowser->show();
    mdiForm1->mdiArea()->setActiveSubWindow(frmBrowser);
    mdiForm1->raise();
    mdiForm1->activateWindow();
}

void PagePreview::closeAll()
{
    // Deleted at once: the program is ending and the engine must let go of its
    // pages before the application object goes.
    delete m_frame.data();
}
