// With a larger application font (15 pt) the fixed layouts grow with it as they
// do with a denser screen, as far as a small screen (1366 x 768, and the same
// at 1.5 x scale) holds them: every caption keeps its room, no control lies
// outside its window, and each window fits the screen.
#include "core/layout/mainlayout.h"
#include "core/layout/twips.h"
#include "document/editordocument.h"
#include "document/screendpi.h"
#include "shell/filepanel.h"
#include "shell/frmcode.h"
#include "shell/frmfind.h"
#include "shell/frmsplashscrn.h"
#include "support/captionfit.h"
#include "support/scriptedprompts.h"
#include "support/smallscreen.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// A picture of the window for a person to look at, when asked for.
void keepPicture(QWidget *window, const char *name)
{
    const QByteArray folder = qgetenv("QUILLMERE_TEST_PICTURES");
    if (folder.isEmpty())
        return;
    const QString scale =
        qEnvironmentVariableIsSet("QUILLMERE_SCALED_RUN") ? QStringLiteral("1.5x") : QStringLiteral("1x");
    window->grab().save(QStringLiteral("%1/%2-%3.png").arg(QString::fromLocal8Bit(folder), QLatin1String(name), scale));
}

} // namespace

class TestLargeFont : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_designFont = QApplication::font();
        QCOMPARE(Twips::fontScale(), 1.0);
        QFont large = m_designFont;
        large.setPointSizeF(15);
        QApplication::setFont(large);
        qInfo("screen %dx%d", available().width(), available().height());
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

    // A fixed-size window grows with the font as far as the screen holds it,
    // never less than the design and never more than the font.
    void scaleStopsAtTheScreen_data()
    {
        QTest::addColumn<QSize>("design");
        QTest::newRow("small window") << QSize(1440, 1440);
        QTest::newRow("Find dialog") << QSize(6780, 1980);
        QTest::newRow("wizard step") << QSize(11400, 6060);
        QTest::newRow("larger than the screen") << QSize(30000, 20000);
    }
    void scaleStopsAtTheScreen()
    {
        QFETCH(QSize, design);
        const double scale = Twips::layoutScale(nullptr, design);
        QVERIFY(scale >= 1.0 && scale <= Twips::fontScale());
        const QSize grown = Twips::toPixels(design, Twips::dpiOf(nullptr) * scale);
        const QSize room = available().size() - Twips::frameRoom();
        const QSize design96 = Twips::toPixels(design, Twips::dpiOf(nullptr));
        if (design96.width() <= room.width() && design96.height() <= room.height()) {
            QVERIFY(grown.width() <= room.width() + 1 && grown.height() <= room.height() + 1);
            // As large as fits: the font's whole growth, or one side at the screen's edge.
            QVERIFY(qFuzzyCompare(scale, Twips::fontScale()) || grown.width() >= room.width() - 1 ||
                    grown.height() >= room.height() - 1);
        } else {
            QCOMPARE(scale, 1.0);
        }
    }

    void findDialog()
    {
        ScriptedPrompts prompts;
        FrmCode window(prompts);
        window.Form_Load();
        window.ShowFind();
        FrmFind *dialog = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<FrmFind *>(widget))
                dialog = found;
        }
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        keepPicture(dialog, "find");
        const QStringList clipped = clippedCaptions(dialog);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        const QStringList outside = controlsOutside(dialog);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
        QVERIFY(available().contains(dialog->frameGeometry()));
        // The design's places, in the grown twips.
        const double dpi = Twips::dpiOf(dialog) * Twips::layoutScale(dialog, QSize(6780, 1980));
        QCOMPARE(dialog->Label1()->geometry(), Twips::toPixels(QRect(75, 135, 1320, 240), dpi));
        QCOMPARE(dialog->Command5()->geometry(), Twips::toPixels(QRect(5460, 1335, 1245, 480), dpi));
        QCOMPARE(dialog->size(), Twips::toPixels(QSize(6780, 1980), dpi));
        delete dialog;
    }

    // Maximised on the small screen, and restored: the panel's lists stay in
    // the window, one above the other, each with room for a few lines, and end
    // where the editor does.
    void filePanel_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("maximised") << true;
        QTest::newRow("restored") << false;
    }
    void filePanel()
    {
        QFETCH(bool, maximised);
        ScriptedPrompts prompts;
        FrmCode window(prompts);
        window.Form_Load();
        if (maximised)
            window.showMaximized();
        else
            window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.isMaximized() == maximised);
        keepPicture(&window, maximised ? "main-maximised" : "main-restored");
        QVERIFY2(available().contains(window.frameGeometry()),
                 qPrintable(
                     QStringLiteral("%1x%2").arg(window.frameGeometry().width()).arg(window.frameGeometry().height())));
        const QStringList clipped = clippedCaptions(&window);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        const QStringList outside = controlsOutside(&window);
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(u'\n')));
        FilePanel &panel = window.filePanel();
        QWidget *text1 = window.document().Text1();
        QVERIFY(panel.TabStrip1()->geometry().bottom() < panel.Drive1()->y());
        QVERIFY(panel.Drive1()->geometry().bottom() < panel.Dir1()->y());
        QVERIFY(panel.Dir1()->geometry().bottom() < panel.File1()->y());
        const QRect client = panel.tabPage()->parentWidget()->rect();
        QVERIFY(panel.tabPage()->geometry().bottom() <= client.bottom());
        // Where the window leaves the lists more than their least height, the
        // panel ends no lower than the editor.
        const int least = Twips::toPixels(MainLayout::kListMinimumHeight, Twips::layoutDpiOf(&window));
        if (panel.Dir1()->height() > least + 1)
            QVERIFY(panel.tabPage()->geometry().bottom() <= text1->geometry().bottom());
        const int line = panel.File1()->fontMetrics().height();
        QVERIFY2(panel.File1()->height() >= 3 * line, qPrintable(QString::number(panel.File1()->height())));
        QVERIFY2(panel.Dir1()->height() >= 3 * line, qPrintable(QString::number(panel.Dir1()->height())));
        // The editor still starts right of the panel.
        QVERIFY(panel.TabStrip1()->geometry().right() < text1->x());
        QVERIFY(text1->width() > 0 && text1->height() > 0);
    }

    // The desktop's own 9 pt font, wider than the design's and arriving once
    // the window is up (as a platform theme's does): the tabs still show
    // their whole captions.
    void lateWideDesktopFont_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::newRow("DejaVu Sans bold") << "DejaVu Sans" << true;
        QTest::newRow("URW Bookman") << "URW Bookman" << false;
        QTest::newRow("DejaVu Serif bold") << "DejaVu Serif" << true;
        // Too wide for the design's strip even at the least padding: the strip widens.
        QTest::newRow("DejaVu Sans Mono bold") << "DejaVu Sans Mono" << true;
    }
    void lateWideDesktopFont()
    {
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QApplication::setFont(m_designFont);
        ScriptedPrompts prompts;
        FrmCode window(prompts);
        window.Form_Load();
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QFont desktop(family);
        desktop.setPointSizeF(9);
        desktop.setBold(bold);
        QApplication::setFont(desktop);
        QTest::qWait(10);
        keepPicture(&window, "main-9pt");
        QTabBar *strip = window.filePanel().TabStrip1();
        const QStringList clipped = clippedCaptions(strip->parentWidget());
        QFont large = m_designFont;
        large.setPointSizeF(15);
        QApplication::setFont(large);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
        QVERIFY(strip->geometry().right() < window.document().Text1()->x());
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

int main(int argc, char *argv[]) { return runOnSmallScreens<TestLargeFont>(argc, argv); }
#include "tst_largefont.moc"
