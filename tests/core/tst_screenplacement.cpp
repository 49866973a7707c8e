// Where a list that opens at the caret may open, among the screens.
#include "core/screenplacement.h"

#include <QStandardPaths>
#include <QTest>

#include <optional>

using Screens = QList<QRect>;
using Point = std::optional<QPoint>;
Q_DECLARE_METATYPE(Point)

class TstScreenPlacement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void pointOnScreen_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QRect>("visible");
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<Point>("expected");

        const QRect one(0, 0, 800, 600);
        const Screens pair{one, QRect(800, 0, 1024, 768)};
        QTest::newRow("on the screen: as it is")
            << QPoint(100, 100) << QRect(0, 0, 400, 300) << Screens{one} << Point(QPoint(100, 100));
        QTest::newRow("on a screen, outside the view: as it is")
            << QPoint(500, 100) << QRect(0, 0, 400, 300) << Screens{one} << Point(QPoint(500, 100));
        QTest::newRow("past the right edge: to the edge")
            << QPoint(950, 120) << QRect(700, 100, 600, 400) << Screens{one} << Point(QPoint(799, 120));
        QTest::newRow("below the bottom edge: to the edge")
            << QPoint(300, 650) << QRect(200, 400, 600, 400) << Screens{one} << Point(QPoint(300, 599));
        QTest::newRow("beyond a corner: into the corner")
            << QPoint(900, 700) << QRect(700, 500, 600, 400) << Screens{one} << Point(QPoint(799, 599));
        QTest::newRow("left of the screen: into the view's part on it")
            << QPoint(-50, 100) << QRect(-300, 50, 600, 400) << Screens{one} << Point(QPoint(0, 100));
        QTest::newRow("between two screens: the nearer one")
            << QPoint(1900, 700) << QRect(600, 0, 1400, 800) << pair << Point(QPoint(1823, 700));
        QTest::newRow("below the short screen: the nearer, taller one")
            << QPoint(780, 700) << QRect(0, 0, 1200, 760) << pair << Point(QPoint(800, 700));
        QTest::newRow("the view on no screen: nowhere")
            << QPoint(2000, 100) << QRect(1900, 50, 600, 400) << Screens{one} << Point();
        QTest::newRow("no screens at all: nowhere") << QPoint(10, 10) << QRect(0, 0, 100, 100) << Screens{} << Point();
        QTest::newRow("an empty view: nowhere") << QPoint(900, 10) << QRect() << Screens{one} << Point();
    }

    void pointOnScreen()
    {
        QFETCH(QPoint, point);
        QFETCH(QRect, visible);
        QFETCH(Screens, screens);
        QFETCH(Point, expected);
        QCOMPARE(ScreenPlacement::pointOnScreen(point, visible, screens), expected);
    }
};

QTEST_MAIN(TstScreenPlacement)
#include "tst_screenplacement.moc"
