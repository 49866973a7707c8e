// The wizard's steps with a larger application font (15 pt): they grow with it
// as with a denser screen, every prompt shows its whole text, and each prompt
// still stands left of the control it labels.
#include "core/twips.h"
#include "document/editordocument.h"
#include "document/screendpi.h"
#include "support/captionfit.h"
#include "support/scriptedprompts.h"
#include "wizard/frmwizard.h"
#include "wizard/frmwizard2.h"
#include "wizard/frmwizard3.h"
#include "wizard/pagewizard.h"

#include <QApplication>
#include <QLabel>
#include <QStandardPaths>
#include <QTest>

// Sets a 15 pt application font for the whole run, loads the three wizard steps and measures each
// one while it is on screen. The measuring of captions is left to clippedCaptions; the step's size
// and the place of each prompt beside its control are checked here. The font must be set before
// any step is made, and the earlier one is put back at the end.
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
        // Loading does not show the steps, so each can be shown and hidden in turn.
        const QList<QWidget *> steps{&wizard.step1().load(), &wizard.step2().load(), &wizard.step3().load()};
        for (QWidget *step : steps) {
            step->show();
            QVERIFY(QTest::qWaitForWindowExposed(step));
            const QStringList clipped = clippedCaptions(step);
            QVERIFY2(clipped.isEmpty(), qPrintable(step->objectName() + u'\n' + clipped.join(u'\n')));
            QCOMPARE(step->size(), Twips::toPixels(QSize(11400, 6060), Twips::layoutDpiOf(nullptr)));
            for (const QLabel *label : step->findChildren<QLabel *>()) {
                if (const QWidget *buddy = label->buddy()) {
                    // A label whose last pixel is 199 may stand against a control that starts at
                    // 200.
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

QTEST_MAIN(TestWizardLargeFont)
#include "tst_largefont.moc"
