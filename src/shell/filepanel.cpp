/*
 * Runs the panel of tabs, drives, folders and files from which pieces are inserted into the
 * document. Control flows downwards: a tab sets the file pattern and goes back to the home drive,
 * a drive opens a folder through setDirPath(), and that rebuilds the folder tree and then, through
 * Dir1_Change(), the file list. Choosing a file builds a piece for the selected tab and puts it in
 * place of the editor's selection. File names are kept as raw bytes in m_fileBytes, row for row
 * with the names shown in m_fileModel, so the two must be changed together. The constructor only
 * builds and connects the widgets; Form_Load() chooses the first folder and pattern.
 */
#include "shell/filepanel.h"

#include "core/filepanel/volumes.h"
#include "core/files/nativepath.h"
#include "document/editordocument.h"
#include "document/insertedaddresses.h"
#include "document/userprompts.h"
#include "shell/drivelist.h"
#include "shell/folderlist.h"
#include "shell/tabstrip.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QKeyEvent>
#include <QListView>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyle>
#include <QTreeView>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Tree items carry their full path under this role, because the text shown is only a display form
// of the name and cannot be turned back into a path.
constexpr int kPathRole = Qt::UserRole + 1;

// Makes a path absolute and removes "..", "." and doubled slashes: "/home/a/../b/" becomes
// "/home/b". Links are not resolved. setDirPath() relies on this form to see that two spellings
// name one folder.
QString cleanFolder(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The root is its own parent, "/" giving "/"; the loops that climb with this function use that as
// their end.
QString parentFolder(const QString &path) { return QFileInfo(path).path(); }

bool isEnterKey(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The folder's plain files or its sub-folders (links to them included) by
// their names' bytes, hidden ones left out as the system's own lists do. Read
// from the system directly: Qt's own listing passes over names that are not
// valid UTF-8.
QList<QByteArray> entryNames(const QString &folder, bool folders)
{
    QList<QByteArray> names;
    // A folder that cannot be opened gives an empty list, just as an empty folder does.
    DIR *dir = ::opendir(NativePath::toBytes(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        // The test also drops "." and "..", which readdir returns along with the real entries.
        if (entry->d_name[0] == '.')
            continue;
        struct stat info;
        // Flag 0 makes fstatat follow links, so a link to a folder counts as a folder, while a
        // broken link fails and is left out. Devices, sockets and pipes match neither kind.
        if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 &&
            (folders ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)))
            names.append(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

// A name in both its forms: shown is for the eye and the sorting, bytes for finding the file
// again. Different bytes may be shown alike, so only bytes identify an entry.
struct Entry
{
    QString shown;
    QByteArray bytes;
};

// In the order of the folder list: by the locale, letter case aside; names
// shown alike keep one order.
void sortAsShown(QList<Entry> &entries)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(entries.begin(), entries.end(), [&collator](const Entry &a, const Entry &b) {
        const int order = collator.compare(a.shown, b.shown);
        // std::sort does not keep the order of equal elements, so the bytes decide ties: "A.txt"
        // and "a.txt" compare equal here, and "A.txt" comes first because its first byte is
        // smaller.
        return order != 0 ? order < 0 : a.bytes < b.bytes;
    });
}

} // namespace

// The widgets are children of clientArea, while the models and the watcher belong to the panel. A
// null volumeSource means the system's own volumes; another one can be passed in to replace them.
FilePanel::FilePanel(QWidget *clientArea, EditorDocument &document, UserPrompts &prompts,
                     std::function<FilePanelPieces::Page()> pageSource, std::unique_ptr<VolumeSource> volumeSource)
    : QObject(clientArea)
    , m_document(document)
    , m_prompts(prompts)
    , m_page(std::move(pageSource))
    , m_volumes(
          std::make_unique<Volumes>(volumeSource ? std::move(volumeSource) : std::make_unique<SystemVolumeSource>()))
    , m_tabStrip1(new TabStrip(clientArea))
    , m_tabPage(new QFrame(clientArea))
    , m_drive1(new DriveList(clientArea))
    , m_dir1(new FolderList(clientArea))
    , m_file1(new QListView(clientArea))
    , m_dirModel(new QStandardItemModel(this))
    , m_fileModel(new QStringListModel(this))
    , m_watcher(new QFileSystemWatcher(this))
{
    using namespace FilePanelPieces;

    m_tabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    for (const Tab &tab : tabs())
        m_tabStrip1->addTab(QString::fromLatin1(tab.caption));
    m_tabStrip1->setAccessibleName(Texts::tabStripName());
    // The page drawn behind the lists, joined to the tabs above it.
    auto *page = static_cast<QFrame *>(m_tabPage);
    page->setObjectName(QStringLiteral("TabStrip1Page"));
    page->setFrameShape(QFrame::StyledPanel);
    page->setFocusPolicy(Qt::NoFocus);

    m_drive1->setObjectName(QStringLiteral("Drive1"));
    m_drive1->setAccessibleName(Texts::driveListName());
    m_drive1->setBeforePopup([this] { refreshDrives(); });
    fillDriveList();

    m_dir1->setObjectName(QStringLiteral("Dir1"));
    m_dir1->setAccessibleName(Texts::folderListName());
    m_dir1->setModel(m_dirModel);
    m_dir1->setIndentation(m_dir1->fontMetrics().averageCharWidth() * 2);
    m_dir1->installEventFilter(this);

    m_file1->setObjectName(QStringLiteral("File1"));
    m_file1->setAccessibleName(Texts::fileListName());
    m_file1->setModel(m_fileModel);
    m_file1->setUniformItemSizes(true);
    m_file1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_file1->installEventFilter(this);
    // Reached by the keyboard, the list frames its first file without selecting
    // it, and Enter would put in nothing: the framed file is the chosen one.
    connect(m_file1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        if (current.isValid() && m_file1->hasFocus() && !m_file1->selectionModel()->isSelected(current))
            m_file1->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    });

    // Connected only after the tabs were added: the first tab added becomes current, and that
    // would already run TabStrip1_Click().
    connect(m_tabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });
    // A click on the tab already selected is a click on a tab too.
    connect(m_tabStrip1, &QTabBar::tabBarClicked, this, [this](int index) {
        // tabBarClicked comes before the tab changes, so a click on another tab still differs from
        // currentIndex() here and is left to currentChanged. That way one click is not handled
        // twice. An index of -1 is a click beside the tabs.
        if (index >= 0 && index == m_tabStrip1->currentIndex())
            TabStrip1_Click();
    });
    connect(m_drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
    connect(m_dir1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { setDirPath(index.data(kPathRole).toString()); });
    connect(m_file1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        m_file1->setCurrentIndex(index);
        File1_DblClick();
    });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FilePanel::folderChanged);
}

FilePanel::~FilePanel() = default;

QTabBar *FilePanel::TabStrip1() const { return m_tabStrip1; }

QComboBox *FilePanel::Drive1() const { return m_drive1; }

QTreeView *FilePanel::Dir1() const { return m_dir1; }

void FilePanel::Form_Load()
{
    // The home volume and the home folder, without the messages a drive
    // change could show: the window must open whatever the home folder's state.
    {
        const QSignalBlocker blocker(m_drive1);
        m_drive1->setCurrentIndex(m_drive1->findData(m_volumes->homeRoot()));
    }
    QString start = m_volumes->homeFolder();
    // Climbs to the nearest folder that exists: with "/home/x" missing, the panel starts in
    // "/home". The second test ends the loop at the root.
    while (!QFileInfo(start).isDir() && parentFolder(start) != start)
        start = parentFolder(start);
    setDirPath(start);
    {
        const QSignalBlocker blocker(m_tabStrip1);
        m_tabStrip1->setCurrentIndex(0);
    }
    // The blocked tab signal would have set the pattern, so it is set here by hand, from the first
    // tab.
    setFilePattern(QString::fromLatin1(FilePanelPieces::tabAt(1).pattern));
}

void FilePanel::Drive1_Change()
{
    const QString root = drive();
    // No entry is current, so there is nothing to open.
    if (root.isEmpty())
        return;
    // When opening fails, only a message is shown; the folder and file lists stay as they were.
    const Volumes::Opened opened = m_volumes->open(root);
    switch (opened.error) {
    case Volumes::OpenError::None: setDirPath(opened.folder); return;
    case Volumes::OpenError::DeviceUnavailable:
        m_prompts.showMessage(FilePanelPieces::Texts::driveError(), FilePanelPieces::Texts::driveErrorTitle());
        return;
    case Volumes::OpenError::Other:
        m_prompts.showMessage(FilePanelPieces::Texts::unknownError(), FilePanelPieces::Texts::unknownErrorTitle());
        return;
    }
}

void FilePanel::Dir1_Change() { setFilePath(m_dirPath); }

void FilePanel::TabStrip1_Click()
{
    const int index = selectedTab();
    // Raises Drive1_Change(), and with it a change of folder, only when another drive was shown.
    // On the home drive already, the current folder stays and only the pattern changes.
    setDrive(m_volumes->homeRoot());
    setFilePattern(QString::fromLatin1(FilePanelPieces::tabAt(index).pattern));
}

void FilePanel::File1_DblClick()
{
    // Empty when no file is selected; the document is then left untouched.
    const QByteArray name = selectedFileBytes();
    if (name.isEmpty())
        return;
    const FilePanelPieces::Page page = m_page ? m_page() : FilePanelPieces::Page();
    const QString piece = FilePanelPieces::pieceFor(selectedTab(), m_filePath, name, page);
    // Read before the replacement, which moves the selection; it is where the piece will begin.
    const qsizetype at = m_document.selectionStart();
    m_document.ReplaceSelection(piece);
    // Only pieces put into a page without a file name are remembered, with the folder and name
    // they came from.
    if (m_inserted && page.fileName.isEmpty()) {
        // The address stands between the piece's first two quote marks.
        const qsizetype open = piece.indexOf(u'"') + 1;
        // For a piece <a href="x.htm"> put in at 100, the first quote is at 8, so open is 9 and
        // the second quote is at 14: the address starts at 109 and is 5 long.
        m_inserted->remember(at + open, piece.indexOf(u'"', open) - open, m_filePath, name);
    }
    // The next keys are for the page, after the piece: left in the list they
    // would pick files by their first letters, and Enter would insert again.
    m_document.FocusEditor();
}

// Tabs count from 1 for tabAt() and pieceFor(), while Qt counts from 0.
int FilePanel::selectedTab() const { return m_tabStrip1->currentIndex() + 1; }

QString FilePanel::drive() const { return m_drive1->currentData().toString(); }

void FilePanel::setDrive(const QString &rootPath)
{
    int index = m_drive1->findData(rootPath);
    // The drive may have been mounted after the list was filled, so the volumes are read once more
    // before giving up. A drive still not found leaves the choice as it is.
    if (index < 0) {
        refreshDrives();
        index = m_drive1->findData(rootPath);
    }
    if (index >= 0)
        m_drive1->setCurrentIndex(index);
}

void FilePanel::fillDriveList()
{
    // The choice is kept by path, not by row, since drives may have come or gone. The signals are
    // blocked because clearing and filling the box changes its current entry, and each change
    // would otherwise open a folder through Drive1_Change().
    const QString current = drive();
    const QSignalBlocker blocker(m_drive1);
    m_drive1->clear();
    for (const Volume &volume : m_volumes->list())
        m_drive1->addItem(Volumes::entryText(volume), volume.rootPath);
    // A drive gone since it was chosen stays shown until another is chosen.
    if (!current.isEmpty() && m_drive1->findData(current) < 0)
        m_drive1->addItem(current, current);
    m_drive1->setCurrentIndex(m_drive1->findData(current));
}

void FilePanel::refreshDrives()
{
    m_volumes->refresh();
    fillDriveList();
}

void FilePanel::setDirPath(const QString &path)
{
    const QString clean = cleanFolder(path);
    // Opening the folder already shown does nothing. Code that needs it read again calls
    // showFolder() directly, as folderChanged() does.
    if (clean == m_dirPath)
        return;
    // showFolder() sets m_dirPath, which Dir1_Change() then passes on to the file list, so the
    // order matters.
    showFolder(clean);
    Dir1_Change();
}

// Rebuilds the tree as the chain of folders from the volume's root down to path, with path's
// sub-folders below it. The file list is not touched; callers bring it up to date afterwards.
void FilePanel::showFolder(const QString &path)
{
    // Read before the model is cleared, so that a sub-folder highlighted before a refresh is
    // highlighted again after it.
    const QString selected = m_dir1->currentIndex().data(kPathRole).toString();
    m_dirPath = path;
    m_volumes->remember(path);
    const QString root = m_volumes->rootOf(path);
    const QString chainRoot = root.isEmpty() ? QDir::rootPath() : root;

    QStringList chain;
    // For "/media/usb/a" on a volume at "/media/usb" the chain is "/media/usb", "/media/usb/a".
    // Should chainRoot never be met on the way up, the loop ends at the file system's root.
    for (QString folder = path;; folder = parentFolder(folder)) {
        chain.prepend(folder);
        if (folder == chainRoot || parentFolder(folder) == folder)
            break;
    }

    m_dirModel->clear();
    // The hidden header is still read out; without a label it would be "1".
    m_dirModel->setHorizontalHeaderLabels({m_dir1->accessibleName()});
    const QIcon openIcon = m_dir1->style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = m_dir1->style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto makeItem = [](const QIcon &icon, const QString &text, const QString &folder) {
        auto *item = new QStandardItem(icon, text);
        item->setData(folder, kPathRole);
        item->setEditable(false);
        return item;
    };
    QStandardItem *parent = m_dirModel->invisibleRootItem();
    for (const QString &folder : chain) {
        // The top item shows its full path, the ones below it only their last part.
        const QString name = parent == m_dirModel->invisibleRootItem() ? folder : QFileInfo(folder).fileName();
        QStandardItem *item = makeItem(openIcon, FilePanelPieces::displayName(NativePath::toBytes(name)), folder);
        parent->appendRow(item);
        parent = item;
    }
    QStandardItem *current = parent;
    QStandardItem *toSelect = current;
    // A folder that cannot be read lists no sub-folders.
    QList<Entry> subfolders;
    // Braces evaluate their parts from left to right, so displayName() reads the bytes before they
    // are moved away. With parentheses that order would not be certain.
    for (QByteArray &bytes : entryNames(path, true))
        subfolders.append({FilePanelPieces::displayName(bytes), std::move(bytes)});
    sortAsShown(subfolders);
    for (const Entry &subfolder : std::as_const(subfolders)) {
        const QString folder = QDir::cleanPath(path + u'/' + NativePath::fromBytes(subfolder.bytes));
        QStandardItem *item = makeItem(closedIcon, subfolder.shown, folder);
        current->appendRow(item);
        if (item->data(kPathRole).toString() == selected)
            toSelect = item;
    }
    // The items are all new and start collapsed; without this the current folder would be hidden
    // inside its parents.
    m_dir1->expandAll();
    m_dir1->setCurrentIndex(toSelect->index());
    m_dir1->scrollTo(toSelect->index());

    // The drive list follows a folder opened on another volume; nothing is
    // opened again, so this raises no drive change.
    if (!root.isEmpty() && root != drive()) {
        const QSignalBlocker blocker(m_drive1);
        int index = m_drive1->findData(root);
        if (index < 0) {
            fillDriveList();
            index = m_drive1->findData(root);
        }
        m_drive1->setCurrentIndex(index);
    }
    watch(path);
}

// Lists the paths in the order the tree shows them, each folder before what lies inside it.
QStringList FilePanel::dirEntries() const
{
    QStringList entries;
    std::function<void(const QStandardItem *)> walk = [&](const QStandardItem *item) {
        for (int row = 0; row < item->rowCount(); ++row) {
            entries.append(item->child(row)->data(kPathRole).toString());
            walk(item->child(row));
        }
    };
    walk(m_dirModel->invisibleRootItem());
    return entries;
}

void FilePanel::setFilePath(const QString &path)
{
    // An empty path stands for no folder, and listFiles() then shows no files.
    m_filePath = path.isEmpty() ? QString() : cleanFolder(path);
    listFiles();
}

void FilePanel::setFilePattern(const QString &pattern)
{
    m_filePattern = pattern;
    listFiles();
}

void FilePanel::listFiles()
{
    // Taken before m_fileBytes is rebuilt, as it is looked up there by row.
    const QByteArray selected = selectedFileBytes();
    QList<Entry> entries;
    if (!m_filePath.isEmpty()) {
        const FilePanelPieces::PatternList patterns(m_filePattern);
        for (QByteArray &bytes : entryNames(m_filePath, false)) {
            QString shown = FilePanelPieces::displayName(bytes);
            // The pattern is tested against the name as shown, not against its bytes.
            if (patterns.matches(shown))
                entries.append({std::move(shown), std::move(bytes)});
        }
    }
    sortAsShown(entries);
    QStringList names;
    m_fileBytes.clear();
    for (const Entry &entry : std::as_const(entries)) {
        names.append(entry.shown);
        m_fileBytes.append(entry.bytes);
    }
    m_fileModel->setStringList(names);
    // The selection follows the file, not the row: a file that moved down because another was
    // added stays selected. If it is gone or no longer matches the pattern, nothing is selected
    // again.
    const qsizetype row = selected.isEmpty() ? -1 : m_fileBytes.indexOf(selected);
    if (row >= 0)
        m_file1->setCurrentIndex(m_fileModel->index(int(row)));
}

QStringList FilePanel::fileNames() const { return m_fileModel->stringList(); }

int FilePanel::selectedRow() const
{
    const QModelIndex index = m_file1->currentIndex();
    // A current row that is merely framed does not count as chosen. The size test keeps the row
    // usable as an index into m_fileBytes.
    if (!index.isValid() || !m_file1->selectionModel()->isSelected(index) || index.row() >= m_fileBytes.size())
        return -1;
    return index.row();
}

QString FilePanel::selectedFileName() const
{
    const int row = selectedRow();
    return row < 0 ? QString() : fileNames().at(row);
}

QByteArray FilePanel::selectedFileBytes() const
{
    const int row = selectedRow();
    return row < 0 ? QByteArray() : m_fileBytes.at(row);
}

bool FilePanel::selectFile(const QString &name)
{
    // Searches the names as shown; of several shown alike, the first is taken. When the name is
    // not listed, the selection stays.
    const int row = int(m_fileModel->stringList().indexOf(name));
    if (row < 0)
        return false;
    m_file1->setCurrentIndex(m_fileModel->index(row));
    return true;
}

void FilePanel::watch(const QString &path)
{
    const QStringList watched = m_watcher->directories();
    // Every refresh comes through here, so a watch already in place is kept instead of being
    // removed and set up again.
    if (watched.size() == 1 && watched.first() == path)
        return;
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    // A folder deleted meanwhile cannot be watched and is passed over.
    if (QFileInfo(path).isDir())
        m_watcher->addPath(path);
}

void FilePanel::folderChanged(const QString &path)
{
    // Files saved, copied or removed meanwhile show up without walking away
    // and back.
    if (path != m_dirPath)
        return;
    // setDirPath() would return at once for the folder already shown, so the tree and the file
    // list are each refreshed directly.
    showFolder(m_dirPath);
    listFiles();
}

bool FilePanel::eventFilter(QObject *watched, QEvent *event)
{
    // Enter does what a double-click does, for those who work from the keyboard.
    if (watched == m_dir1 && isEnterKey(event)) {
        const QModelIndex index = m_dir1->currentIndex();
        if (index.isValid())
            setDirPath(index.data(kPathRole).toString());
        // Enter is used up even when nothing is current, so the tree does not act on it as well.
        return true;
    }
    if (watched == m_file1 && isEnterKey(event)) {
        File1_DblClick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
