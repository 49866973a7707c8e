#pragma once

#include <QMdiSubWindow>
#include <QString>
#include <QTimer>

#include <memory>

class PreviewPage;
class PreviewSandbox;
class QWebEngineView;

// The preview window inside MDIForm1: an embedded browser showing the saved page.
// Creating it starts the browser engine, so it is only made when first needed.
class FrmBrowser : public QMdiSubWindow
{
    Q_OBJECT

public:
    explicit FrmBrowser(QWidget *parent = nullptr);
    ~FrmBrowser() override;

    // The opening procedure: show, lay out, and start loading documentPath.
    void Form_Load(const QString &documentPath);
    // Starts loading documentPath again in an open preview, with the busy caption,
    // so the preview shows what was saved last.
    void LoadAgain(const QString &documentPath);

    // The address handed to the browser, a copy of the path of the last save.
    QString StartingAddress;

    QWebEngineView *brwWebBrowser() const { return m_brwWebBrowser; }
    QWidget *picAddress() const { return m_picAddress; }
    const QTimer &timTimer() const { return m_timTimer; }

    // What the preview asks of the browser.
    void Navigate(const QString &address);
    bool Busy() const { return m_busy; }
    QString LocationName() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OpenAddress(const QString &address);
    void Form_Resize();
    void timTimer_Timer();
    void brwWebBrowser_DownloadComplete();

    // Made first and gone last: the engine starts with the sandbox's flags, and
    // the page must go before the profile it was made with.
    std::unique_ptr<PreviewSandbox> m_sandbox;
    std::unique_ptr<PreviewPage> m_page;
    QWidget *m_client;
    QWidget *m_picAddress;
    QWebEngineView *m_brwWebBrowser;
    QTimer m_timTimer;
    bool m_busy = false;
};
