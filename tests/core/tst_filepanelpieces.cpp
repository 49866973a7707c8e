// The file panel's pure parts: pattern matching, the inserted pieces, the
// addresses they carry, which volumes count as drives, and the per-volume
// current folder.
#include "support/foldervolumes.h"
#include "core/filepanelpieces.h"
#include "core/volumes.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace FilePanelPieces;

class TestFilePanelPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void tabTable()
    {
        QCOMPARE(tabs().size(), std::size_t(3));
        QCOMPARE(QString::fromLatin1(tabAt(1).caption), QStringLiteral("Images"));
        QCOMPARE(QString::fromLatin1(tabAt(2).caption), QStringLiteral(" HTML Files"));
        QCOMPARE(QString::fromLatin1(tabAt(3).caption), QStringLiteral("Other Files"));
        QCOMPARE(QString::fromLatin1(tabAt(1).pattern), QStringLiteral("*.jpg;*.gif;*.tif"));
        QCOMPARE(QString::fromLatin1(tabAt(2).pattern), QStringLiteral("*.htm;*.html"));
        QCOMPARE(QString::fromLatin1(tabAt(3).pattern), QStringLiteral("*.*"));
    }

    void patterns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("patterns");
        QTest::addColumn<bool>("matches");
        const QString images = QStringLiteral("*.jpg;*.gif;*.tif");
        const QString html = QStringLiteral("*.htm;*.html");
        const QString all = QStringLiteral("*.*");
        QTest::newRow("lower case") << "me.jpg" << images << true;
        QTest::newRow("upper case") << "PHOTO.JPG" << images << true;
        QTest::newRow("mixed case, last pattern") << "Scan.Tif" << images << true;
        QTest::newRow("other extension") << "me.jpeg" << images << false;
        QTest::newRow("extension inside the name") << "me.jpg.txt" << images << false;
        QTest::newRow("no extension, images") << "jpg" << images << false;
        QTest::newRow("htm") << "OLD.HTM" << html << true;
        QTest::newRow("html") << "index.html" << html << true;
        QTest::newRow("htmx") << "index.htmx" << html << false;
        QTest::newRow("all, with dot") << "notes.txt" << all << true;
        QTest::newRow("all, no dot") << "README" << all << true;
        QTest::newRow("all, several dots") << "a.b.c" << all << true;
        QTest::newRow("space in the name") << "my photo.gif" << images << true;
        QTest::newRow("brackets are no class") << "x[1].jpg" << images << true;
        QTest::newRow("spaces around patterns") << "a.gif"
                                                << " *.jpg ; *.gif " << true;
        QTest::newRow("empty list") << "a.gif"
                                    << "" << false;
    }
    void patterns()
    {
        QFETCH(QString, name);
        QFETCH(QString, patterns);
        QFETCH(bool, matches);
        QCOMPARE(PatternList(patterns).matches(name), matches);
    }

    void piecesByteForByte()
    {
        QCOMPARE(imagePiece(QStringLiteral("me.jpg")), QStringLiteral("\r\n<IMG SRC=\"me.jpg\">\r\n"));
        QCOMPARE(linkPiece(QStringLiteral("page.html"), QStringLiteral("page.html")),
                 QStringLiteral("\r\n<A HREF=\"page.html\">page.html</A>\r\n"));
        QCOMPARE(linkPiece(QStringLiteral("../other/page.html"), QStringLiteral("page.html")),
                 QStringLiteral("\r\n<A HREF=\"../other/page.html\">page.html</A>\r\n"));
    }

    void escaping_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "me.jpg"
                               << "me.jpg";
        QTest::newRow("quote") << "say \"hi\".jpg"
                               << "say &quot;hi&quot;.jpg";
        QTest::newRow("angle brackets") << "<b>.gif"
                                        << "&lt;b&gt;.gif";
        QTest::newRow("ampersand as it stands") << "a&b.jpg"
                                                << "a&b.jpg";
        QTest::newRow("apostrophe, non-ASCII") << "l'\u00e9t\u00e9.jpg"
                                               << "l'\u00e9t\u00e9.jpg";
        QTest::newRow("upper case kept") << "PHOTO.JPG"
                                         << "PHOTO.JPG";
    }
    void escaping()
    {
        QFETCH(QString, name);
        QFETCH(QString, escaped);
        QCOMPARE(escapeName(name), escaped);
        QCOMPARE(imagePiece(name), QStringLiteral("\r\n<IMG SRC=\"") + escaped + QStringLiteral("\">\r\n"));
        QCOMPARE(linkPiece(name, name), QStringLiteral("\r\n<A HREF=\"") + escaped + QStringLiteral("\">") + escaped +
                                            QStringLiteral("</A>\r\n"));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("address");
        QTest::newRow("no page file yet") << "/w/site/images/me.jpg"
                                          << ""
                                          << "me.jpg";
        QTest::newRow("same folder") << "/w/site/me.jpg"
                                     << "/w/site/index.html"
                                     << "me.jpg";
        QTest::newRow("same folder, other spelling") << "/w/site/./x/../me.jpg"
                                                     << "/w/site//index.html"
                                                     << "me.jpg";
        QTest::newRow("sub-folder") << "/w/site/images/me.jpg"
                                    << "/w/site/index.html"
                                    << "images/me.jpg";
        QTest::newRow("deeper sub-folder") << "/w/site/a/b/c.gif"
                                           << "/w/site/index.html"
                                           << "a/b/c.gif";
        QTest::newRow("sibling folder") << "/w/other/page.html"
                                        << "/w/site/index.html"
                                        << "../other/page.html";
        QTest::newRow("parent folder") << "/w/top.html"
                                       << "/w/site/index.html"
                                       << "../top.html";
        QTest::newRow("far away") << "/x/y/z.tif"
                                  << "/w/site/index.html"
                                  << "../../x/y/z.tif";
        QTest::newRow("space in a folder") << "/w/site/my pics/a.jpg"
                                           << "/w/site/p.htm"
                                           << "my pics/a.jpg";
    }
    void addresses()
    {
        QFETCH(QString, file);
        QFETCH(QString, page);
        QFETCH(QString, address);
        QCOMPARE(addressFor(file, page), address);
    }

    void sameFolderThroughALink()
    {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        QVERIFY(QDir(tree.path()).mkpath(QStringLiteral("real")));
        QVERIFY(QFile::link(tree.filePath(QStringLiteral("real")), tree.filePath(QStringLiteral("alias"))));
        QCOMPARE(
            addressFor(tree.filePath(QStringLiteral("real/me.jpg")), tree.filePath(QStringLiteral("alias/p.html"))),
            QStringLiteral("me.jpg"));
    }

    void pieceForTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("piece");
        QTest::newRow("images tab") << 1 << "/w/s/me.jpg"
                                    << ""
                                    << "\r\n<IMG SRC=\"me.jpg\">\r\n";
        QTest::newRow("html tab") << 2 << "/w/s/a.html"
                                  << ""
                                  << "\r\n<A HREF=\"a.html\">a.html</A>\r\n";
        QTest::newRow("other tab, an image") << 3 << "/w/s/me.jpg"
                                             << ""
                                             << "\r\n<A HREF=\"me.jpg\">me.jpg</A>\r\n";
        QTest::newRow("index out of range") << 0 << "/w/s/a.txt"
                                            << ""
                                            << "\r\n<A HREF=\"a.txt\">a.txt</A>\r\n";
        QTest::newRow("image in a sub-folder") << 1 << "/w/s/images/me.jpg"
                                               << "/w/s/p.html"
                                               << "\r\n<IMG SRC=\"images/me.jpg\">\r\n";
        QTest::newRow("link text is the name alone") << 2 << "/w/other/page.html"
                                                     << "/w/s/p.html"
                                                     << "\r\n<A HREF=\"../other/page.html\">page.html</A>\r\n";
        QTest::newRow("escaped in address and text")
            << 3 << "/w/q\"/<x>.txt"
            << "/w/s/p.html"
            << "\r\n<A HREF=\"../q&quot;/&lt;x&gt;.txt\">&lt;x&gt;.txt</A>\r\n";
    }
    void pieceForTab()
    {
        QFETCH(int, tab);
        QFETCH(QString, file);
        QFETCH(QString, page);
        QFETCH(QString, piece);
        QCOMPARE(pieceFor(tab, file, page), piece);
    }

    void userVolumes_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<bool>("shown");
        QTest::newRow("root, even as overlay") << "/" << QByteArray("overlay") << QByteArray("overlay") << true;
        QTest::newRow("home on its own disk") << "/home" << QByteArray("ext4") << QByteArray("/dev/sda3") << true;
        QTest::newRow("usb stick") << "/media/ann/STICK" << QByteArray("vfat") << QByteArray("/dev/sdb1") << true;
        QTest::newRow("usb stick, /run/media")
            << "/run/media/ann/STICK" << QByteArray("exfat") << QByteArray("/dev/sdb1") << true;
        QTest::newRow("ntfs through fuse") << "/mnt/win" << QByteArray("fuseblk") << QByteArray("/dev/sda1") << true;
        QTest::newRow("nfs share") << "/net/files" << QByteArray("nfs4") << QByteArray("server:/files") << true;
        QTest::newRow("samba share") << "/mnt/share" << QByteArray("cifs") << QByteArray("//server/share") << true;
        QTest::newRow("sshfs") << "/home/ann/remote" << QByteArray("fuse.sshfs") << QByteArray("ann@host:") << true;
        QTest::newRow("proc") << "/proc" << QByteArray("proc") << QByteArray("proc") << false;
        QTest::newRow("cgroup") << "/sys/fs/cgroup" << QByteArray("cgroup2") << QByteArray("cgroup2") << false;
        QTest::newRow("tmpfs") << "/dev/shm" << QByteArray("tmpfs") << QByteArray("tmpfs") << false;
        QTest::newRow("run tmpfs") << "/run/user/1000" << QByteArray("tmpfs") << QByteArray("tmpfs") << false;
        QTest::newRow("boot partition") << "/boot/efi" << QByteArray("vfat") << QByteArray("/dev/sda1") << false;
        QTest::newRow("snap image") << "/snap/core/1" << QByteArray("squashfs") << QByteArray("/dev/loop0") << false;
        QTest::newRow("gvfs") << "/run/user/1000/gvfs" << QByteArray("fuse.gvfsd-fuse") << QByteArray("gvfsd-fuse")
                              << false;
        QTest::newRow("portal") << "/mnt/p" << QByteArray("fuse.portal") << QByteArray("portal") << false;
    }
    void userVolumes()
    {
        QFETCH(QString, root);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, device);
        QFETCH(bool, shown);
        QCOMPARE(SystemVolumeSource::isUserVolume(root, type, device), shown);
    }

    void systemVolumesHoldTheHome()
    {
        // Whatever this machine mounts, the root is offered and the home lies on a listed volume.
        Volumes volumes(std::make_unique<SystemVolumeSource>());
        QVERIFY(!volumes.list().isEmpty());
        QCOMPARE(volumes.list().first().rootPath, QDir::rootPath());
        QVERIFY(!volumes.homeRoot().isEmpty());
        QCOMPARE(volumes.open(volumes.homeRoot()).error, Volumes::OpenError::None);
    }

    void entryText()
    {
        QCOMPARE(Volumes::entryText({QStringLiteral("/"), {}}), QStringLiteral("/"));
        QCOMPARE(Volumes::entryText({QStringLiteral("/media/STICK"), QStringLiteral("STICK")}),
                 QStringLiteral("/media/STICK  [STICK]"));
    }

    void rootOfAFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("root");
        QTest::newRow("root itself") << "/"
                                     << "/";
        QTest::newRow("on the root") << "/usr/share"
                                     << "/";
        QTest::newRow("a volume's root") << "/home"
                                         << "/home";
        QTest::newRow("inside a volume") << "/home/ann/pics"
                                         << "/home";
        QTest::newRow("name that only starts alike") << "/homework"
                                                     << "/";
        QTest::newRow("nested volume") << "/home/ann/remote/x"
                                       << "/home/ann/remote";
        QTest::newRow("trailing slash") << "/home/"
                                        << "/home";
    }
    void rootOfAFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, root);
        auto source = std::make_unique<FolderVolumes>();
        source->list = {
            {QStringLiteral("/"), {}}, {QStringLiteral("/home"), {}}, {QStringLiteral("/home/ann/remote"), {}}};
        source->home = QStringLiteral("/home/ann");
        Volumes volumes(std::move(source));
        QCOMPARE(volumes.rootOf(folder), root);
    }

    void currentFolderPerVolume()
    {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        const QString a = tree.filePath(QStringLiteral("a"));
        const QString b = tree.filePath(QStringLiteral("b"));
        const QString home = a + QStringLiteral("/home/ann");
        QVERIFY(QDir().mkpath(home + QStringLiteral("/pics")));
        QVERIFY(QDir().mkpath(b + QStringLiteral("/one/two")));
        auto source = std::make_unique<FolderVolumes>();
        FolderVolumes *folders = source.get();
        source->list = {{a, {}}, {b, {}}};
        source->home = home;
        Volumes volumes(std::move(source));

        QCOMPARE(volumes.homeRoot(), a);
        QCOMPARE(volumes.currentFolder(a), home);
        QCOMPARE(volumes.currentFolder(b), b);
        QCOMPARE(volumes.open(b).folder, b);

        volumes.remember(b + QStringLiteral("/one/two"));
        volumes.remember(home + QStringLiteral("/pics"));
        QCOMPARE(volumes.open(a).folder, home + QStringLiteral("/pics"));
        QCOMPARE(volumes.open(b).folder, b + QStringLiteral("/one/two"));

        // A folder removed meanwhile gives way to the nearest one above it.
        QVERIFY(QDir(b + QStringLiteral("/one")).removeRecursively());
        QCOMPARE(volumes.open(b).error, Volumes::OpenError::None);
        QCOMPARE(volumes.open(b).folder, b);

        folders->unavailable.insert(b);
        QCOMPARE(volumes.open(b).error, Volumes::OpenError::DeviceUnavailable);
        folders->unavailable.clear();
        QVERIFY(QDir(b).removeRecursively());
        QCOMPARE(volumes.open(b).error, Volumes::OpenError::DeviceUnavailable);

        folders->denied.insert(home + QStringLiteral("/pics"));
        QCOMPARE(volumes.open(a).error, Volumes::OpenError::Other);

        // Reading the volumes again keeps what was remembered.
        volumes.refresh();
        QCOMPARE(volumes.currentFolder(a), home + QStringLiteral("/pics"));
    }
};

QTEST_MAIN(TestFilePanelPieces)
#include "tst_filepanelpieces.moc"
