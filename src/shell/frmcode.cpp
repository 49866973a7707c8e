#include "shell/frmcode.h"

#include "core/appidentity.h"
#include "core/files/nativepath.h"
#include "core/layout/mainlayout.h"
#include "core/layout/twips.h"
#include "core/page/pagetemplates.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "document/findreplace.h"
#include "document/markupcommands.h"
#include "document/markuplexer.h"
#include "document/pagechecker.h"
#include "document/recoverycopy.h"
#include "document/screendpi.h"
#include "document/sourceediting.h"
#include "document/spellchecker.h"
#include "document/userprompts.h"
#include "shell/commandtable.h"
#include "shell/filepanel.h"
#include "shell/focuscycle.h"
#include "shell/frmfind.h"
#include "shell/tabstrip.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListView>
#include <QMenuBar>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

namespace {

// Prefers the desktop theme's icon and falls back to the built-in resource. An image with an empty
// resource string is skipped, so its number, like an unknown one, gives a null icon.
QIcon imageListIcon(int number)
{
    for (const CommandTable::Image &image : CommandTable::imageList()) {
        if (image.number != number || !*image.resource)
            continue;
        return QIcon::fromTheme(QString::fromLatin1(image.themeName), QIcon(QString::fromLatin1(image.resource)));
    }
    return {};
}

} // namespace

FrmCode::FrmCode(UserPrompts &prompts, UserSettings settings, QWidget *parent)
    : QMainWindow(parent)
    , m_prompts(prompts)
    , m_settings(std::move(settings))
    , m_client(new QWidget(this))
    , m_document(new EditorDocument(m_client))
    , m_files(std::make_unique<FileCommands>(*m_document, prompts))
    , m_recovery(std::make_unique<RecoveryCopy>(*m_document, [this] { return m_files->recoveryPage(); }))
    , m_find(std::make_unique<FindReplace>(*m_document, FrmFind::creator(prompts),
                                           [this] {
                                               activateWindow();
                                               raise();
                                           }))
    , m_pageChecker(std::make_unique<PageChecker>(*m_document))
    , m_filePanel(new FilePanel(m_client, *m_document, prompts, [this] {
        return FilePanelPieces::Page{m_files->pageFile(), PageFile::isUnicode(m_files->pageFormat())};
    }))
{
    m_files->setUserSettings(m_settings);
    if (m_settings.checksSpelling())
        new SpellChecker(*m_document); // the editor widget owns it
    m_pageChecker->setPageFileSource([this] { return m_files->pageFile(); });
    m_filePanel->setInsertedAddresses(&m_files->insertedAddresses());
    m_files->setPageWritten([this](const QString &path) {
        // Written somewhere else, the page's addresses lead elsewhere.
        m_pageChecker->recheckLinks();
        // View As Webpage shows the page itself once it is written.
        if (m_pageSaved && !m_viewingAsWebpage)
            m_pageSaved(path);
    });
    // Said as a note: a box that waited for an answer would take the keys typed.
    m_recovery->setCannotCopy([this](const QString &message) { m_prompts.showNote(message); });
    setObjectName(QStringLiteral("FrmCode"));
    m_find->setOutOfMemoryHandler([this] { outOfMemory(); });
    setWindowTitle(AppIdentity::title());
    setWindowIcon(QIcon(QStringLiteral(":/quillmere.svg")));
    setCentralWidget(m_client);
    buildMenus();
    buildToolbar();

    // Design order: the file panel first, the editor last in the tab order.
    setTabOrder(m_filePanel->TabStrip1(), m_filePanel->Drive1());
    setTabOrder(m_filePanel->Drive1(), m_filePanel->Dir1());
    setTabOrder(m_filePanel->Dir1(), m_filePanel->File1());
    setTabOrder(m_filePanel->File1(), m_document->Text1());
    // F6 and Shift+F6: from the page to the file panel's controls in the same
    // order, and back to the page.
    new FocusCycle(this, {m_document->Text1(), m_filePanel->TabStrip1(), m_filePanel->Drive1(), m_filePanel->Dir1(),
                          m_filePanel->File1()});

    // Restored, the window grows with the font only as far as the screen holds it.
    const double dpi = Twips::layoutDpiOf(this);
    QSize restored = Twips::toPixels(MainLayout::kRestoredClient, dpi);
    if (const QScreen *screen = this->screen())
        restored = restored.boundedTo(screen->availableGeometry().size() - Twips::frameRoom());
    resize(restored);
    placeControls();

    // Files dropped anywhere on the window open; the editor would otherwise
    // take a dropped file for text and insert its name.
    setAcceptDrops(true);
    m_document->Text1()->viewport()->installEventFilter(this);

    QsciScintilla *text1 = m_document->Text1();
    text1->zoomTo(m_settings.editorZoom());
    // The editor's help the user may have turned off in the settings file.
    if (auto *editing = text1->findChild<SourceEditing *>())
        editing->setCompletion(m_settings.editorCompletion());
    if (auto *lexer = qobject_cast<MarkupLexer *>(text1->lexer()))
        lexer->setCssColouring(m_settings.editorCssColouring());
    connect(text1, &QsciScintillaBase::SCN_ZOOM, this,
            [this, text1] { m_settings.setEditorZoom(int(text1->SendScintilla(QsciScintillaBase::SCI_GETZOOM))); });
}

FrmCode::~FrmCode() = default;

void FrmCode::buildMenus()
{
    for (const Menu &menu : CommandTable::menus()) {
        QMenu *qmenu = menuBar()->addMenu(menu.caption);
        qmenu->setObjectName(menu.name);
        for (const Command &command : CommandTable::commands()) {
            if (command.menu != menu.name)
                continue;
            if (!command.separatorAbove.isEmpty())
                qmenu->addSeparator()->setObjectName(command.separatorAbove);
            QAction *action = qmenu->addAction(command.caption);
            action->setObjectName(command.entry);
            if (!command.shortcut.isEmpty())
                action->setShortcut(QKeySequence(command.shortcut));
            action->setVisible(command.visible);
            const Operation operation = command.operation;
            connect(action, &QAction::triggered, this, [this, operation] { run(operation); });
            // Hidden entries still answer their shortcut through the window.
            addAction(action);
            m_actions.insert(operation, action);
        }
    }
    for (const Command &command : CommandTable::commands()) {
        if (command.windowShortcut.isEmpty())
            continue;
        auto *action = new QAction(this);
        action->setShortcuts(QKeySequence::listFromString(command.windowShortcut));
        action->setShortcutContext(Qt::WindowShortcut);
        const Operation operation = command.operation;
        connect(action, &QAction::triggered, this, [this, operation] { run(operation); });
        addAction(action);
    }
}

// Walks the button numbers from 1 to kToolbarButtons. A number without a command becomes a
// separator and still uses up its number: if 4 had none, Toolbar1_4 would be a separator and the
// next item Toolbar1_5.
void FrmCode::buildToolbar()
{
    m_toolbar1 = addToolBar(QStringLiteral("Toolbar"));
    m_toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar1->setMovable(false);
    m_toolbar1->setFloatable(false);
    m_toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Keeps a right-click on the toolbar from reaching the main window, whose standard menu could
    // hide the toolbar.
    m_toolbar1->setContextMenuPolicy(Qt::PreventContextMenu);
    // The height comes from the same layout measures as the controls' places, so the shift in
    // clientRect() fits them.
    m_toolbar1->setFixedHeight(Twips::toPixels(MainLayout::kToolbarHeight, Twips::layoutDpiOf(this)));
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    m_toolbar1->setIconSize(QSize(iconSize, iconSize));
    for (int number = 1; number <= CommandTable::kToolbarButtons; ++number) {
        const QString name = QStringLiteral("Toolbar1_%1").arg(number);
        const Command *command = CommandTable::buttonCommand(number);
        if (!command) {
            m_toolbar1->addSeparator()->setObjectName(name);
            continue;
        }
        QAction *action = m_toolbar1->addAction(imageListIcon(command->image), command->toolTip);
        action->setObjectName(name);
        action->setToolTip(command->toolTip);
        connect(action, &QAction::triggered, this, [this, number] { Toolbar1_ButtonClick(number); });
        // The buttons show icons only, so assistive tools are given the tool tip's text as the
        // name.
        if (QWidget *widget = m_toolbar1->widgetForAction(action))
            widget->setAccessibleName(command->toolTip);
    }
    // The button that shows the buttons a narrow window has no room for.
    if (auto *more = m_toolbar1->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QStringLiteral("More toolbar buttons"));
}

// Null for an operation that has no menu entry.
QAction *FrmCode::action(Operation operation) const { return m_actions.value(operation); }

// Searches the window's children at every depth, so toolbar actions and named separators are found
// as well; null when nothing has that name.
QAction *FrmCode::menuAction(const QString &name) const { return findChild<QAction *>(name); }

qint16 FrmCode::Saved() const { return m_files->Saved; }

void FrmCode::offerRecovery()
{
    m_recovery->offerLeftCopy(m_prompts, [this](const RecoveryStore::Copy &copy) { m_files->restoreRecovered(copy); });
}

void FrmCode::Form_Load()
{
    m_filePanel->Form_Load();
    m_document->startDocumentText(PageTemplates::StartupPage());
    m_files->Saved = kFalse;
    // The page is what the user came for: typing goes there from the start.
    m_document->FocusEditor();
}

// Turns a place in twips into pixels of the central widget. With a toolbar 40 pixels high, a place
// whose top comes to 60 pixels lands at y = 20; its width and height stay the same.
QRect FrmCode::clientRect(const QRect &twips) const
{
    // The places are measured from the top of the client area, which in this
    // window starts above the toolbar; the central widget starts below it.
    const double dpi = Twips::layoutDpiOf(this);
    QRect pixels = Twips::toPixels(twips, dpi);
    // A toolbar that is hidden or not yet made takes no room, so nothing is subtracted for it.
    const int toolbarHeight = m_toolbar1 && !m_toolbar1->isHidden() ? m_toolbar1->height() : 0;
    pixels.translate(0, -toolbarHeight);
    return pixels;
}

void FrmCode::placeControls()
{
    // A window too short for the design's panel (large fonts, a small screen)
    // gives its lists less height rather than cutting them off.
    const double dpi = Twips::layoutDpiOf(this);
    const int client = height() - (menuBar()->isVisible() ? menuBar()->height() : 0);
    const MainLayout::PanelPlaces places =
        MainLayout::panelPlaces(Twips::fromPixels(frameGeometry().height(), dpi), Twips::fromPixels(client, dpi));
    QRect strip = clientRect(places.tabStrip1);
    // Captions wider than the design's strip (a wider desktop font) widen it
    // into the gap before the editor rather than being cut.
    auto *tabStrip1 = static_cast<TabStrip *>(m_filePanel->TabStrip1());
    const int room = clientRect(MainLayout::kText1).left() - strip.left();
    strip.setWidth(std::clamp(tabStrip1->fittingWidth(), strip.width(), std::max(strip.width(), room)));
    const int tabHeight = tabStrip1->sizeHint().height();
    tabStrip1->setGeometry(strip.x(), strip.y(), strip.width(), tabHeight);
    m_filePanel->tabPage()->setGeometry(strip.x(), strip.y() + tabHeight - 1, strip.width(),
                                        strip.height() - tabHeight + 1);
    m_filePanel->tabPage()->lower();
    m_filePanel->Drive1()->setGeometry(clientRect(places.drive1));
    m_filePanel->Dir1()->setGeometry(clientRect(places.dir1));
    m_filePanel->File1()->setGeometry(clientRect(places.file1));
    Form_Resize();
}

// Sizes the editor from the window's outer size, frame included, because text1Size() is given that
// and not the client area. The size goes to twips for the calculation and back to pixels; the
// position still comes from kText1.
void FrmCode::Form_Resize()
{
    const double dpi = Twips::layoutDpiOf(this);
    const QRect outer = frameGeometry();
    const QSize size =
        MainLayout::text1Size(Twips::fromPixels(outer.width(), dpi), Twips::fromPixels(outer.height(), dpi));
    QRect place = clientRect(MainLayout::kText1);
    place.setSize(Twips::toPixels(size, dpi));
    m_document->Text1()->setGeometry(place);
}

void FrmCode::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeControls();
}

void FrmCode::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
    // A font that arrives after the window was built (a platform theme's).
    if (event->type() == QEvent::FontChange)
        QMetaObject::invokeMethod(this, &FrmCode::placeControls, Qt::QueuedConnection);
    // Back from another program: has it changed the page's file? Checked once
    // the activation has settled, and never while a box of ours is up.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        QTimer::singleShot(0, this, [this] {
            if (isActiveWindow() && !QApplication::activeModalWidget())
                m_files->checkFileOnDisk();
        });
    }
}

void FrmCode::showAsRemembered()
{
    // Kept geometry carries the maximised state with the restored place.
    const QByteArray geometry = m_settings.mainWindowGeometry();
    // When nothing was kept, or restoreGeometry() rejects the data, the window opens maximised.
    if (!geometry.isEmpty() && restoreGeometry(geometry))
        show();
    else
        showMaximized();
    raise();
    activateWindow();
}

QString FrmCode::onePageAtATime(qsizetype count, const QString &opened)
{
    // The path is put in last, so a percent sign followed by a digit inside it is not taken for a
    // place marker.
    return QStringLiteral("Quillmere edits one page at a time, so only the first of the %1 files is opened:\n%2")
        .arg(count)
        .arg(opened);
}

void FrmCode::OpenFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // The message comes before the file is opened. With three paths it gives the count 3 and names
    // the first, and the other two are ignored.
    if (paths.size() > 1)
        m_prompts.showMessage(onePageAtATime(paths.size(), paths.first()));
    m_files->OpenFile(paths.first());
}

namespace {

// The local files a drag carries, in order; empty when it carries none.
QStringList droppedFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            files << NativePath::fromUrl(url); // a name's bytes as they are
    }
    return files;
}

} // namespace

// Qt sends no move or drop to a widget that did not accept the enter, so the test for local files
// is made here as well as in the later drag handlers.
void FrmCode::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void FrmCode::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void FrmCode::dropEvent(QDropEvent *event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened once the drop is over: the save question must not run inside
    // the drag source's drag.
    QMetaObject::invokeMethod(
        this, [this, files] { OpenFiles(files); }, Qt::QueuedConnection);
}

bool FrmCode::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_document->Text1()->viewport()) {
        // Qt derives the enter and move events from QDropEvent, so the casts below hold for all
        // three types.
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // Files are the window's to open; text still goes to the editor.
            if (!droppedFiles(static_cast<QDropEvent *>(event)->mimeData()).isEmpty()) {
                if (event->type() == QEvent::Drop)
                    dropEvent(static_cast<QDropEvent *>(event));
                else
                    static_cast<QDropEvent *>(event)->acceptProposedAction();
                // Ends the event here; passed on, the editor would handle the same drop too.
                return true;
            }
            break;
        default: break;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void FrmCode::closeEvent(QCloseEvent *event)
{
    // m_ending means that Exit has already settled the unsaved page, so the user is not asked a
    // second time.
    if (!m_ending && !m_files->CanCloseWindow()) {
        event->ignore();
        return;
    }
    event->accept();
    // Stored before Form_Terminate(), which runs the termination callback and tells the
    // application to quit.
    m_settings.setMainWindowGeometry(saveGeometry());
    Form_Terminate();
}

void FrmCode::Form_Terminate()
{
    if (m_terminated)
        return;
    // Set before the steps below, so that a second close set off by one of them finds the work
    // already begun and returns.
    m_terminated = true;
    // Whatever was unsaved the user chose not to keep.
    m_recovery->finish();
    m_find->closeDialog();
    if (m_onTerminate)
        m_onTerminate();
    QCoreApplication::quit();
}

// Menu entries, shortcuts and toolbar buttons all arrive here. An operation the table does not
// know is ignored.
void FrmCode::run(Operation operation)
{
    if (const Command *command = CommandTable::command(operation))
        guarded(command->handler);
}

void FrmCode::guarded(void (FrmCode::*procedure)())
{
    // The command's edge: running out of memory ends the command, not the program.
    try {
        (this->*procedure)();
    } catch (const std::bad_alloc &) {
        // Other exceptions are not caught and pass on to the caller.
        outOfMemory();
    }
}

void FrmCode::outOfMemory()
{
    // What is unsaved goes to disk first, from the editor's own bytes.
    m_recovery->writeNow();
    m_prompts.showMessage(outOfMemoryMessage());
}

// Numbers count from 1 and include the separators, as in buildToolbar(); a separator's number has
// no command, so nothing happens.
void FrmCode::Toolbar1_ButtonClick(int number)
{
    if (const Command *command = CommandTable::buttonCommand(number))
        run(command->operation);
}

void FrmCode::NewDocument() { m_files->NewDocument(); }
void FrmCode::OpenDocument() { m_files->OpenDocument(); }
void FrmCode::SaveDocument() { m_files->SaveDocument(); }
void FrmCode::SaveDocumentAs() { m_files->SaveDocumentAs(); }
void FrmCode::CloseDocument() { m_files->CloseDocument(); }
void FrmCode::PrintDocument() { m_files->PrintDocument(); }

void FrmCode::MnuFileExit_Click()
{
    if (!m_files->Exit())
        return;
    // Reached only when Exit() agreed. The flag has to be set before close(), because closeEvent()
    // reads it to skip its own question.
    m_ending = true;
    close();
}

void FrmCode::CutText() { MarkupCommands::CutText(*m_document, *QGuiApplication::clipboard()); }
void FrmCode::CopyText() { MarkupCommands::CopyText(*m_document, *QGuiApplication::clipboard()); }
void FrmCode::PasteText() { MarkupCommands::PasteText(*m_document, *QGuiApplication::clipboard()); }
void FrmCode::DeleteText() { MarkupCommands::DeleteText(*m_document); }
void FrmCode::InsertBold() { MarkupCommands::InsertBold(*m_document); }
void FrmCode::InsertItalics() { MarkupCommands::InsertItalics(*m_document); }
void FrmCode::InsertCentre() { MarkupCommands::InsertCentre(*m_document); }
void FrmCode::MnuEditSelect_Click() { MarkupCommands::SelectAllMessage(m_prompts); }
void FrmCode::ShowHelp() { MarkupCommands::ShowHelp(m_prompts); }
void FrmCode::MnuHelpAbout_Click() { MarkupCommands::AboutMessage(m_prompts); }

void FrmCode::ShowFind() { m_find->ShowFind(); }
void FrmCode::NextProblem() { m_pageChecker->NextProblem(); }
void FrmCode::PreviousProblem() { m_pageChecker->PreviousProblem(); }
// The component tells of every zoom change, and the window keeps it (see the constructor).
void FrmCode::ZoomIn() { m_document->Text1()->zoomIn(); }
void FrmCode::ZoomOut() { m_document->Text1()->zoomOut(); }
void FrmCode::ZoomReset() { m_document->Text1()->zoomTo(0); }

// Repeats the search through the open dialog's own button handler. With no dialog there, the cast
// gives null and the dialog is opened instead.
void FrmCode::FindAgain()
{
    if (auto *frmFind = qobject_cast<FrmFind *>(m_find->dialog()))
        frmFind->FindNextButton_Click();
    else
        ShowFind();
}

void FrmCode::ShowWizard()
{
    // Without a callback the command does nothing.
    if (m_showWizard)
        m_showWizard();
}

void FrmCode::ViewAsWebpage()
{
    // A save that failed leaves the old file on disk: showing it would pass the
    // old page off as the one just edited, so only a save that happened counts.
    bool written = false;
    {
        // Reset however the save ends (it throws when memory runs out).
        const QScopedValueRollback viewing(m_viewingAsWebpage, true);
        written = m_files->SaveDocument();
    }
    if (written && m_files->Saved == kTrue && m_showPreview)
        m_showPreview(m_files->DocumentPath);
}
