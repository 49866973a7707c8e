#pragma once

#include <QString>

// The preview: the frame MDIForm1 holding FrmBrowser, which shows the saved page.
// Not built yet: nothing opens until the preview work lands.
class PagePreview
{
public:
    PagePreview();
    ~PagePreview();

    // Opens (or brings forward) the preview of the file last saved.
    void show(const QString &documentPath);
    // The main window is ending: the frame and its preview go with it.
    void closeAll();
};
