#pragma once

#include "document/previewhost.h"

#include <QPointer>
#include <QString>

class FrmBrowser;
class MDIForm1;

// Opens the preview of the saved page: the frame MDIForm1 holding FrmBrowser.
// Neither exists, and the browser engine is not started, until the first preview.
class PagePreview : public PreviewHost
{
public:
    PagePreview();
    ~PagePreview() override;
    PagePreview(const PagePreview &) = delete;
    PagePreview &operator=(const PagePreview &) = delete;

    // Opens what is missing of the frame and the preview and brings them forward;
    // an open preview loads documentPath again so it shows the file as saved now.
    void show(const QString &documentPath) override;
    void reload(const QString &documentPath) override;
    // The main window is ending: the frame and its preview go with it.
    void closeAll() override;

    // The open frame and preview, or null.
    MDIForm1 *frame() const;
    FrmBrowser *browser() const;

private:
    QPointer<MDIForm1> m_frame;
    QPointer<FrmBrowser> m_browser;
};
