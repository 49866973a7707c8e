// The file panel on a temporary folder tree whose folders stand in for volumes.
#include "core/filepanel/filepanelpieces.h"
#include "core/files/nativepath.h"
#include "document/editordocument.h"
#include "shell/filepanel.h"
#include "support/foldervolumes.h"
#include "support/scriptedprompts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One byte of content is enough, as the lists under test go by file names. A failure here returns
// only from this helper, not from the test that called it.
void touch(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("x");
}

} // namespace

// Every test starts from the same tree, built by init() and removed by cleanup(). The helpers
// mostly drive the real widgets, with mouse events on the tabs, folders and files, and the tests
// then read the result back through the panel's accessors, the document text and the recorded
// prompts. Volumes are changed or made to fail through m_volumes while the panel is running.
class TestFilePanel : public QObject
{
    Q_OBJECT

private:
    // sys/                 the volume holding the home folder ("drive C:")
    //   home/ann/          the home folder: pictures, pages and others
    //     images/pic.jpg  site/page.html
    //   media/usb/         a second volume inside the first
    //     DCIM/a.jpg
    // far/                 a third volume, for the failures
    std::unique_ptr<QTemporaryDir> m_tree;
    QString m_sys, m_home, m_usb, m_far;
    // Name of the page being edited, which the callback given to the panel reads afresh at each
    // call, so a test can set it after the panel is built. Empty means the page has no file yet.
    QString m_pageFileName;
    // Parent of both the document and the panel, which are therefore not deleted by hand.
    std::unique_ptr<QWidget> m_client;
    EditorDocument *m_document = nullptr;
    // Records the messages in shown instead of opening boxes. It lives as long as the test object,
    // so init() has to clear it.
    ScriptedPrompts m_prompts;
    // Points at the object whose ownership init() moves into the panel. It may be used only while
    // the panel exists.
    FolderVolumes *m_volumes = nullptr;
    FilePanel *m_panel = nullptr;

    QString path(const QString &relative) const { return m_tree->filePath(relative); }
    // Looks the drive up by its root path, because the visible text can carry a label such as "
    // [FAR]". Choosing the row that is already current makes the combo box emit no change signal,
    // so a test that wants a drive chosen again has to move to another one first.
    void chooseDrive(const QString &root) { m_panel->Drive1()->setCurrentIndex(m_panel->Drive1()->findData(root)); }
    // Takes the panel's tab numbers, which start at 1, while QTabBar counts from 0: clickTab(1)
    // clicks the middle of tabRect(0).
    void clickTab(int index)
    {
        QTabBar *strip = m_panel->TabStrip1();
        const QRect rect = strip->tabRect(index - 1);
        QTest::mouseClick(strip, Qt::LeftButton, {}, rect.center());
    }
    // Searches the whole tree for the full path kept under Qt::UserRole + 1, as the display text
    // holds just the folder's own name. Gives an invalid index when the folder is not in the tree
    // at the moment, for example below a folder that has not been opened.
    QModelIndex dirIndex(const QString &folder) const
    {
        const QAbstractItemModel *model = m_panel->Dir1()->model();
        const QModelIndexList found =
            model->match(model->index(0, 0), Qt::UserRole + 1, folder, 1, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    // The folder must already be in the tree, so deep folders are reached one step at a time, as
    // in folderOnAnotherVolume().
    void doubleClickFolder(const QString &folder)
    {
        const QModelIndex index = dirIndex(folder);
        QVERIFY2(index.isValid(), qPrintable(folder));
        QTreeView *view = m_panel->Dir1();
        // A real double-click: the first click, then the second.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    void doubleClickFile(const QString &name)
    {
        QListView *view = m_panel->File1();
        // The row comes from fileNames(), which relies on that list having the same order as the
        // view's model.
        const int row = int(m_panel->fileNames().indexOf(name));
        QVERIFY2(row >= 0, qPrintable(name));
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        m_tree = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tree->isValid());
        m_sys = path(QStringLiteral("sys"));
        m_home = path(QStringLiteral("sys/home/ann"));
        m_usb = path(QStringLiteral("sys/media/usb"));
        m_far = path(QStringLiteral("far"));
        // mkpath() creates the parents too. The folder .config is there to show that hidden
        // folders stay out of the list.
        for (const char *folder :
             {"sys/home/ann/images", "sys/home/ann/site", "sys/home/ann/.config", "sys/media/usb/DCIM", "far/docs"})
            QVERIFY(QDir().mkpath(path(QString::fromLatin1(folder))));
        // Upper-case extensions, a name without extension and a hidden image are mixed in, so the
        // tab filters are tested for case and for hidden files.
        for (const char *file : {"me.JPG", "photo.gif", "scan.TIF", "logo.png", "notes.txt", "index.html", "old.HTM",
                                 "README", ".hidden.jpg", "images/pic.jpg", "site/page.html"})
            touch(m_home + QLatin1Char('/') + QString::fromLatin1(file));
        touch(m_usb + QStringLiteral("/DCIM/a.jpg"));
        touch(m_far + QStringLiteral("/f.jpg"));

        auto volumes = std::make_unique<FolderVolumes>();
        // Has to be taken before the std::move below, which leaves the local pointer null.
        m_volumes = volumes.get();
        // The home volume is deliberately not first, so a panel that simply took the first entry
        // would fail startState(). The root of usb lies inside sys, so a path can match two
        // volumes and the deeper one has to win.
        volumes->list = {{m_far, QStringLiteral("FAR")}, {m_sys, {}}, {m_usb, QStringLiteral("USB")}};
        volumes->home = m_home;
        // Qt Test runs all tests on one object, so values left by the previous test are reset
        // here.
        m_pageFileName.clear();
        m_prompts.clear();
        m_client = std::make_unique<QWidget>();
        m_client->resize(800, 600);
        m_document = new EditorDocument(m_client.get());
        m_panel = new FilePanel(
            m_client.get(), *m_document, m_prompts,
            [this] {
                return FilePanelPieces::Page{m_pageFileName, true};
            },
            std::move(volumes));
        // Nothing lays the controls out here, so they get fixed places; the mouse helpers need
        // real rectangles to click in.
        m_panel->TabStrip1()->setGeometry(0, 0, 233, 26);
        m_panel->Drive1()->setGeometry(16, 30, 193, 21);
        m_panel->Dir1()->setGeometry(16, 54, 193, 216);
        m_panel->File1()->setGeometry(16, 280, 193, 175);
        // Called once the controls have their geometry and before the window is shown;
        // startState() checks what it has filled in.
        m_panel->Form_Load();
        m_client->show();
        // The simulated clicks go to item rectangles in the window, so it has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(m_client.get()));
    }

    void cleanup()
    {
        // The panel follows changes in its folders, so it is destroyed before the tree is deleted
        // underneath it.
        m_client.reset();
        m_tree.reset();
    }

    void startState()
    {
        QCOMPARE(m_panel->selectedTab(), 1);
        QCOMPARE(m_panel->drive(), m_sys);
        // The volume sys has no label, so its entry is the bare path, without brackets.
        QCOMPARE(m_panel->Drive1()->currentText(), m_sys);
        QCOMPARE(m_panel->dirPath(), m_home);
        QCOMPARE(m_panel->filePath(), m_home);
        QCOMPARE(m_panel->filePattern(), QString::fromLatin1(FilePanelPieces::tabAt(1).pattern));
        QCOMPARE(m_panel->fileNames(), (QStringList{"logo.png", "me.JPG", "photo.gif", "scan.TIF"}));
        // The chain from the volume's root down, then the sub-folders; hidden ones stay out.
        QCOMPARE(m_panel->dirEntries(),
                 (QStringList{m_sys, m_sys + "/home", m_home, m_home + "/images", m_home + "/site"}));
        // The current row is the opened folder itself, not the root at the top of the chain.
        QCOMPARE(m_panel->Dir1()->currentIndex().data(Qt::UserRole + 1).toString(), m_home);
        QCOMPARE(m_panel->Drive1()->count(), 3);
        QCOMPARE(m_panel->Drive1()->itemText(0), m_far + QStringLiteral("  [FAR]"));
        QVERIFY(m_prompts.shown.isEmpty());

        QTabBar *strip = m_panel->TabStrip1();
        QCOMPARE(strip->count(), 3);
        QCOMPARE(strip->tabText(0), QStringLiteral("Images"));
        QCOMPARE(strip->tabText(1), QStringLiteral(" HTML Files"));
        QCOMPARE(strip->tabText(2), QStringLiteral("Other Files"));
        // Each control needs a name for screen readers; the object name tells which one failed.
        for (QWidget *control : {static_cast<QWidget *>(strip), static_cast<QWidget *>(m_panel->Drive1()),
                                 static_cast<QWidget *>(m_panel->Dir1()), static_cast<QWidget *>(m_panel->File1())})
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }

    void tabsFitTheirWidth()
    {
        // The design width at 96 DPI: every caption shows whole, no scroll arrows.
        QTabBar *strip = m_panel->TabStrip1();
        int right = 0;
        for (int i = 0; i < strip->count(); ++i) {
            const QRect rect = strip->tabRect(i);
            QVERIFY2(rect.width() >= strip->fontMetrics().horizontalAdvance(strip->tabText(i)),
                     qPrintable(strip->tabText(i)));
            right = std::max(right, rect.right());
        }
        // right() is the last pixel column inside a tab. With a strip 233 wide the last usable
        // column is 232, hence the strict comparison.
        QVERIFY(right < strip->width());
    }

    void tabFilters_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("names");
        // me.JPG and scan.TIF match despite their case, while .hidden.jpg is missing here and from
        // the other rows too.
        QTest::newRow("Images") << 1 << QStringList{"logo.png", "me.JPG", "photo.gif", "scan.TIF"};
        QTest::newRow("HTML Files") << 2 << QStringList{"index.html", "old.HTM"};
        // The order ignores case: README stands between photo.gif and scan.TIF, where a plain
        // comparison of character codes would put it first. The folders images and site are not
        // listed as files.
        QTest::newRow("Other Files") << 3 << QStringList{"index.html", "logo.png",  "me.JPG", "notes.txt",
                                                         "old.HTM",    "photo.gif", "README", "scan.TIF"};
    }
    void tabFilters()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, names);
        // Away first, so the click also changes the tab when it is tab 1.
        clickTab(tab == 3 ? 2 : 3);
        clickTab(tab);
        QCOMPARE(m_panel->selectedTab(), tab);
        QCOMPARE(m_panel->filePattern(), QString::fromLatin1(FilePanelPieces::tabAt(tab).pattern));
        QCOMPARE(m_panel->fileNames(), names);
        // Changing the filter must not move the panel to another folder.
        QCOMPARE(m_panel->dirPath(), m_home);
    }

    void tabClickKeepsTheFolderOnDriveC()
    {
        doubleClickFolder(m_home + "/images");
        QCOMPARE(m_panel->dirPath(), m_home + "/images");
        QCOMPARE(m_panel->fileNames(), QStringList{"pic.jpg"});
        clickTab(1); // the tab already selected
        QCOMPARE(m_panel->dirPath(), m_home + "/images");
        clickTab(3);
        QCOMPARE(m_panel->dirPath(), m_home + "/images");
        // This tab would show any visible file, but pic.jpg is the only one in the folder.
        QCOMPARE(m_panel->fileNames(), QStringList{"pic.jpg"});
    }

    void tabClickReturnsToDriveC()
    {
        chooseDrive(m_far);
        QCOMPARE(m_panel->dirPath(), m_far);
        QCOMPARE(m_panel->fileNames(), QStringList{"f.jpg"});
        clickTab(2);
        // The click brings back the home volume together with the folder last open on it, not the
        // volume's root.
        QCOMPARE(m_panel->drive(), m_sys);
        QCOMPARE(m_panel->dirPath(), m_home);
        QCOMPARE(m_panel->fileNames(), (QStringList{"index.html", "old.HTM"}));
        // Clicking the selected tab returns too.
        chooseDrive(m_far);
        // Tab 2 is still selected, so no change of tab is signalled; the return has to come from
        // the click itself.
        clickTab(2);
        QCOMPARE(m_panel->dirPath(), m_home);
        QVERIFY(m_prompts.shown.isEmpty());
    }

    void currentFolderPerVolume()
    {
        // Leaves a folder other than the starting one on sys, so coming back to it shows that the
        // place was remembered and not reset to home.
        doubleClickFolder(m_home + "/site");
        chooseDrive(m_far);
        QCOMPARE(m_panel->dirPath(), m_far); // not visited yet: its root
        QCOMPARE(m_panel->dirEntries(), (QStringList{m_far, m_far + "/docs"}));
        doubleClickFolder(m_far + "/docs");
        chooseDrive(m_sys);
        // The panel remembers one folder per volume: site for sys while far was open, and below
        // docs for far.
        QCOMPARE(m_panel->dirPath(), m_home + "/site");
        chooseDrive(m_far);
        QCOMPARE(m_panel->dirPath(), m_far + "/docs");
        // Up the chain by a double-click on the root.
        doubleClickFolder(m_far);
        QCOMPARE(m_panel->dirPath(), m_far);
    }

    void folderOnAnotherVolume()
    {
        // Walking from the root of sys into the mount point of usb: the list of
        // folders starts at usb's root and the drive list follows, quietly.
        doubleClickFolder(m_sys);
        doubleClickFolder(m_sys + "/media");
        // The folder media still belongs to sys; the volume changes only at usb, one level further
        // down.
        QCOMPARE(m_panel->drive(), m_sys);
        // Opening a folder is no drive change: no message even where one would fail.
        m_volumes->denied.insert(m_usb);
        doubleClickFolder(m_usb);
        QCOMPARE(m_panel->dirPath(), m_usb);
        QCOMPARE(m_panel->drive(), m_usb);
        // The chain starts at the root of usb, so sys, home and media are no longer in the list.
        QCOMPARE(m_panel->dirEntries(), (QStringList{m_usb, m_usb + "/DCIM"}));
        doubleClickFolder(m_usb + "/DCIM");
        QCOMPARE(m_panel->fileNames(), QStringList{"a.jpg"});
        // The drive is chosen from the list further down, and that does check access, so the
        // refusal has to be lifted first.
        m_volumes->denied.clear();
        chooseDrive(m_sys);
        // What sys remembers is media, the last folder on sys itself; usb and DCIM count for the
        // other volume.
        QCOMPARE(m_panel->dirPath(), m_sys + "/media");
        chooseDrive(m_usb);
        QCOMPARE(m_panel->dirPath(), m_usb + "/DCIM");
        QVERIFY(m_prompts.shown.isEmpty());
    }

    void driveFailures_data()
    {
        // Selects which failure driveFailures() sets up before it chooses the drive.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString drive = QStringLiteral("The drive that you indicated is invaild, please try again");
        QTest::newRow("not ready") << "unavailable" << drive << "Drive Error";
        QTest::newRow("gone") << "removed" << drive << "Drive Error";
        // A refused permission gets the general message and title, unlike the two rows above,
        // which share the drive message.
        QTest::newRow("permission denied")
            << "denied"
            << "You have done something, but I don't know what it is, please contact the software vendor"
            << "Unknown Error";
    }
    void driveFailures()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // Moves away from the starting folder, so lists that were kept can be told from lists that
        // were reset to home.
        doubleClickFolder(m_home + "/images");
        // Taken before the failure, to be compared with the list after it.
        const QStringList entries = m_panel->dirEntries();
        if (how == QLatin1String("unavailable"))
            m_volumes->unavailable.insert(m_far);
        else if (how == QLatin1String("removed"))
            QVERIFY(QDir(m_far).removeRecursively());
        else
            m_volumes->denied.insert(m_far);

        chooseDrive(m_far);
        QCOMPARE(m_prompts.shown.size(), 1);
        QCOMPARE(m_prompts.shown.first().text, text);
        QCOMPARE(m_prompts.shown.first().title, title);
        QCOMPARE(m_prompts.shown.first().buttons, UserPrompts::Buttons::Ok);
        // After a failure the drive list shows the new drive while the folder and file lists stay
        // where they were, so drive() and dirPath() name different volumes for a while.
        QCOMPARE(m_panel->drive(), m_far);
        QCOMPARE(m_panel->dirPath(), m_home + "/images");
        QCOMPARE(m_panel->dirEntries(), entries);
        QCOMPARE(m_panel->filePath(), m_home + "/images");
        QCOMPARE(m_panel->fileNames(), QStringList{"pic.jpg"});

        // Another drive moves the lists again; a tab click brings back drive C:.
        chooseDrive(m_usb);
        QCOMPARE(m_panel->dirPath(), m_usb);
        chooseDrive(m_far);
        // The failure is reported anew on each attempt, so the count goes from 1 to 2, and the
        // lists now stay on usb.
        QCOMPARE(m_prompts.shown.size(), 2);
        QCOMPARE(m_panel->dirPath(), m_usb);
        clickTab(2);
        QCOMPARE(m_panel->drive(), m_sys);
        // sys still remembers images, so neither failed attempt overwrote its folder. The message
        // count stays at 2 because the return itself succeeds.
        QCOMPARE(m_panel->dirPath(), m_home + "/images");
        QCOMPARE(m_prompts.shown.size(), 2);
    }

    void insertedPieces_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("folder"); // relative to the home folder
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("page"); // relative to the home folder; empty: no page file
        QTest::addColumn<QString>("piece");
        // Without a page file there is nothing to be relative to, so the address is the file name
        // alone, even for a picture in a sub-folder as in the next row.
        QTest::newRow("image, no page file") << 1 << ""
                                             << "me.JPG"
                                             << ""
                                             << "\r\n<IMG SRC=\"me.JPG\">\r\n";
        QTest::newRow("image, other folder, no page file") << 1 << "images"
                                                           << "pic.jpg"
                                                           << ""
                                                           << "\r\n<IMG SRC=\"pic.jpg\">\r\n";
        // The file p.html is never created; the address is worked out from the page's path and the
        // page need not exist.
        QTest::newRow("image, same folder") << 1 << ""
                                            << "photo.gif"
                                            << "p.html"
                                            << "\r\n<IMG SRC=\"photo.gif\">\r\n";
        QTest::newRow("image, sub-folder") << 1 << "images"
                                           << "pic.jpg"
                                           << "p.html"
                                           << "\r\n<IMG SRC=\"images/pic.jpg\">\r\n";
        // The page is in site and the picture in images, so the address goes up one level and down
        // again: ../images/pic.jpg.
        QTest::newRow("image, sibling folder") << 1 << "images"
                                               << "pic.jpg"
                                               << "site/p.html"
                                               << "\r\n<IMG SRC=\"../images/pic.jpg\">\r\n";
        QTest::newRow("link, html") << 2 << ""
                                    << "old.HTM"
                                    << ""
                                    << "\r\n<A HREF=\"old.HTM\">old.HTM</A>\r\n";
        QTest::newRow("link, parent folder") << 2 << ""
                                             << "index.html"
                                             << "site/p.html"
                                             << "\r\n<A HREF=\"../index.html\">index.html</A>\r\n";
        QTest::newRow("link, sub-folder") << 2 << "site"
                                          << "page.html"
                                          << "index.html"
                                          << "\r\n<A HREF=\"site/page.html\">page.html</A>\r\n";
        // The tab decides, not the kind of file: me.JPG gives an IMG on tab 1 and a link on tab 3.
        QTest::newRow("link to an image") << 3 << ""
                                          << "me.JPG"
                                          << ""
                                          << "\r\n<A HREF=\"me.JPG\">me.JPG</A>\r\n";
        QTest::newRow("link, no extension") << 3 << ""
                                            << "README"
                                            << ""
                                            << "\r\n<A HREF=\"README\">README</A>\r\n";
    }
    void insertedPieces()
    {
        QFETCH(int, tab);
        QFETCH(QString, folder);
        QFETCH(QString, file);
        QFETCH(QString, page);
        QFETCH(QString, piece);
        // Tab 1 is selected from the start. The tab and the folder have to be set before the
        // double-click, because the file must be visible in the list.
        if (tab != 1)
            clickTab(tab);
        if (!folder.isEmpty())
            doubleClickFolder(m_home + QLatin1Char('/') + folder);
        if (!page.isEmpty())
            m_pageFileName = m_home + QLatin1Char('/') + page;
        // The selection of 3 characters from position 3 is exactly "old", so the piece has to
        // replace it and leave the tags around it.
        m_document->startDocumentText(QStringLiteral("<P>old</P>"));
        m_document->SetSelectionStart(3);
        m_document->SetSelectionLength(3);
        doubleClickFile(file);
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("<P>") + piece + QStringLiteral("</P>"));
        // The caret ends up behind the piece, with each CR LF counted as two. For me.JPG the piece
        // is 22 characters long, so the caret is at 3 + 22 = 25.
        QCOMPARE(m_document->selectionStart(), 3 + piece.size());
        QCOMPARE(m_document->selectionLength(), 0);
        QVERIFY(m_prompts.shown.isEmpty());
    }

    void enterInsertsAndOpens()
    {
        m_document->startDocumentText(QString());
        QVERIFY(m_panel->selectFile(QStringLiteral("scan.TIF")));
        // Return in the file list does the same as a double-click; further down the keypad's Enter
        // does it for the folder list.
        QTest::keyClick(m_panel->File1(), Qt::Key_Return);
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("\r\n<IMG SRC=\"scan.TIF\">\r\n"));
        m_panel->Dir1()->setCurrentIndex(dirIndex(m_home + "/images"));
        QTest::keyClick(m_panel->Dir1(), Qt::Key_Enter);
        QCOMPARE(m_panel->dirPath(), m_home + "/images");
        // No file selected: nothing to insert.
        m_document->startDocumentText(QStringLiteral("x"));
        // Called directly, because a real double-click would first select the row under the mouse.
        m_panel->File1_DblClick();
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("x"));
    }

    void escapedNames()
    {
        // A space, quotation marks and angle brackets are legal in a file name here, but would
        // break the HTML if they were inserted as they are.
        const QString name = QStringLiteral("say \"<hi>\".jpg");
        touch(m_home + QLatin1Char('/') + name);
        m_panel->setFilePath(m_home); // the list reads its folder again
        m_document->startDocumentText(QString());
        doubleClickFile(name);
        // Inside the address the characters are percent-encoded: the space becomes %20, the
        // quotation mark %22, and the brackets %3C and %3E.
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("\r\n<IMG SRC=\"say%20%22%3Chi%3E%22.jpg\">\r\n"));
        clickTab(3);
        m_document->startDocumentText(QString());
        doubleClickFile(name);
        // The same name is written in two ways: percent-encoded in the address, and with HTML
        // entities in the visible text, where the space can stay.
        QCOMPARE(m_document->GetDocumentText(),
                 QStringLiteral("\r\n<A HREF=\"say%20%22%3Chi%3E%22.jpg\">say &quot;&lt;hi&gt;&quot;.jpg</A>\r\n"));
    }

    // Folders named in another encoding (here Latin-1, from an older system)
    // are listed as their files are, U+FFFD for the bytes that are not UTF-8,
    // can be entered, and give their files addresses from their own bytes.
    void folderNamedInAnotherEncoding()
    {
        // The paths are put together as bytes, because E9 and FF on their own are not valid UTF-8
        // and have no ordinary QString form.
        const QByteArray home = NativePath::toBytes(m_home);
        const QByteArray cafe = home + "/caf\xE9";
        const QByteArray sub = cafe + "/sub\xFF";
        // The order matters: sub lies inside cafe, and && stops before the second call if the
        // first one fails.
        QVERIFY(::mkdir(cafe.constData(), 0755) == 0 && ::mkdir(sub.constData(), 0755) == 0);
        // Also runs when a check below returns early. Files go before folders and the inner folder
        // before the outer one, since rmdir() removes only empty folders.
        const auto removed = qScopeGuard([&] {
            ::unlink((sub + "/deep.jpg").constData());
            ::unlink((cafe + "/pic.jpg").constData());
            ::rmdir(sub.constData());
            ::rmdir(cafe.constData());
        });
        // A failed open() gives -1, for which close() fails as well, so one check covers both
        // calls.
        for (const QByteArray &file : {cafe + "/pic.jpg", sub + "/deep.jpg"})
            QVERIFY(::close(::open(file.constData(), O_CREAT | O_WRONLY, 0644)) == 0);
        // These strings stand for the folders in the panel's paths and comparisons; the text on
        // screen is a different one, with U+FFFD.
        const QString cafePath = NativePath::fromBytes(cafe);
        const QString subPath = NativePath::fromBytes(sub);
        // Going into images and back makes the panel read the home folder again, so the new folder
        // appears without waiting for a change notice.
        doubleClickFolder(m_home + "/images");
        doubleClickFolder(m_home);

        QVERIFY(m_panel->dirEntries().contains(cafePath));
        QCOMPARE(dirIndex(cafePath).data().toString(), QStringLiteral("caf\uFFFD"));
        doubleClickFolder(cafePath);
        QCOMPARE(m_panel->dirPath(), cafePath);
        QCOMPARE(m_panel->fileNames(), QStringList{"pic.jpg"});
        // The last two entries are the opened folder, which ends the chain, and its single
        // sub-folder.
        QCOMPARE(m_panel->dirEntries().mid(m_panel->dirEntries().size() - 2), (QStringList{cafePath, subPath}));
        QCOMPARE(dirIndex(subPath).data().toString(), QStringLiteral("sub\uFFFD"));

        m_pageFileName = m_home + QStringLiteral("/site/page.html");
        m_document->startDocumentText(QString());
        doubleClickFile(QStringLiteral("pic.jpg"));
        // The address carries the byte found on disk, %E9. Going through UTF-8 would give %C3%A9,
        // which names another file.
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("\r\n<IMG SRC=\"../caf%E9/pic.jpg\">\r\n"));

        doubleClickFolder(subPath);
        QCOMPARE(m_panel->dirPath(), subPath);
        QCOMPARE(dirIndex(subPath).data().toString(), QStringLiteral("sub\uFFFD"));
        // The parent is now just a link in the chain and has to keep its readable name as well.
        QCOMPARE(dirIndex(cafePath).data().toString(), QStringLiteral("caf\uFFFD"));
        QCOMPARE(m_panel->fileNames(), QStringList{"deep.jpg"});
        m_document->startDocumentText(QString());
        doubleClickFile(QStringLiteral("deep.jpg"));
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("\r\n<IMG SRC=\"../caf%E9/sub%FF/deep.jpg\">\r\n"));
        // A page of its own in that folder: the name alone.
        m_pageFileName = subPath + QStringLiteral("/page.html");
        m_document->startDocumentText(QString());
        doubleClickFile(QStringLiteral("deep.jpg"));
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("\r\n<IMG SRC=\"deep.jpg\">\r\n"));

        // Away to another drive and back: the folder is there to return to.
        chooseDrive(m_far);
        chooseDrive(m_sys);
        QCOMPARE(m_panel->dirPath(), subPath);
        QVERIFY(m_prompts.shown.isEmpty());
    }

    void folderThatCannotBeListed()
    {
        // A folder that is gone shows empty and nothing fails.
        doubleClickFolder(m_home + "/images");
        QVERIFY(QDir(m_home + "/images").removeRecursively());
        // Sets the path directly, as a folder that does not exist has no row to double-click.
        m_panel->setDirPath(m_home + "/images/deeper");
        QCOMPARE(m_panel->dirPath(), m_home + "/images/deeper");
        QCOMPARE(m_panel->fileNames(), QStringList());
        QCOMPARE(m_panel->dirEntries().last(), m_home + "/images/deeper");
        QVERIFY(m_prompts.shown.isEmpty());
        // Coming back to the volume later opens the nearest folder still there.
        chooseDrive(m_far);
        chooseDrive(m_sys);
        // Both deeper and images are gone, so the way up ends at the home folder.
        QCOMPARE(m_panel->dirPath(), m_home);
    }

    void listsFollowTheFolder()
    {
        touch(m_home + QStringLiteral("/new.gif"));
        // Changes on disk are noticed some time later through the event loop, so this check is
        // repeated until it holds or times out. A plain QVERIFY would run too early.
        QTRY_VERIFY(m_panel->fileNames().contains(QStringLiteral("new.gif")));
        QVERIFY(QDir(m_home).mkdir(QStringLiteral("more")));
        QTRY_VERIFY(m_panel->dirEntries().contains(m_home + QStringLiteral("/more")));
        // A file is selected before another one is removed, to show that reading the list again
        // does not lose the selection.
        QVERIFY(m_panel->selectFile(QStringLiteral("me.JPG")));
        QVERIFY(QFile::remove(m_home + QStringLiteral("/photo.gif")));
        QTRY_VERIFY(!m_panel->fileNames().contains(QStringLiteral("photo.gif")));
        QCOMPARE(m_panel->selectedFileName(), QStringLiteral("me.JPG"));
    }

    void driveListReadAgain()
    {
        const QString stick = path(QStringLiteral("stick"));
        QVERIFY(QDir().mkpath(stick));
        // Changing the volume list does not reach the panel by itself; refreshDrives() has to be
        // called.
        m_volumes->list.append({stick, QStringLiteral("STICK")});
        m_panel->refreshDrives();
        QCOMPARE(m_panel->Drive1()->count(), 4);
        // The refilled list keeps the chosen drive instead of falling back to its first entry.
        QCOMPARE(m_panel->drive(), m_sys);
        chooseDrive(stick);
        QCOMPARE(m_panel->dirPath(), stick);
        // Unplugged: it stays shown while chosen; choosing it again tells the user.
        m_volumes->list.removeLast();
        m_volumes->unavailable.insert(stick);
        m_panel->refreshDrives();
        // The stick has left the volume list, but its entry stays because it is the current one.
        QCOMPARE(m_panel->drive(), stick);
        chooseDrive(m_sys);
        m_panel->refreshDrives();
        // Once another drive is chosen, the next refresh drops the entry, and findData() gives -1
        // for a root it does not hold.
        QCOMPARE(m_panel->Drive1()->findData(stick), -1);
        // Refreshing is silent, even while the chosen volume is unavailable.
        QVERIFY(m_prompts.shown.isEmpty());
    }
};

QTEST_MAIN(TestFilePanel)
#include "tst_filepanel.moc"
