// The splash: its labels, and its three ways out, each taken exactly once.
#include "core/layout/twips.h"
#include "document/screendpi.h"
#include "shell/frmsplashscrn.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

// Each test gets a fresh splash, really shown, whose loader callback counts its calls and hands
// back a plain hidden widget in place of the main window. The tests then wait, press a key or
// click, and read two signs: the counter tells whether the main window was asked for, the guarded
// pointer whether the splash is gone. The splash's one-second timer is already running when a test
// body starts, so a check that nothing was loaded has to follow its input at once.
class TestFrmSplashScrn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_loads = 0;
        m_main = std::make_unique<QWidget>();
        // The callback lends a raw pointer; m_main keeps ownership, so the widget has to outlive
        // the splash.
        m_splash = new FrmSplashScrn([this] {
            ++m_loads;
            return m_main.get();
        });
        m_splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_splash));
    }
    void cleanup()
    {
        // Null when the splash has already closed itself, and deleting null does nothing, so this
        // serves both endings.
        delete m_splash.data();
        m_main.reset();
    }

    void labelsAndSize()
    {
        QCOMPARE(m_splash->lblVersion()->text(), QStringLiteral("Version 2.1.0"));
        QCOMPARE(m_splash->lblProductName()->text(), QStringLiteral("Quillmere"));
        QCOMPARE(m_splash->lblProductName()->font().family(), QStringLiteral("Arial"));
        QCOMPARE(m_splash->lblProductName()->font().pointSizeF(), 32.25);
        QVERIFY(m_splash->lblProductName()->font().bold());
        QVERIFY(m_splash->noticeLabel()->text().contains(QStringLiteral("2026")));
        QVERIFY(!m_splash->imgLogo()->pixmap().isNull());
        const double dpi = Twips::dpiOf(m_splash);
        // A twip is 1/1440 inch: at 96 dpi 15 twips make a pixel, so the size is 492 by 283.
        QCOMPARE(m_splash->size(), Twips::toPixels(QSize(7380, 4245), dpi));
        QVERIFY(m_splash->windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(m_splash->Timer1()->interval(), 1000);
        QVERIFY(m_splash->Timer1()->isActive());
    }

    void timerOpensTheMainWindowOnce()
    {
        QCOMPARE(m_loads, 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_splash.isNull(), 3000);
        QCOMPARE(m_loads, 1);
        QVERIFY(m_main->isVisible());
        QVERIFY(m_main->isMaximized());
        // Longer than the timer's 1000 ms, so a timer left repeating would raise the count to 2.
        QTest::qWait(1200);
        QCOMPARE(m_loads, 1);
    }

    void characterKeyOpensAtOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("letter") << int(Qt::Key_A);
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("enter") << int(Qt::Key_Return);
        QTest::newRow("escape") << int(Qt::Key_Escape);
    }
    void characterKeyOpensAtOnce()
    {
        QFETCH(int, key);
        QTest::keyClick(m_splash, Qt::Key(key));
        // No event loop runs in between, so the load must happen within the key event itself; the
        // splash may go later, hence the retry below.
        QCOMPARE(m_loads, 1);
        QTRY_VERIFY(m_splash.isNull());
        QTest::keyClick(m_main.get(), Qt::Key_B);
        QTest::qWait(1200);
        QCOMPARE(m_loads, 1);
    }

    void keysWithoutCharacterWait_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("left") << int(Qt::Key_Left);
        QTest::newRow("F5") << int(Qt::Key_F5);
        QTest::newRow("shift") << int(Qt::Key_Shift);
        QTest::newRow("control") << int(Qt::Key_Control);
    }
    void keysWithoutCharacterWait()
    {
        QFETCH(int, key);
        QTest::keyClick(m_splash, Qt::Key(key));
        QCOMPARE(m_loads, 0);
        QVERIFY(!m_splash.isNull());
        QTRY_COMPARE_WITH_TIMEOUT(m_loads, 1, 3000); // the timer still does
    }

    void clickOnFrameOpens()
    {
        QTest::mouseClick(m_splash->Frame1(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(m_loads, 1);
    }

    void clicksElsewhereDoNothing()
    {
        QTest::mouseClick(m_splash->lblProductName(), Qt::LeftButton);
        QTest::mouseClick(m_splash->lblVersion(), Qt::LeftButton);
        QTest::mouseClick(m_splash->noticeLabel(), Qt::LeftButton);
        QTest::mouseClick(m_splash->imgLogo(), Qt::LeftButton);
        // Qt passes a mouse event that a widget ignores to its parent, so these clicks also show
        // that none opens the window that way. The count never falls, so one check covers all
        // five.
        QTest::mouseClick(m_splash, Qt::LeftButton, {}, QPoint(1, 1)); // the margin round the frame
        QCOMPARE(m_loads, 0);
    }

private:
    int m_loads = 0;
    std::unique_ptr<QWidget> m_main;
    QPointer<FrmSplashScrn> m_splash;
};

QTEST_MAIN(TestFrmSplashScrn)
#include "tst_frmsplashscrn.moc"
