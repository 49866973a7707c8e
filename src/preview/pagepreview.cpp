#include "preview/pagepreview.h"

#include "preview/frmbrowser.h"
#include "preview/mdiform1.h"

#include <QMdiArea>

PagePreview::PagePreview() = default;

PagePreview::~PagePreview() { closeAll(); }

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
    const bool newFrame = !mdiForm1;
    if (newFrame)
        m_frame = mdiForm1 = new MDIForm1;

    FrmBrowser *frmBrowser = browser();
    const bool newBrowser = !frmBrowser;
    if (newBrowser) {
        m_browser = frmBrowser = new FrmBrowser;
        mdiForm1->mdiArea()->addSubWindow(frmBrowser);
    }
    if (newBrowser)
        frmBrowser->Form_Load(documentPath);
    else
        frmBrowser->LoadAgain(documentPath);
    // The browser is in the frame before the frame first shows: a browser shown
    // in a frame already on screen makes it build its window again, and the
    // window manager then gives it back its restored size.
    if (newFrame)
        mdiForm1->showMaximized();
    // Minimised, the frame or the preview inside it would keep the new load out
    // of sight: the frame comes back as it was, the preview maximised as it
    // opens (by way of its restored state: the workspace does not maximise a
    // minimised window in one step once the frame holds a maximised window's buttons).
    if (mdiForm1->isMinimized())
        mdiForm1->setWindowState(mdiForm1->windowState() & ~Qt::WindowMinimized);
    if (frmBrowser->isMinimized()) {
        frmBrowser->showNormal();
        frmBrowser->showMaximized();
    }
    frmBrowser->show();
    mdiForm1->mdiArea()->setActiveSubWindow(frmBrowser);
    mdiForm1->raise();
    mdiForm1->activateWindow();
}

void PagePreview::reload(const QString &documentPath)
{
    if (FrmBrowser *frmBrowser = browser())
        frmBrowser->LoadAgain(documentPath);
}

void PagePreview::closeAll()
{
    // Deleted at once: the program is ending and the engine must let go of its
    // pages before the application object goes.
    delete m_frame.data();
}
