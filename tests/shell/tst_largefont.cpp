// With a larger application font (15 pt) the fixed layouts grow with it as they
// do with a denser screen: every caption keeps its room, the arrangement stays.
#include "core/mainlayout.h"
#include "core/twips.h"
#include "document/editordocument.h"
#include "document/screendpi.h"
#include "shell/filepanel.h"
#include "shell/frmcode.h"
#include "shell/frmfind.h"
#include "shell/frmsplashscrn.h"
#include "support/captionfit.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// Lays out the Find dialog, the main window and the splash screen under a 15 pt application font,
// then checks that captions fit and that widgets sit where the design in twips puts them. The font
// is set once for all tests and put back at the end. Expected places are converted with
// layoutDpiOf(), which already includes the font's growth, so the tests of the windows rest on the
// scale that scaleFollowsTheFont() checks.
class TestLargeFont : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_designFont = QApplication::font();
        // The ratios below count from a 9 pt font, where the scale is 1. With another starting
        // font the run stops here, before any test.
        QCOMPARE(Twips::fontScale(), 1.0);
        QFont large = m_designFont;
        large.setPointSizeF(15);
        // Set before any window exists, so that each layout is built at the larger size.
        QApplication::setFont(large);
    }
    void cleanupTestCase() { QApplication::setFont(m_designFont); }

    void scaleFollowsTheFont()
    {
        QCOMPARE(Twips::fontScale(), 15.0 / 9.0);
        // On a 96 dpi screen the layout dpi becomes 96 * 15 / 9 = 160, and below a design size of
        // 9.75 pt becomes 16.25 pt.
        QCOMPARE(Twips::layoutDpiOf(nullptr), Twips::dpiOf(nullptr) * 15.0 / 9.0);
        QCOMPARE(Twips::layoutPointSize(9.75), 9.75 * 15.0 / 9.0);
    }

    void findDialog()
    {
        ScriptedPrompts prompts;
        FrmCode window(prompts);
        window.Form_Load();
        window.ShowFind();
        FrmFind *dialog = nullptr;
        // The dialog is a top-level widget of its own, so it is found by its type.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<FrmFind *>(widget))
                dialog = found;
        }
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QStringList clipped = clippedCaptions(dialog);
        // The clipped captions themselves become the failure message, one to a line.
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        // The design's places, in the grown twips.
        const double dpi = Twips::layoutDpiOf(dialog);
        QCOMPARE(dialog->Label1()->geometry(), Twips::toPixels(QRect(75, 135, 1320, 240), dpi));
        QCOMPARE(dialog->Command5()->geometry(), Twips::toPixels(QRect(5460, 1335, 1245, 480), dpi));
        // An inch is 1440 twips, so at 160 layout dpi a pixel is 9 twips and the height of 1980
        // gives 220 pixels.
        QCOMPARE(dialog->size(), Twips::toPixels(QSize(6780, 1980), dpi));
        delete dialog;
    }

    void filePanel()
    {
        ScriptedPrompts prompts;
        FrmCode window(prompts);
        window.Form_Load();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QStringList clipped = clippedCaptions(&window);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        // The lists keep their design places over the tab page, one above the other.
        FilePanel &panel = window.filePanel();
        const double dpi = Twips::layoutDpiOf(&window);
        // The design counts y from a higher origin than the panel's widgets do. The drive box
        // supplies the difference, so the y comparison below tells something only for the folder
        // and file lists, which must share that offset.
        const int toolbarTop = Twips::toPixels(MainLayout::kDrive1.top(), dpi) - panel.Drive1()->y();
        for (const auto &[widget, place] : {std::pair<QWidget *, QRect>{panel.Drive1(), MainLayout::kDrive1},
                                            {panel.Dir1(), MainLayout::kDir1},
                                            {panel.File1(), MainLayout::kFile1}}) {
            QCOMPARE(widget->x(), Twips::toPixels(place.x(), dpi));
            QCOMPARE(widget->y() + toolbarTop, Twips::toPixels(place.y(), dpi));
            QCOMPARE(widget->height(), Twips::toPixels(place.height(), dpi));
        }
        // bottom() is the last row inside the widget, so neighbours that touch still pass: a
        // bottom of 99 lies below a y of 100 in number.
        QVERIFY(panel.Drive1()->geometry().bottom() < panel.Dir1()->y());
        QVERIFY(panel.Dir1()->geometry().bottom() < panel.File1()->y());
        QVERIFY(panel.TabStrip1()->geometry().bottom() < panel.Drive1()->y());
        // The editor still starts right of the panel.
        QVERIFY(panel.TabStrip1()->geometry().right() < window.document().Text1()->x());
    }

    void splash()
    {
        // Plays the main window for the splash's callback, which refers to it, so it must outlive
        // the splash.
        QWidget main;
        auto *splash = new FrmSplashScrn([&] { return &main; });
        // Stopped before the splash is shown, so that a timeout cannot act on it while it is
        // measured.
        splash->Timer1()->stop();
        splash->show();
        QVERIFY(QTest::qWaitForWindowExposed(splash));
        const QStringList clipped = clippedCaptions(splash);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        // Every label stays inside the frame.
        for (QLabel *label : {splash->lblProductName(), splash->lblVersion(), splash->noticeLabel()})
            QVERIFY2(splash->Frame1()->contentsRect().contains(label->geometry()), qPrintable(label->objectName()));
        QCOMPARE(splash->size(), Twips::toPixels(QSize(7380, 4245), Twips::layoutDpiOf(splash)));
        delete splash;
    }

private:
    // The font in force before the tests, from which the large one is copied and to which
    // cleanupTestCase() returns.
    QFont m_designFont;
};

QTEST_MAIN(TestLargeFont)
#include "tst_largefont.moc"
