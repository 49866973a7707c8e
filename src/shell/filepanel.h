#pragma once

#include "core/filepanel/filepanelpieces.h"
#include "core/filepanel/volumesource.h"

#include <QByteArray>
#include <QList>

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DriveList;
class EditorDocument;
class FolderList;
class InsertedAddresses;
class QComboBox;
class QFileSystemWatcher;
class QListView;
class QStandardItemModel;
class QStringListModel;
class QTabBar;
class QTreeView;
class QWidget;
class TabStrip;
class UserPrompts;
class Volumes;

// The drives, folders and files beside the editor. A double-click on a file
// puts an image tag or a link for it in place of the editor's selection. The
// four controls are children of the main window's client area; the main
// window places them.
//
// Setting the drive, the folder or the pattern from the program runs the
// change handler it raises at once, so each step has finished, lists
// included, when it returns.
class FilePanel : public QObject
{
    Q_OBJECT

public:
    // pageSource gives the page the addresses are written into: its own file (empty
    // while it has none), from which they are made relative, and its encoding.
    // Without a volume source the system's mounted volumes are used.
    FilePanel(QWidget *clientArea, EditorDocument &document, UserPrompts &prompts,
              std::function<FilePanelPieces::Page()> pageSource, std::unique_ptr<VolumeSource> volumeSource = nullptr);
    ~FilePanel() override;
    // Where the addresses inserted into a page without a file are
    // remembered, to be made relative to its file when it gets one.
    void setInsertedAddresses(InsertedAddresses *addresses) { m_inserted = addresses; }

    QTabBar *TabStrip1() const;
    QComboBox *Drive1() const;
    QTreeView *Dir1() const;
    QListView *File1() const { return m_file1; }
    // The widget behind the lists that draws the tab strip's page area.
    QWidget *tabPage() const { return m_tabPage; }

    // The panel's part of the main window's load: the home volume, the home
    // folder, and the Images tab's pattern.
    void Form_Load();

    void Drive1_Change();
    void Dir1_Change();
    void TabStrip1_Click();
    void File1_DblClick();

    // The selected tab, from 1.
    int selectedTab() const;
    // The current drive: the root path of the volume the drive list shows.
    QString drive() const;
    // Shows that volume in the drive list; a different one raises Drive1_Change.
    void setDrive(const QString &rootPath);
    // Reads the mounted volumes again, keeping the current drive.
    void refreshDrives();

    QString dirPath() const { return m_dirPath; }
    // Moves the folder list; a different folder raises Dir1_Change.
    void setDirPath(const QString &path);
    // The folders the folder list shows, top to bottom: the chain from the
    // volume's root to the current folder, then its sub-folders.
    QStringList dirEntries() const;

    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path);
    QString filePattern() const { return m_filePattern; }
    void setFilePattern(const QString &pattern);
    // The names the file list shows, in order.
    QStringList fileNames() const;
    QString selectedFileName() const;
    // The selected file's name as the file system holds it; it need not be
    // valid UTF-8.
    QByteArray selectedFileBytes() const;
    // Selects a file of the list by its name; false when it is not listed.
    bool selectFile(const QString &name);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void fillDriveList();
    void showFolder(const QString &path);
    void listFiles();
    int selectedRow() const;
    void watch(const QString &path);
    void folderChanged(const QString &path);

    EditorDocument &m_document;
    UserPrompts &m_prompts;
    std::function<FilePanelPieces::Page()> m_page;
    std::unique_ptr<Volumes> m_volumes;
    TabStrip *m_tabStrip1;
    QWidget *m_tabPage;
    DriveList *m_drive1;
    FolderList *m_dir1;
    QListView *m_file1;
    QStandardItemModel *m_dirModel;
    QStringListModel *m_fileModel;
    QFileSystemWatcher *m_watcher;
    QString m_dirPath;
    QString m_filePath;
    QString m_filePattern;
    // The listed names' bytes, row by row beside the names shown.
    QList<QByteArray> m_fileBytes;
    InsertedAddresses *m_inserted = nullptr;
};
