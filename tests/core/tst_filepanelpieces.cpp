// The file panel's pure parts: pattern matching, the inserted pieces, the
// addresses they carry, which volumes count as drives, and the per-volume
// current folder.
#include "core/filepanel/filepanelpieces.h"
#include "core/filepanel/volumes.h"
#include "core/files/nativepath.h"
#include "support/foldervolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace FilePanelPieces;

// Follows a file name on its way into a page: PatternList decides whether a tab lists it,
// addressFor turns its bytes into a relative address, escapeHtml makes that fit for mark-up, and
// pieceFor joins the results into an image or a link. For the volumes, rootOfAFolder and
// currentFolderPerVolume use a FolderVolumes source with a chosen list, while
// systemVolumesHoldTheHome reads the machine's real mounts. The steps of currentFolderPerVolume
// depend on their order, since they change the folders and the source behind a single Volumes
// object.
class TestFilePanelPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode moves the writable standard paths to a separate place, so a run does not touch the
    // user's own settings or data there.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void tabTable()
    {
        // Tabs are numbered from 1, so tabAt(1) to tabAt(3) cover the whole table; a new tab
        // changes this count.
        QCOMPARE(tabs().size(), std::size_t(3));
        QCOMPARE(QString::fromLatin1(tabAt(1).caption), QStringLiteral("Images"));
        QCOMPARE(QString::fromLatin1(tabAt(2).caption), QStringLiteral(" HTML Files"));
        QCOMPARE(QString::fromLatin1(tabAt(3).caption), QStringLiteral("Other Files"));
        QCOMPARE(QString::fromLatin1(tabAt(1).pattern), QStringLiteral("*.jpg;*.gif;*.tif;*.png;*.jpeg;*.svg;*.webp"));
        QCOMPARE(QString::fromLatin1(tabAt(2).pattern), QStringLiteral("*.htm;*.html"));
        QCOMPARE(QString::fromLatin1(tabAt(3).pattern), QStringLiteral("*.*"));
    }

    void patterns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("patterns");
        QTest::addColumn<bool>("matches");
        const QString images = QString::fromLatin1(tabAt(1).pattern);
        const QString html = QStringLiteral("*.htm;*.html");
        const QString all = QStringLiteral("*.*");
        QTest::newRow("lower case") << "me.jpg" << images << true;
        QTest::newRow("upper case") << "PHOTO.JPG" << images << true;
        QTest::newRow("mixed case, last pattern") << "Scan.Tif" << images << true;
        QTest::newRow("jpeg") << "me.jpeg" << images << true;
        QTest::newRow("png, upper case") << "LOGO.PNG" << images << true;
        QTest::newRow("svg") << "icon.svg" << images << true;
        QTest::newRow("webp") << "photo.WebP" << images << true;
        QTest::newRow("other extension") << "me.bmp" << images << false;
        // The pattern must cover the whole name: *.svg matches icon.svg, but the extra z in
        // icon.svgz leaves a character over.
        QTest::newRow("svgz is not svg") << "icon.svgz" << images << false;
        QTest::newRow("extension inside the name") << "me.jpg.txt" << images << false;
        QTest::newRow("no extension, images") << "jpg" << images << false;
        QTest::newRow("htm") << "OLD.HTM" << html << true;
        QTest::newRow("html") << "index.html" << html << true;
        QTest::newRow("htmx") << "index.htmx" << html << false;
        QTest::newRow("all, with dot") << "notes.txt" << all << true;
        // The pattern *.* is special: read as an ordinary wildcard it would demand a dot and leave
        // README out of the Other Files tab.
        QTest::newRow("all, no dot") << "README" << all << true;
        QTest::newRow("all, several dots") << "a.b.c" << all << true;
        QTest::newRow("space in the name") << "my photo.gif" << images << true;
        QTest::newRow("brackets are no class") << "x[1].jpg" << images << true;
        // The list is split at semicolons and each part trimmed; with its blanks kept, the second
        // pattern would want a name that starts and ends with a space.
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
        // A CR LF stands before and after the tag, so the piece gets a line of its own wherever it
        // is inserted.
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
        QTest::newRow("ampersand") << "a&copy.jpg"
                                   << "a&amp;copy.jpg";
        QTest::newRow("apostrophe, non-ASCII") << "l'\u00e9t\u00e9.jpg"
                                               << "l'\u00e9t\u00e9.jpg";
        QTest::newRow("upper case kept") << "PHOTO.JPG"
                                         << "PHOTO.JPG";
    }
    void escaping()
    {
        QFETCH(QString, name);
        QFETCH(QString, escaped);
        QCOMPARE(escapeHtml(name), escaped);
        QCOMPARE(imagePiece(name), QStringLiteral("\r\n<IMG SRC=\"") + escaped + QStringLiteral("\">\r\n"));
        QCOMPARE(linkPiece(name, name), QStringLiteral("\r\n<A HREF=\"") + escaped + QStringLiteral("\">") + escaped +
                                            QStringLiteral("</A>\r\n"));
    }

    // A name's bytes -> the address for a UTF-8 page and for one in another
    // encoding (both in the page's own folder).
    void nameAddresses_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("utf8");
        QTest::addColumn<QString>("other");
        // The typed parameters convert the literals before they reach the row: a bare literal
        // streamed into a row counts as a QString and would not fit the QByteArray column.
        auto row = [](const char *tag, const QByteArray &name, const QString &utf8, const QString &other) {
            QTest::newRow(tag) << name << utf8 << other;
        };
        // An empty last column means that both kinds of page get the same address; nameAddresses
        // then fills in the utf8 value.
        const QString same;
        row("plain", "me.jpg", "me.jpg", same);
        // The percent sign itself has to be encoded: left alone, 50%41.gif would be decoded to
        // 50A.gif, a different file.
        row("percent", "50%41.gif", "50%2541.gif", same);
        // addressFor leaves the ampersand alone because escaping for HTML is a later step, done
        // when pieceFor builds the tag.
        row("ampersand stays for the attribute", "a&copy.gif", "a&copy.gif", same);
        row("question mark", "a?b.gif", "a%3Fb.gif", same);
        row("apostrophe", "it's.gif", "it's.gif", same);
        row("hash", "photo#1.gif", "photo%231.gif", same);
        row("space", "sp ace.gif", "sp%20ace.gif", same);
        // A UTF-8 page can hold the letter itself. In another encoding it might be missing or
        // stored as another byte, so its UTF-8 bytes C3 BC are spelled out as %C3%BC, which is
        // plain ASCII.
        row("letter", "\xc3\xbc.gif", QString::fromUtf8("\xc3\xbc.gif"), "%C3%BC.gif");
        row("letter outside Latin", "\xd0\xb6.gif", QString::fromUtf8("\xd0\xb6.gif"), "%D0%B6.gif");
        row("outside the first plane", "\xf0\x9f\x98\x80.gif", QString::fromUtf8("\xf0\x9f\x98\x80.gif"),
            "%F0%9F%98%80.gif");
        row("line break", "line\nbreak.gif", "line%0Abreak.gif", same);
        row("carriage return and tab", "a\r\tb.gif", "a%0D%09b.gif", same);
        row("delete", "a\x7f.gif", "a%7F.gif", same);
        // Bytes that are not valid UTF-8 cannot be written as letters, so they are percent-encoded
        // on both kinds of page and still lead to the same file.
        row("byte FF", "\xff.gif", "%FF.gif", same);
        row("Latin-1 byte", "caf\xe9.gif", "caf%E9.gif", same);
        row("cut-off sequence", "a\xc3.gif", "a%C3.gif", same);
        // C0 AF is an overlong form of the slash. A lenient decoder would make a folder separator
        // of it; here it counts as invalid and both bytes are encoded singly.
        row("overlong slash", "\xc0\xaf.gif", "%C0%AF.gif", same);
        row("encoded surrogate", "\xed\xa0\x80.gif", "%ED%A0%80.gif", same);
        // The literal is cut in two because a hex escape takes in as many hex digits as follow,
        // and b is one. The character is valid UTF-8, yet it is encoded on both kinds of page.
        row("no-break space",
            "a\xc2\xa0"
            "b.gif",
            "a%C2%A0b.gif", same);
        row("zero-width joiner",
            "a\xe2\x80\x8d"
            "b.gif",
            "a%E2%80%8Db.gif", same);
        row("backslash", "a\\b.gif", "a%5Cb.gif", same);
        row("quote and brackets", "<b>\"q\".gif", "%3Cb%3E%22q%22.gif", same);
        row("square brackets", "x[1].jpg", "x%5B1%5D.jpg", same);
        // At the start of an address this would read as a scheme named c followed by x.gif, so a
        // colon in the first segment is encoded.
        row("colon first", "c:x.gif", "c%3Ax.gif", same);
        row("kept as they are", "~a-b_c(1)!$+,;=@.gif", "~a-b_c(1)!$+,;=@.gif", same);
    }
    void nameAddresses()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, utf8);
        QFETCH(QString, other);
        if (other.isEmpty())
            other = utf8;
        const QString folder = QStringLiteral("/w/site");
        const QString page = folder + QStringLiteral("/index.html");
        QCOMPARE(addressFor(folder, name, {page, true}), utf8);
        QCOMPARE(addressFor(folder, name, {page, false}), other);
        // Without a page file the name alone, encoded the same way.
        QCOMPARE(addressFor(folder, name, {}), utf8);
        // One folder down a colon is no scheme any more.
        if (name == "c:x.gif")
            QCOMPARE(addressFor(folder + QStringLiteral("/p"), name, {page, true}), QStringLiteral("p/c:x.gif"));
    }

    // A name's bytes -> what the list shows and what a link's text holds.
    void shownNames_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("me.jpg") << "me.jpg"
                               << "me.jpg";
        QTest::newRow("ampersand") << QByteArray("a&copy.gif") << "a&copy.gif"
                                   << "a&amp;copy.gif";
        QTest::newRow("brackets and quotes") << QByteArray("<b>\"q\".gif") << "<b>\"q\".gif"
                                             << "&lt;b&gt;&quot;q&quot;.gif";
        QTest::newRow("line break") << QByteArray("line\nbreak.gif") << "line break.gif"
                                    << "line break.gif";
        QTest::newRow("CR LF is one break") << QByteArray("cr\r\nlf.gif") << "cr lf.gif"
                                            << "cr lf.gif";
        QTest::newRow("tab") << QByteArray("a\tb.gif") << "a b.gif"
                             << "a b.gif";
        // E2 80 A8 is U+2028, the Unicode line separator, which becomes a blank like the ASCII
        // breaks. The literal is split so that the b is not drawn into the hex escape.
        QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8"
                                                      "b.gif")
                                        << "a b.gif"
                                        << "a b.gif";
        QTest::newRow("letter") << QByteArray("\xc3\xbc.gif") << QString::fromUtf8("\xc3\xbc.gif")
                                << QString::fromUtf8("\xc3\xbc.gif");
        // EF BF BD is U+FFFD, the replacement character: the list shows it for the byte it cannot
        // decode, while the address still carries %FF.
        QTest::newRow("byte FF") << QByteArray("\xff.gif") << QString::fromUtf8("\xef\xbf\xbd.gif")
                                 << QString::fromUtf8("\xef\xbf\xbd.gif");
    }
    void shownNames()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        QFETCH(QString, text);
        QCOMPARE(displayName(name), shown);
        // The address comes from the raw bytes and the link's text from the shown name, so the two
        // may differ: the name with a line feed leads to line%0Abreak.gif and reads "line
        // break.gif".
        const QString address = addressFor(QStringLiteral("/w"), name, {});
        QCOMPARE(pieceFor(3, QStringLiteral("/w"), name, {}), QStringLiteral("\r\n<A HREF=\"") + escapeHtml(address) +
                                                                  QStringLiteral("\">") + text +
                                                                  QStringLiteral("</A>\r\n"));
        // Whatever the name, the piece's only line breaks are its two CR LFs.
        QCOMPARE(pieceFor(1, QStringLiteral("/w"), name, {}).count(QLatin1Char('\n')), 2);
        QCOMPARE(pieceFor(3, QStringLiteral("/w"), name, {}).count(QLatin1Char('\n')), 2);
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
        // Both paths are cleaned before they are compared: /w/site/./x/../me.jpg and
        // /w/site//index.html both lie in /w/site. The folder x need not exist.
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
        // No folder is shared, so the address climbs from /w/site to the root, two steps, and then
        // goes down through x and y.
        QTest::newRow("far away") << "/x/y/z.tif"
                                  << "/w/site/index.html"
                                  << "../../x/y/z.tif";
        QTest::newRow("root folder") << "/z.tif"
                                     << "/w/index.html"
                                     << "../z.tif";
        QTest::newRow("space and hash in a folder") << "/w/site/my pics#1/a.jpg"
                                                    << "/w/site/p.htm"
                                                    << "my%20pics%231/a.jpg";
        // The first segment decides: c:d/a.jpg would begin with what looks like a scheme. The next
        // row's address starts with two dots, so there the colon can stay.
        QTest::newRow("colon in the first folder") << "/w/site/c:d/a.jpg"
                                                   << "/w/site/p.htm"
                                                   << "c%3Ad/a.jpg";
        QTest::newRow("colon further on") << "/w/a:b/a.jpg"
                                          << "/w/site/p.htm"
                                          << "../a:b/a.jpg";
        QTest::newRow("letters in folders")
            << QString::fromUtf8("/w/f\xc3\xbcr/a.jpg") << "/w/site/p.htm" << QString::fromUtf8("../f\xc3\xbcr/a.jpg");
        // Folders named in another encoding: each by its own bytes.
        QTest::newRow("Latin-1 folder") << NativePath::fromBytes("/w/f\xfcr/a.jpg") << "/w/site/p.htm"
                                        << "../f%FCr/a.jpg";
        // Each folder between the page and the shared /w costs one step up, and the bytes of those
        // folders do not appear in the address: two folders, two steps.
        QTest::newRow("page in a Latin-1 folder")
            << "/w/site/a.jpg" << NativePath::fromBytes("/w/f\xfcr/\xe9t\xe9/p.htm") << "../../site/a.jpg";
        QTest::newRow("both in such folders")
            << NativePath::fromBytes("/w/\xff/x/a.jpg") << NativePath::fromBytes("/w/f\xfcr/p.htm") << "../%FF/x/a.jpg";
        QTest::newRow("same such folder")
            << NativePath::fromBytes("/w/f\xfcr/a.jpg") << NativePath::fromBytes("/w/f\xfcr/p.htm") << "a.jpg";
        QTest::newRow("such a folder, a sub-folder")
            << NativePath::fromBytes("/w/f\xfcr/\xe9/a.jpg") << NativePath::fromBytes("/w/f\xfcr/p.htm") << "%E9/a.jpg";
    }
    void addresses()
    {
        QFETCH(QString, file);
        QFETCH(QString, page);
        QFETCH(QString, address);
        const QFileInfo info(file);
        QCOMPARE(addressFor(info.path(), NativePath::toBytes(info.fileName()), {page, true}), address);
    }

    void sameFolderThroughALink()
    {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        QVERIFY(QDir(tree.path()).mkpath(QStringLiteral("real")));
        // alias is a symbolic link to real, so page and picture lie in one folder under two names.
        // Compared as text, the paths would give ../real/me.jpg. The page p.html is not created,
        // so the link must be resolved through its folder.
        QVERIFY(QFile::link(tree.filePath(QStringLiteral("real")), tree.filePath(QStringLiteral("alias"))));
        QCOMPARE(addressFor(tree.filePath(QStringLiteral("real")), "me.jpg",
                            {tree.filePath(QStringLiteral("alias/p.html")), true}),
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
        // The tab decides the form, not the file's type: the same picture gives an IMG on tab 1
        // and a link here.
        QTest::newRow("other tab, an image") << 3 << "/w/s/me.jpg"
                                             << ""
                                             << "\r\n<A HREF=\"me.jpg\">me.jpg</A>\r\n";
        // Tab 0 lies outside the numbering from 1 to 3 and falls back to a link, which suits a
        // file of any type.
        QTest::newRow("index out of range") << 0 << "/w/s/a.txt"
                                            << ""
                                            << "\r\n<A HREF=\"a.txt\">a.txt</A>\r\n";
        QTest::newRow("image in a sub-folder") << 1 << "/w/s/images/me.jpg"
                                               << "/w/s/p.html"
                                               << "\r\n<IMG SRC=\"images/me.jpg\">\r\n";
        QTest::newRow("link text is the name alone") << 2 << "/w/other/page.html"
                                                     << "/w/s/p.html"
                                                     << "\r\n<A HREF=\"../other/page.html\">page.html</A>\r\n";
        QTest::newRow("ampersand in address and text")
            << 3 << "/w/R&D/a&copy.txt"
            << "/w/s/p.html"
            << "\r\n<A HREF=\"../R&amp;D/a&amp;copy.txt\">a&amp;copy.txt</A>\r\n";
        // Address and text take different ways: in the address the angle brackets are
        // percent-encoded, while the text keeps the characters and writes them as HTML references.
        QTest::newRow("brackets in address and text") << 3 << "/w/q\"/<x>.txt"
                                                      << "/w/s/p.html"
                                                      << "\r\n<A HREF=\"../q%22/%3Cx%3E.txt\">&lt;x&gt;.txt</A>\r\n";
    }
    void pieceForTab()
    {
        QFETCH(int, tab);
        QFETCH(QString, file);
        QFETCH(QString, page);
        QFETCH(QString, piece);
        const QFileInfo info(file);
        QCOMPARE(pieceFor(tab, info.path(), info.fileName().toUtf8(), {page, true}), piece);
    }

    void userVolumes_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<bool>("shown");
        // The root counts whatever its file system is: overlay would otherwise look like a system
        // mount, but it is the usual root inside a container.
        QTest::newRow("root, even as overlay") << "/" << QByteArray("overlay") << QByteArray("overlay") << true;
        QTest::newRow("home on its own disk") << "/home" << QByteArray("ext4") << QByteArray("/dev/sda3") << true;
        QTest::newRow("usb stick") << "/media/ann/STICK" << QByteArray("vfat") << QByteArray("/dev/sdb1") << true;
        QTest::newRow("usb stick, /run/media")
            << "/run/media/ann/STICK" << QByteArray("exfat") << QByteArray("/dev/sdb1") << true;
        QTest::newRow("ntfs through fuse") << "/mnt/win" << QByteArray("fuseblk") << QByteArray("/dev/sda1") << true;
        QTest::newRow("nfs share") << "/net/files" << QByteArray("nfs4") << QByteArray("server:/files") << true;
        QTest::newRow("samba share") << "/mnt/share" << QByteArray("cifs") << QByteArray("//server/share") << true;
        // Types that begin with "fuse." have to be told apart: sshfs holds the user's remote
        // files, while the gvfs and portal mounts further down are left out.
        QTest::newRow("sshfs") << "/home/ann/remote" << QByteArray("fuse.sshfs") << QByteArray("ann@host:") << true;
        QTest::newRow("proc") << "/proc" << QByteArray("proc") << QByteArray("proc") << false;
        QTest::newRow("cgroup") << "/sys/fs/cgroup" << QByteArray("cgroup2") << QByteArray("cgroup2") << false;
        QTest::newRow("tmpfs") << "/dev/shm" << QByteArray("tmpfs") << QByteArray("tmpfs") << false;
        QTest::newRow("run tmpfs") << "/run/user/1000" << QByteArray("tmpfs") << QByteArray("tmpfs") << false;
        // Type and device look just like a stick's, so the place under /boot has to decide.
        QTest::newRow("boot partition") << "/boot/efi" << QByteArray("vfat") << QByteArray("/dev/sda1") << false;
        // A snap is an image mounted through a loop device; it has a name under /dev too, so that
        // alone does not make a volume the user's.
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
        // A bare prefix test would put /homework on /home; the match has to end at a slash or at
        // the end of the path.
        QTest::newRow("name that only starts alike") << "/homework"
                                                     << "/";
        // The volumes /, /home and /home/ann/remote all lie above this folder, and the longest of
        // them wins.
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
        // The list runs from the outermost volume inwards, so a search that stopped at its first
        // match would answer / for each row and fail.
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
        // The plain pointer is taken before the move empties source; through it the test changes
        // the fake volumes while Volumes works with them. It must not be used once volumes is
        // gone.
        FolderVolumes *folders = source.get();
        source->list = {{a, {}}, {b, {}}};
        source->home = home;
        Volumes volumes(std::move(source));

        QCOMPARE(volumes.homeRoot(), a);
        // Before anything is remembered, the volume with the home starts in the home folder, and
        // the other one starts at its root.
        QCOMPARE(volumes.currentFolder(a), home);
        QCOMPARE(volumes.currentFolder(b), b);
        QCOMPARE(volumes.open(b).folder, b);

        // remember finds the volume from the path itself, so the two calls do not overwrite each
        // other although neither names a volume.
        volumes.remember(b + QStringLiteral("/one/two"));
        volumes.remember(home + QStringLiteral("/pics"));
        QCOMPARE(volumes.open(a).folder, home + QStringLiteral("/pics"));
        QCOMPARE(volumes.open(b).folder, b + QStringLiteral("/one/two"));

        // A folder removed meanwhile gives way to the nearest one above it.
        QVERIFY(QDir(b + QStringLiteral("/one")).removeRecursively());
        // Both one and two are gone, so the search climbs past them to the volume's root, and that
        // counts as success rather than an error.
        QCOMPARE(volumes.open(b).error, Volumes::OpenError::None);
        QCOMPARE(volumes.open(b).folder, b);

        folders->unavailable.insert(b);
        QCOMPARE(volumes.open(b).error, Volumes::OpenError::DeviceUnavailable);
        // Cleared first, so that the next error comes from the missing folder and not from the
        // set. With b itself removed, nothing is left on the volume to fall back to.
        folders->unavailable.clear();
        QVERIFY(QDir(b).removeRecursively());
        QCOMPARE(volumes.open(b).error, Volumes::OpenError::DeviceUnavailable);

        // A folder that exists but may not be read is no reason to climb: the home above it is not
        // denied, yet the result is Other.
        folders->denied.insert(home + QStringLiteral("/pics"));
        QCOMPARE(volumes.open(a).error, Volumes::OpenError::Other);

        // Reading the volumes again keeps what was remembered.
        volumes.refresh();
        // The path is kept even though opening it is still denied.
        QCOMPARE(volumes.currentFolder(a), home + QStringLiteral("/pics"));
    }
};

QTEST_MAIN(TestFilePanelPieces)
#include "tst_filepanelpieces.moc"
