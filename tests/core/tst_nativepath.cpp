// Paths whose bytes are not all UTF-8, held in a QString without losing a byte.
#include "core/files/nativepath.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

// Takes file names that break UTF-8 through NativePath and checks that the same bytes come out. A
// table of names drives the first test, which compares the bytes, the displayable text and the
// stray-byte flag. A second sweeps byte pairs, a third sends such strings through QFileInfo and
// QDir, and the last goes by way of a file address. Byte literals are the reference throughout,
// since a loss would not show in a comparison of two converted strings.
class TestNativePath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bytesComeBack_data();
    void bytesComeBack();
    void everyByteComesBack();
    void qtPathFunctionsKeepTheBytes();
    void fileAddresses();
};

void TestNativePath::bytesComeBack_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("stray");

    QTest::newRow("ASCII") << QByteArray("/home/me/page.html") << QStringLiteral("/home/me/page.html") << false;
    QTest::newRow("UTF-8") << QByteArray("/tmp/caf\xC3\xA9 \xF0\x9F\x98\x80.html")
                           << QStringLiteral("/tmp/caf\u00E9 \U0001F600.html") << false;
    QTest::newRow("one stray byte") << QByteArray("bad\xFFname.html") << QStringLiteral("bad\uFFFDname.html") << true;
    QTest::newRow("Latin-1 name") << QByteArray("/tmp/\xE9t\xE9/caf\xE9.html")
                                  << QStringLiteral("/tmp/\uFFFDt\uFFFD/caf\uFFFD.html") << true;
    // E9 announces a three-byte character, but F0 cannot continue it, so E9 alone is stray and the
    // emoji after it survives. The final 80 is a continuation byte with no lead.
    QTest::newRow("stray byte beside a character")
        << QByteArray("\xC3\xA9\xE9\xF0\x9F\x98\x80\x80") << QStringLiteral("\u00E9\uFFFD\U0001F600\uFFFD") << true;
    QTest::newRow("cut-off sequence") << QByteArray("a\xE2\x82") << QStringLiteral("a\uFFFD\uFFFD") << true;
    // C0 AF is a two-byte spelling of the slash, 2F. Decoding it would put a separator into a name
    // that has none.
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF") << QStringLiteral("a\uFFFD\uFFFD") << true;
    // These three bytes would give U+D800, half of a surrogate pair. Each byte gets its own
    // U+FFFD, not one for the sequence.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD") << true;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")
                                    << true;
    QTest::newRow("empty") << QByteArray() << QString() << false;
}

void TestNativePath::bytesComeBack()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(bool, stray);
    const QString path = NativePath::fromBytes(bytes);
    QCOMPARE(NativePath::toBytes(path), bytes);
    QCOMPARE(NativePath::shown(path), shown);
    QCOMPARE(NativePath::hasStrayBytes(path), stray);
    // A valid name must equal the ordinary Qt string, so that it can be mixed with paths that did
    // not come from NativePath.
    if (!stray)
        QCOMPARE(path, QString::fromUtf8(bytes));
}

// Each byte on its own and after each lead byte.
void TestNativePath::everyByteComesBack()
{
    for (int first = 0x01; first <= 0xFF; ++first) {
        // 80, A0 and BF can each continue a sequence, but not after every lead: E0 80 is overlong
        // where E0 A0 is fine, and ED A0 starts a surrogate where ED 80 does not.
        for (const int second : {0x41, 0x80, 0xA0, 0xBF, 0xC3, 0xFF}) {
            // The x cuts longer sequences short: E2 80 x lacks its third byte.
            const QByteArray bytes = QByteArray(1, char(first)) + char(second) + "x";
            QCOMPARE(NativePath::toBytes(NativePath::fromBytes(bytes)), bytes);
        }
    }
}

// What the program does with a path on its way to the file: made absolute,
// cleaned, split into folder and name, made relative.
void TestNativePath::qtPathFunctionsKeepTheBytes()
{
    const QString folder = NativePath::fromBytes("/tmp/\xE9t\xE9");
    const QString name = NativePath::fromBytes("bad\xFFname.html");
    const QString path = folder + u'/' + name;
    QCOMPARE(NativePath::toBytes(QFileInfo(path).absoluteFilePath()), QByteArray("/tmp/\xE9t\xE9/bad\xFFname.html"));
    QCOMPARE(QFileInfo(path).fileName(), name);
    QCOMPARE(QFileInfo(path).absolutePath(), folder);
    QCOMPARE(QDir::cleanPath(folder + QStringLiteral("/./x/../") + name), path);
    QCOMPARE(QDir(QStringLiteral("/tmp")).relativeFilePath(path), NativePath::fromBytes("\xE9t\xE9/bad\xFFname.html"));
    // Where QFileInfo would take the name through QFile's conversion.
    QCOMPARE(NativePath::toBytes(NativePath::absolute(name)),
             QFile::encodeName(QDir::currentPath()) + "/bad\xFFname.html");
    // The name is relative, so the current folder goes in front, and a/../ must cancel out.
    QCOMPARE(NativePath::absolute(QStringLiteral("a/../") + name), QDir::currentPath() + u'/' + name);
    QCOMPARE(NativePath::absolute(folder + QStringLiteral("/./") + name), path);
    QCOMPARE(NativePath::absolute(QStringLiteral("/")), QStringLiteral("/"));
}

// A local file's address carries the name's bytes, percent-encoded, and
// gives them back.
void TestNativePath::fileAddresses()
{
    const QString path = NativePath::fromBytes("/tmp/\xE9t\xE9/bad\xFF name#1.html");
    const QUrl url = NativePath::toUrl(path);
    // An unescaped # would start the fragment and cut the name short.
    QCOMPARE(url.toEncoded(), QByteArray("file:///tmp/%E9t%E9/bad%FF%20name%231.html"));
    QVERIFY(url.isLocalFile());
    QCOMPARE(NativePath::toBytes(NativePath::fromUrl(url)), QByteArray("/tmp/\xE9t\xE9/bad\xFF name#1.html"));
    // Valid names as Qt writes them.
    const QString plain = QStringLiteral("/tmp/caf\u00E9 #1.html");
    QCOMPARE(NativePath::toUrl(plain), QUrl::fromLocalFile(plain));
    QCOMPARE(NativePath::fromUrl(QUrl::fromLocalFile(plain)), plain);
    // An address that is not a local file gives an empty path.
    QCOMPARE(NativePath::fromUrl(QUrl(QStringLiteral("https://example.org/a.html"))), QString());
}

QTEST_GUILESS_MAIN(TestNativePath)
#include "tst_nativepath.moc"
