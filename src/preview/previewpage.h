#pragma once

#include "core/layout/pagedialoglimit.h"
#include "preview/previewdialog.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWebEnginePage>

#include <optional>

class QEventLoop;

// The page inside the preview: it stays on local files, opens no window and is
// granted no device, notification or other feature it asks for. Its script
// dialogs show inside the preview window (PreviewDialog), a few in a row at
// most (PageDialogLimit).
class PreviewPage : public QWebEnginePage
{
    Q_OBJECT

public:
    explicit PreviewPage(QWebEngineProfile *profile, QObject *parent = nullptr);

    // Addresses a page may lead the preview or one of its frames to.
    static bool isLocal(const QUrl &url);

    // Where the dialogs show: the preview window's client area.
    void setDialogHost(QWidget *host) { m_dialogHost = host; }
    // The program loads the page again: an open dialog is answered as if
    // cancelled, and the page's dialogs show again.
    void loadingAgain();
    // True while the page waits for the answer to a dialog, the call that asked
    // for it further up the stack.
    bool inDialog() const { return m_dialogLoop != nullptr; }
    // Answers the open dialog as if cancelled.
    void endDialog();

signals:
    // The user kept the page when asked before leaving it: the load the
    // program asked for does not happen.
    void leavingRefused();

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    // Also asks whether to leave the page (the engine's own text).
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;

private:
    struct Answer
    {
        bool shown = false;
        // OK, with the prompt's text; none for Cancel or a dialog not shown.
        std::optional<QString> ok;
    };
    Answer ask(PreviewDialog::Kind kind, const QString &message, const QString &defaultText);

    QPointer<QWidget> m_dialogHost;
    QEventLoop *m_dialogLoop = nullptr;
    PageDialogLimit m_dialogLimit;
    QElapsedTimer m_clock;
    // A load of the program's own was asked for and has not started yet.
    bool m_loadWaiting = false;
    quint64 m_loadsAsked = 0;
};
