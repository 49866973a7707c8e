// The preview's resize rule, in twips.
#include "core/layout/previewlayout.h"

#include <QStandardPaths>
#include <QTest>

// Checks the browser's size and place inside the preview's client area. browserSize() takes 100
// off the width and 775 off the height and stops each at 0, but a client without a positive width
// gives no size at all. browserGeometry() puts that size at the fixed point (50, 675).
class TstPreviewLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void browserSize_data()
    {
        QTest::addColumn<QSize>("client");
        QTest::addColumn<QSize>("browser");

        // 6540 - 100 = 6440 and 5130 - 775 = 4355.
        QTest::newRow("restored preview") << QSize(6540, 5130) << QSize(6440, 4355);
        QTest::newRow("no width, some height") << QSize(0, 5130) << QSize(0, 0);
        QTest::newRow("negative width") << QSize(-15, 5130) << QSize(0, 0);
        QTest::newRow("width 100 gives no width") << QSize(100, 5130) << QSize(0, 4355);
        QTest::newRow("width 101") << QSize(101, 5130) << QSize(1, 4355);
        QTest::newRow("height 775 gives no height") << QSize(6540, 775) << QSize(6440, 0);
        QTest::newRow("height 776") << QSize(6540, 776) << QSize(6440, 1);
        QTest::newRow("both edges exactly") << QSize(100, 775) << QSize(0, 0);
        QTest::newRow("narrower than the margins") << QSize(40, 5130) << QSize(0, 4355);
        QTest::newRow("lower than the strip") << QSize(6540, 300) << QSize(6440, 0);
        // Unlike a missing width, a missing height leaves the other dimension alone.
        QTest::newRow("no height") << QSize(6540, 0) << QSize(6440, 0);
        QTest::newRow("one twip each way") << QSize(1, 1) << QSize(0, 0);
    }

    void browserSize()
    {
        QFETCH(QSize, client);
        QFETCH(QSize, browser);
        QCOMPARE(PreviewLayout::browserSize(client), browser);
    }

    // Left 50 and right 50 inside the client; the top at the hidden strip's bottom.
    void browserGeometry()
    {
        const QRect rect = PreviewLayout::browserGeometry(QSize(6540, 5130));
        QCOMPARE(rect.topLeft(), QPoint(50, 675));
        // Adding x and width gives the true edge; QRect::right() would be one less.
        QCOMPARE(rect.x() + rect.width() + 50, 6540);
        QCOMPARE(rect.y() + rect.height() + 100, 5130);
        // An empty browser still keeps its position.
        QCOMPARE(PreviewLayout::browserGeometry(QSize(0, 0)), QRect(50, 675, 0, 0));
    }
};

QTEST_MAIN(TstPreviewLayout)
#include "tst_previewlayout.moc"
