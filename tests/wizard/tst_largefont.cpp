// The wizard's steps with a larger application font (15 pt) on a small screen
// (1366 x 768, and at 1.5 x scale): they grow with it as with a denser screen,
// as far as the screen holds a step; every prompt shows its whole text, each
// prompt still stands left of the control it labels, and no control lies
// outside its step.
#include "core/layout/twips.h"
#include "document/editordocument.h"
#include "document/screendpi.h"
#include "support/captionfit.h"
#include "support/scriptedprompts.h"
#include "support/smallscreen.h"
#include "wizard/frmwizard.h"
#include "wizard/frmwizard2.h"
#include "wizard/frmwizard3.h"
#include "wizard/pagewizard.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

class TestWizardLargeFont : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_designFont = QApplication::font();
        QFont large = m_designFont;
        large.setPointSizeF(15);
        QApplication::setFont(large);
        // The scale is the point size over 9, here about 1.67. If the font did not take, this
        // fails and QTest skips the test functions instead of letting them pass at the usual size.
        QCOMPARE(Twips::fontScale(), 15.0 / 9.0);
    }
    void cleanupTestCase() { QApplication::setFont(m_designFont); }

    void everyStepFits()
    {
        QWidget host;
        auto *document = new EditorDocument(&host);
        ScriptedPrompts prompts;
        PageWizard wizard(*document, prompts);
        const QList<QWidget *> steps{&wizard.step1().load(), &wizard.step2().load(), &wizard.step3().load()};
        for (QWidget *step : steps) {
            step->show();
            QVERIFY(QTest::qWaitForWindowExposed(step));
            const QStringList clipped = clippedCaptions(step);
            QVERIFY2(clipped.isEmpty(), qPrintable(step->objectName() + u'\n' + clipped.join(u'\n')));
            const QStringList outside = controlsOutside(step);
            QVERIFY2(outside.isEmpty(), qPrintable(step->objectName() + u'\n' + outside.join(u'\n')));
            const double scale = Twips::layoutScale(nullptr, QSize(11400, 6060));
            QCOMPARE(step->size(), Twips::toPixels(QSize(11400, 6060), Twips::dpiOf(nullptr) * scale));
            const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size() - Twips::frameRoom();
            QVERIFY(step->width() <= room.width() && step->height() <= room.height());
            for (const QLabel *label : step->findChildren<QLabel *>()) {
                if (const QWidget *buddy = label->buddy()) {
                    QVERIFY2(label->geometry().right() < buddy->x(), qPrintable(label->text()));
                    QVERIFY2(!label->geometry().intersects(buddy->geometry()), qPrintable(label->text()));
                }
            }
            step->hide();
        }
        wizard.closeAll();
    }

private:
    QFont m_designFont;
};

int main(int argc, char *argv[]) { return runOnSmallScreens<TestWizardLargeFont>(argc, argv); }
#include "tst_largefont.moc"
