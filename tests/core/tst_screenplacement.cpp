// Where a list that opens at the caret may open, among the screens.
#include "core/layout/screenplacement.h"

#include <QStandardPaths>
#include <QTest>

#include <optional>

using Screens = QList<QRect>;
using Point = std::optional<QPoint>;
// Lets Qt's meta-type system carry the optional, so that it can be a column type in the table and
// be fetched by name.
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
        QTest::addColumn<QSize>("room");
        // An empty optional stands for "nowhere": there is no point to open at.
        QTest::addColumn<Point>("expected");

        const QRect one(0, 0, 800, 600);
        // The second screen begins where the first ends and is 168 pixels taller: its last column
        // is 1823, its last row 767.
        const Screens pair{one, QRect(800, 0, 1024, 768)};
        QTest::newRow("on the screen: as it is")
            << QPoint(100, 100) << QRect(0, 0, 400, 300) << Screens{one} << QSize(0, 0) << Point(QPoint(100, 100));
        QTest::newRow("on a screen, outside the view: as it is")
            << QPoint(500, 100) << QRect(0, 0, 400, 300) << Screens{one} << QSize(0, 0) << Point(QPoint(500, 100));
        // QRect's right edge is left + width - 1, so the last column of a screen 800 wide is 799.
        QTest::newRow("past the right edge: to the edge")
            << QPoint(950, 120) << QRect(700, 100, 600, 400) << Screens{one} << QSize(0, 0) << Point(QPoint(799, 120));
        QTest::newRow("below the bottom edge: to the edge")
            << QPoint(300, 650) << QRect(200, 400, 600, 400) << Screens{one} << QSize(0, 0) << Point(QPoint(300, 599));
        QTest::newRow("beyond a corner: into the corner")
            << QPoint(900, 700) << QRect(700, 500, 600, 400) << Screens{one} << QSize(0, 0) << Point(QPoint(799, 599));
        QTest::newRow("left of the screen: into the view's part on it")
            << QPoint(-50, 100) << QRect(-300, 50, 600, 400) << Screens{one} << QSize(0, 0) << Point(QPoint(0, 100));
        // From 1900 the second screen's last column is 77 away, the first screen's 1101.
        QTest::newRow("between two screens: the nearer one")
            << QPoint(1900, 700) << QRect(600, 0, 1400, 800) << pair << QSize(0, 0) << Point(QPoint(1823, 700));
        // The first screen's last row, 599, is 101 away; the second screen's first column, 800, is
        // 20 away, so the point moves sideways.
        QTest::newRow("below the short screen: the nearer, taller one")
            << QPoint(780, 700) << QRect(0, 0, 1200, 760) << pair << QSize(0, 0) << Point(QPoint(800, 700));
        // The room comes off the edge: 799 - 60 = 739.
        QTest::newRow("past the right edge, room for the list")
            << QPoint(950, 120) << QRect(700, 100, 600, 400) << Screens{one} << QSize(60, 15)
            << Point(QPoint(739, 120));
        QTest::newRow("below the bottom edge, room for the line")
            << QPoint(300, 650) << QRect(200, 400, 600, 400) << Screens{one} << QSize(60, 15)
            << Point(QPoint(300, 584));
        // The view's part on the screen runs from 780 to 799, less than 60 wide. 739 would lie
        // outside it, so its start wins.
        QTest::newRow("less on the screen than the room: its start")
            << QPoint(950, 120) << QRect(780, 100, 600, 400) << Screens{one} << QSize(60, 15)
            << Point(QPoint(780, 120));
        QTest::newRow("on the screen, with the room: as it is")
            << QPoint(700, 100) << QRect(0, 0, 800, 600) << Screens{one} << QSize(60, 15) << Point(QPoint(700, 100));
        // 790 + 60 passes 799, so even a point on a screen moves in.
        QTest::newRow("on the screen by its edge: in for the room")
            << QPoint(790, 100) << QRect(0, 0, 800, 600) << Screens{one} << QSize(60, 15) << Point(QPoint(739, 100));
        // Same point and room as the row above, but the view starts at 900 and shares nothing with
        // the screen, so there is no part to fit the room into.
        QTest::newRow("on the screen, the view on none: as it is")
            << QPoint(790, 100) << QRect(900, 0, 300, 300) << Screens{one} << QSize(60, 15) << Point(QPoint(790, 100));
        QTest::newRow("the view on no screen: nowhere")
            << QPoint(2000, 100) << QRect(1900, 50, 600, 400) << Screens{one} << QSize(0, 0) << Point();
        QTest::newRow("no screens at all: nowhere")
            << QPoint(10, 10) << QRect(0, 0, 100, 100) << Screens{} << QSize(0, 0) << Point();
        // The point is off the screen as well, so it cannot stay as it is.
        QTest::newRow("an empty view: nowhere") << QPoint(900, 10) << QRect() << Screens{one} << QSize(0, 0) << Point();
    }

    void pointOnScreen()
    {
        QFETCH(QPoint, point);
        QFETCH(QRect, visible);
        QFETCH(Screens, screens);
        QFETCH(QSize, room);
        QFETCH(Point, expected);
        QCOMPARE(ScreenPlacement::pointOnScreen(point, visible, screens, room), expected);
    }
};

QTEST_MAIN(TstScreenPlacement)
#include "tst_screenplacement.moc"
