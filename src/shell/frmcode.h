#pragma once

#include "core/flags.h"
#include "document/usersettings.h"
#include "shell/commandtable.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>

class EditorDocument;
class FilePanel;
class FileCommands;
class FindReplace;
class PageChecker;
class RecoveryCopy;
class UserPrompts;
class QAction;
class QToolBar;

// The main window: menu bar, toolbar, the file panel on the left and the
// editor Text1 on the right. Its procedures are the program's commands; the
// work itself lives in the core classes they call.
class FrmCode : public QMainWindow
{
    Q_OBJECT

public:
    // settings: what the window keeps between runs (nothing by default).
    explicit FrmCode(UserPrompts &prompts, UserSettings settings = {}, QWidget *parent = nullptr);
    ~FrmCode() override;

    // Prepares the file panel, then places the start-up page with Saved False.
    void Form_Load();

    // Shows the window where and as it was when it last closed; maximised the
    // first time.
    void showAsRemembered();

    // Files handed to the program (its command line, a drop on the window): the
    // first is opened as Open would; the page holds one file at a time, which
    // the user is told of when there are more.
    void OpenFiles(const QStringList &paths);
    static QString onePageAtATime(qsizetype count, const QString &opened);

    EditorDocument &document() const { return *m_document; }
    FileCommands &files() const { return *m_files; }
    PageChecker &pageChecker() const { return *m_pageChecker; }
    FilePanel &filePanel() const { return *m_filePanel; }
    RecoveryCopy &recovery() const { return *m_recovery; }
    qint16 Saved() const;

    // Windows that live outside this library are opened through these hooks.
    void setShowWizard(std::function<void()> showWizard) { m_showWizard = std::move(showWizard); }
    // The preview, shown with the file of the last save (`DocumentPath`).
    void setShowPreview(std::function<void(const QString &documentPath)> showPreview)
    {
        m_showPreview = std::move(showPreview);
    }
    // Runs after every successful save of the page, with the file written.
    void setPageSaved(std::function<void(const QString &)> pageSaved) { m_pageSaved = std::move(pageSaved); }
    // At start-up, once the window is shown: offers the unsaved text that a
    // run which did not end normally left behind.
    void offerRecovery();
    // Runs when the main window ends, to take every other window with it.
    void setOnTerminate(std::function<void()> onTerminate) { m_onTerminate = std::move(onTerminate); }

    // The procedures the menus and the toolbar run.
    void NewDocument();
    void OpenDocument();
    void SaveDocument();
    void SaveDocumentAs();
    void CloseDocument();
    void PrintDocument();
    void CutText();
    void CopyText();
    void PasteText();
    void DeleteText();
    void ShowFind();
    // F3: the Find dialog's Find Again with what the dialog holds; the dialog
    // opens when there is none yet.
    void FindAgain();
    void InsertBold();
    void InsertItalics();
    void InsertCentre();
    void ShowWizard();
    void ShowHelp();
    void ViewAsWebpage();
    void MnuFileExit_Click();
    void MnuEditSelect_Click();
    void MnuHelpAbout_Click();
    void NextProblem();
    void PreviousProblem();
    // The page's zoom: a step larger, a step smaller, back to its normal size.
    void ZoomIn();
    void ZoomOut();
    void ZoomReset();

    void run(Operation operation);
    // Runs one procedure as a command: running out of memory stops it, keeps
    // the page (and its recovery copy) and says so.
    void guarded(void (FrmCode::*procedure)());
    static QString outOfMemoryMessage()
    {
        return QStringLiteral("There was not enough memory to finish the command. Your page is as it was.");
    }
    void Toolbar1_ButtonClick(int number);

    QAction *menuAction(const QString &name) const;
    // The menu action of a command, looked up by its operation.
    QAction *action(Operation operation) const;
    QToolBar *Toolbar1() const { return m_toolbar1; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void placeControls();
    void Form_Resize();
    void Form_Terminate();
    void outOfMemory();
    QRect clientRect(const QRect &twips) const;

    UserPrompts &m_prompts;
    UserSettings m_settings;
    QWidget *m_client;
    EditorDocument *m_document;
    std::unique_ptr<FileCommands> m_files;
    std::unique_ptr<RecoveryCopy> m_recovery;
    std::unique_ptr<FindReplace> m_find;
    std::unique_ptr<PageChecker> m_pageChecker;
    FilePanel *m_filePanel;
    QToolBar *m_toolbar1 = nullptr;
    QHash<Operation, QAction *> m_actions;
    std::function<void()> m_showWizard;
    std::function<void(const QString &)> m_showPreview;
    std::function<void()> m_onTerminate;
    std::function<void(const QString &)> m_pageSaved;
    bool m_viewingAsWebpage = false;
    bool m_ending = false;
    bool m_terminated = false;
};
