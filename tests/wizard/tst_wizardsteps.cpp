// The three wizard windows: their controls, the way the user moves between
// them, the keys, and what Finished leaves behind.
#include "core/layout/twips.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "document/screendpi.h"
#include "support/scriptedprompts.h"
#include "wizard/pagewizard.h"
#include "wizard/picturebutton.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// Tool windows ask to be raised when shown, which the headless platform
// cannot do and says so; that note is not a fault of the wizard.
QtMessageHandler g_previousHandler = nullptr;
// Drops a message only when its whole text matches and passes the rest to the handler that was in
// place before. It calls that handler without a check, so it must be installed as initTestCase
// does, which keeps the pointer qInstallMessageHandler returns.
void quietRaise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message == QLatin1String("This plugin does not support raise()"))
        return;
    g_previousHandler(type, context, message);
}

// An object released with deleteLater lives on until its DeferredDelete event is delivered,
// normally by the event loop. The null receiver delivers those events for all objects at once, so
// that a count of windows made afterwards does not include ones already given up.
void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Goes by object name, so it finds hidden windows as well as visible ones, and the steps of any
// wizard in the process, not only the fixture's.
QList<QWidget *> wizardWindows()
{
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName().startsWith(QLatin1String("FrmWizard")))
            found.append(widget);
    }
    return found;
}

// The geometry in twips, 1440 to the inch, so that expected places hold at other densities. At 96
// dpi a pixel is 15 twips: a box 209 pixels wide comes back as 3135. Rounding takes up the
// fractions that other densities leave.
QRect twipsOf(const QWidget *widget)
{
    const double dpi = Twips::dpiOf(nullptr);
    const QRect px = widget->geometry();
    return QRect(qRound(Twips::fromPixels(px.x(), dpi)), qRound(Twips::fromPixels(px.y(), dpi)),
                 qRound(Twips::fromPixels(px.width(), dpi)), qRound(Twips::fromPixels(px.height(), dpi)));
}

// Records, at the moment a window is shown or hidden, which wizard windows are on screen.
class VisibilityLog : public QObject
{
public:
    QStringList entries;

    void watch(QWidget *window) { window->installEventFilter(this); }

protected:
    // An entry names the window, what happened to it, and the wizard windows visible at that
    // moment. A window being shown already counts as visible and one being hidden no longer does,
    // so a step that hides alone gives an empty list.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
            QStringList visible;
            for (QWidget *window : wizardWindows()) {
                if (window->isVisible())
                    visible.append(window->objectName());
            }
            // topLevelWidgets() promises no order, so the names are sorted to make the entries
            // comparable.
            visible.sort();
            entries.append(watched->objectName() + (event->type() == QEvent::Show ? " shown: " : " hidden: ") +
                           visible.join(u','));
        }
        // Watching only: the event goes on to the window as usual.
        return false;
    }
};

// Notes which steps are still loaded when the closing message appears.
class WatchingPrompts : public ScriptedPrompts
{
public:
    // Set by init once the wizard exists, since the wizard needs the prompts first, and cleared by
    // cleanup before the wizard goes. While it is null, messages are answered without a note of
    // the steps.
    PageWizard *wizard = nullptr;
    QList<bool> loadedAtMessage;

    Answer message(const QString &text, const QString &title, Buttons buttons) override
    {
        // Taken before the message is answered. Each message replaces the list, so it holds the
        // state at the latest one.
        if (wizard)
            loadedAtMessage = {wizard->step1().isLoaded(), wizard->step2().isLoaded(), wizard->step3().isLoaded()};
        return ScriptedPrompts::message(text, title, buttons);
    }
};

} // namespace

// Drives the wizard by clicks and keys and checks what each step leaves loaded, shown or typed. A
// step can be loaded without being shown, and many tests turn on that difference: a hidden step
// keeps its text, while an unloaded one starts again from its initial values. Each test function
// gets a new document, prompts and wizard from init.
class TstWizardSteps : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_host;
    // Made with m_host as its parent and not deleted here; cleanup lets go of the host last.
    EditorDocument *m_document = nullptr;
    std::unique_ptr<WatchingPrompts> m_prompts;
    // Declared last, so it is destroyed before the prompts and the document it was given by
    // reference. cleanup keeps to the same order.
    std::unique_ptr<PageWizard> m_wizard;

    PageWizard &wizard() { return *m_wizard; }
    void pressEnter(QWidget *widget) { QTest::keyClick(widget, Qt::Key_Return); }
    void checkButtons(WizardStep *step, const QList<PictureButton *> &buttons, const QList<int> &lefts,
                      const QStringList &texts, PictureButton *defaultButton);
    void checkTabOrder(const QList<QWidget *> &order);

private Q_SLOTS:
    void initTestCase()
    {
        // Sends Qt's standard paths to test locations, so a run does not touch the user's own
        // settings and data.
        QStandardPaths::setTestModeEnabled(true);
        g_previousHandler = qInstallMessageHandler(quietRaise);
    }

    void init()
    {
        m_host = std::make_unique<QWidget>();
        m_document = new EditorDocument(m_host.get());
        // Some text to start with, so that a page written by the wizard has something to replace.
        m_document->startDocumentText(QStringLiteral("old text"));
        m_prompts = std::make_unique<WatchingPrompts>();
        m_wizard = std::make_unique<PageWizard>(*m_document, *m_prompts);
        m_prompts->wizard = m_wizard.get();
    }

    void cleanup()
    {
        // The pointer is cleared first, so that a message shown while the wizard is being
        // destroyed would not reach into it. The prompts outlive the wizard, which holds a
        // reference to them.
        m_prompts->wizard = nullptr;
        m_wizard.reset();
        // Must come before the count below, or windows only waiting for their deletion would be
        // counted as left over.
        processDeferredDeletes();
        // Nothing of the wizard outlives it.
        QCOMPARE(wizardWindows().size(), 0);
        m_prompts.reset();
        m_host.reset();
    }

    // The steps open centred over the window the wizard was given, not over
    // whatever window happens to hold the editor.
    void stepsCentreOverTheGivenWindow()
    {
        QWidget main;
        // At 96 dpi a step is 760 by 404 pixels. Centred over this window it runs from about x 25
        // to 784 and y 108 to 511, so the screen's edges have no need to move it and the centres
        // can be compared.
        main.setGeometry(20, 40, 770, 540); // within the test screen of 800 x 600
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // A second wizard on the same document, with the window to centre over as its third
        // argument. The document itself sits in m_host, a different window that is not shown.
        PageWizard wizard(*m_document, *m_prompts, &main);
        wizard.ShowWizard();
        const QRect step = wizard.step1().window()->frameGeometry();
        // The step is placed before it has a frame: allow the frame's few pixels.
        QVERIFY2((step.center() - main.frameGeometry().center()).manhattanLength() <= 8,
                 qPrintable(QStringLiteral("step %1,%2 %3x%4, main %5,%6 %7x%8")
                                .arg(step.x())
                                .arg(step.y())
                                .arg(step.width())
                                .arg(step.height())
                                .arg(main.frameGeometry().x())
                                .arg(main.frameGeometry().y())
                                .arg(main.frameGeometry().width())
                                .arg(main.frameGeometry().height())));
        wizard.closeAll();
    }

    // Over a window near the screen's corner, the step stays on the screen
    // rather than opening with its title and first fields beyond the edge.
    void stepsStayOnTheScreen()
    {
        QWidget main;
        // The centre is near 50,50, so a step 760 by 404 pixels centred there would begin at about
        // -330,-152. Only by being moved can it pass the check below.
        main.setGeometry(0, 0, 100, 100);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        PageWizard wizard(*m_document, *m_prompts, &main);
        wizard.ShowWizard();
        const QRect avail = main.screen()->availableGeometry();
        const QPoint topLeft = wizard.step1().window()->pos();
        // The left and top edges are the ones tested, as the title and the first fields are there.
        QVERIFY2(topLeft.x() >= avail.left() && topLeft.y() >= avail.top(),
                 qPrintable(QStringLiteral("step at %1,%2").arg(topLeft.x()).arg(topLeft.y())));
        wizard.closeAll();
    }

    void step1Window()
    {
        // Shows step 1 only; the checks that follow read its window as the user first meets it.
        wizard().ShowWizard();
        FrmWizard *step = wizard().step1().window();
        QVERIFY(step);
        QCOMPARE(step->windowTitle(), QStringLiteral("HTML Wizrd - Step 1"));
        QVERIFY(step->isVisible());
        QVERIFY(!step->parentWidget());
        // The mask leaves the window type alone, without the hint flags, which the next line tests
        // by themselves.
        QCOMPARE(step->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(!(step->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(step->size(), Twips::toPixels(QSize(11400, 6060), Twips::dpiOf(nullptr)));
        // Equal minimum and maximum sizes mean that the user cannot resize the step.
        QCOMPARE(step->minimumSize(), step->maximumSize());
        QVERIFY(!step->isModal());

        QStringList expectedColours = {"Black", "Purple", "Green", "Red", "Blue", "Orange", "Yellow", "White", "Pink"};
        for (QComboBox *list : {step->CboBkColour(), step->CboLinkColour()}) {
            QVERIFY(list->isEditable());
            // The prompt is not one of the nine items. The list can show it only because its text
            // is editable, and it must not turn up in the items compared below.
            QCOMPARE(list->currentText(), QStringLiteral("Please select a colour"));
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items.append(list->itemText(i));
            QCOMPARE(items, expectedColours);
        }
        QCOMPARE(step->TxtBkImg()->text(), QStringLiteral("http://"));
        QCOMPARE(step->TxtName()->text(), QString());
        QCOMPARE(step->TxtPic()->text(), QStringLiteral("http://"));
        QCOMPARE(step->TxtBkImg()->accessibleName(),
                 QStringLiteral("Do you have an image for your background.  If so, put the URL here:"));
        QCOMPARE(step->CboLinkColour()->accessibleName(),
                 QStringLiteral("What colour would you like the text of your links:"));
        // Places are in twips. At 96 dpi this list stands at 368,64 and measures 209 by 20 pixels.
        QCOMPARE(twipsOf(step->CboBkColour()), QRect(5520, 960, 3135, 300));
        QCOMPARE(twipsOf(step->TxtPic()), QRect(5520, 4440, 5655, 285));

        checkButtons(step, {step->CmdCancel(), step->Command2()}, {7920, 9600}, {"&Cancel", "&Next"}, step->Command2());
        checkTabOrder({step->CboBkColour(), step->CboLinkColour(), step->TxtBkImg(), step->TxtName(), step->TxtPic(),
                       step->CmdCancel(), step->Command2()});

        // Showing again, or hiding and showing, never fills the lists twice.
        wizard().ShowWizard();
        step->hide();
        wizard().ShowWizard();
        QCOMPARE(wizard().step1().window(), step);
        QCOMPARE(step->CboBkColour()->count(), 9);
        QCOMPARE(step->CboLinkColour()->count(), 9);
    }

    // A screen reader names every control the Tab key reaches in each step.
    void everyControlHasAName()
    {
        wizard().ShowWizard();
        // Step 1 is on screen while the other two are only loaded. Names have to be there without
        // the step being shown.
        const QList<QWidget *> steps{wizard().step1().window(), &wizard().step2().load(), &wizard().step3().load()};
        for (QWidget *step : steps) {
            QStringList unnamed;
            int checked = 0;
            for (QWidget *control : step->findChildren<QWidget *>()) {
                // Leaves out what Tab does not stop at, parts that hand their focus to another
                // widget, and widgets that belong to another window, such as a list's popup.
                if (!(control->focusPolicy() & Qt::TabFocus) || control->focusProxy() || control->window() != step)
                    continue;
                ++checked;
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
                if (!iface || iface->text(QAccessible::Name).trimmed().isEmpty())
                    unnamed << QStringLiteral("%1 %2").arg(control->metaObject()->className(), control->objectName());
            }
            // Keeps the check from passing because nothing was looked at. Steps 1 and 2 have seven
            // controls each, fields and buttons together, and step 3 has nine.
            QVERIFY(checked >= 7);
            QVERIFY2(unnamed.isEmpty(),
                     qPrintable(step->objectName() + QStringLiteral(": ") + unnamed.join(QStringLiteral(", "))));
        }
    }

    void step2And3Windows()
    {
        FrmWizard2 &two = wizard().step2().load();
        QCOMPARE(two.windowTitle(), QStringLiteral("HTML Wizard - Step 2"));
        // Loading must not show the step. This has to be checked before checkTabOrder, which shows
        // it.
        QVERIFY(!two.isVisible());
        for (QLineEdit *box : {two.TxtAge(), two.TxtCity(), two.TxtPro(), two.TxtCountry()})
            QCOMPARE(box->text(), QString());
        QCOMPARE(two.TxtCity()->accessibleName(), QStringLiteral("What is the name of the city you live in here:"));
        QCOMPARE(twipsOf(two.TxtCountry()), QRect(5040, 4200, 4455, 285));
        checkButtons(&two, {two.CmdBack(), two.CmdCancel(), two.CmdNext()}, {6360, 8040, 9600},
                     {"&Back", "&Cancel", "&Next"}, two.CmdNext());
        checkTabOrder({two.TxtAge(), two.TxtCity(), two.TxtPro(), two.TxtCountry(), two.CmdBack(), two.CmdCancel(),
                       two.CmdNext()});

        FrmWizard3 &three = wizard().step3().load();
        QCOMPARE(three.windowTitle(), QStringLiteral("HTML Wizard - Step 3"));
        QCOMPARE(three.TxtHobbies()->toPlainText(), QString());
        QCOMPARE(three.TxtHobbies()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        for (QLineEdit *box : {three.TxtLink1(), three.TxtLink2(), three.TxtLink3(), three.TxtLink4()})
            QCOMPARE(box->text(), QStringLiteral("http://"));
        QCOMPARE(three.TxtEmail()->text(), QString());
        QCOMPARE(three.TxtLink1()->accessibleName(),
                 QStringLiteral("What are some of your favourite web sites or links:"));
        QCOMPARE(twipsOf(three.TxtHobbies()), QRect(5640, 240, 5295, 1725));
        QCOMPARE(twipsOf(three.TxtLink4()), QRect(5640, 4080, 5295, 285));
        // Step 3 has no default button, hence the null. Enter in one of its fields therefore does
        // not finish the wizard, as enterOnStep3 tests.
        checkButtons(&three, {three.CmdBack(), three.CmdCancel(), three.CmdFinished()}, {6240, 7920, 9600},
                     {"&Back", "&Cancel", "&Finished"}, nullptr);
        checkTabOrder({three.TxtHobbies(), three.TxtLink1(), three.TxtLink2(), three.TxtLink3(), three.TxtLink4(),
                       three.TxtEmail(), three.CmdBack(), three.CmdCancel(), three.CmdFinished()});
    }

    // With the fonts this system really has, every prompt shows its whole
    // text and stays clear of the control it labels.
    void promptsAreNotClipped()
    {
        // Loaded but not shown: the labels have their geometry and fonts as soon as a step is
        // loaded.
        const QList<QWidget *> steps = {&wizard().step1().load(), &wizard().step2().load(), &wizard().step3().load()};
        int checked = 0;
        for (QWidget *step : steps) {
            for (QLabel *label : step->findChildren<QLabel *>()) {
                const QString where = step->objectName() + u'.' + label->objectName();
                const QRect place = label->geometry();
                // A wrapped label is measured by the height its text needs at the label's width.
                // An unwrapped one must fit its single line in both directions.
                if (label->wordWrap()) {
                    QVERIFY2(label->heightForWidth(place.width()) <= place.height(), qPrintable(where));
                } else {
                    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= place.width(), qPrintable(where));
                    QVERIFY2(label->fontMetrics().height() <= place.height(), qPrintable(where));
                }
                QVERIFY2(step->rect().contains(place), qPrintable(where));
                // right() is the last column inside the label: one at x 0 and 10 wide ends at 9,
                // so a control starting at 10 just passes.
                if (QWidget *buddy = label->buddy())
                    QVERIFY2(place.right() < buddy->x(), qPrintable(where));
                ++checked;
            }
        }
        // Six, four and three labels in steps 1 to 3. A label added or lost, or a search that
        // finds none, fails here instead of going unnoticed.
        QCOMPARE(checked, 6 + 4 + 3);
    }

    // Next shows the following step before it hides its own; Back hides its
    // own before it shows the one before.
    void nextAndBackOrder()
    {
        VisibilityLog log;
        wizard().ShowWizard();
        FrmWizard *one = wizard().step1().window();
        // Watched only now, so the first showing of step 1 is not in the log. Steps 2 and 3 are
        // loaded ahead of time to have the filter in place before Next first shows them.
        log.watch(one);
        log.watch(&wizard().step2().load());
        log.watch(&wizard().step3().load());
        one->Command2()->click();
        wizard().step2().window()->CmdNext()->click();
        wizard().step3().window()->CmdBack()->click();
        wizard().step2().window()->CmdBack()->click();
        // Four clicks give eight entries, two each. Going forward, two steps are on screen for a
        // moment; going back, there is a moment with none, which is the empty list after
        // "hidden:".
        QCOMPARE(log.entries, QStringList({
                                  "FrmWizard2 shown: FrmWizard,FrmWizard2",
                                  "FrmWizard hidden: FrmWizard2",
                                  "FrmWizard3 shown: FrmWizard2,FrmWizard3",
                                  "FrmWizard2 hidden: FrmWizard3",
                                  "FrmWizard3 hidden: ",
                                  "FrmWizard2 shown: FrmWizard2",
                                  "FrmWizard2 hidden: ",
                                  "FrmWizard shown: FrmWizard",
                              }));
    }

    // Cancel unloads its own step and those before it, and leaves later ones loaded but hidden
    // with what was typed. This test and the next two try it from each step in turn.
    void cancelOnStep1KeepsStep2()
    {
        wizard().ShowWizard();
        QTest::keyClicks(wizard().step1().window()->TxtName(), QStringLiteral("Ann"));
        wizard().step1().window()->Command2()->click();
        QTest::keyClicks(wizard().step2().window()->TxtAge(), QStringLiteral("30"));
        wizard().step2().window()->CmdBack()->click();
        wizard().step1().window()->CmdCancel()->click();

        QVERIFY(!wizard().step1().isLoaded());
        QVERIFY(wizard().step2().isLoaded());
        QVERIFY(!wizard().step2().isShown());
        QVERIFY(!wizard().step3().isLoaded());
        processDeferredDeletes();
        // The one window left is the hidden step 2; step 1's is really gone once its deferred
        // delete has run.
        QCOMPARE(wizardWindows().size(), 1);

        // The next time round step 1 starts afresh and step 2 shows what was typed.
        wizard().ShowWizard();
        QCOMPARE(wizard().step1().window()->TxtName()->text(), QString());
        wizard().step1().window()->Command2()->click();
        QVERIFY(wizard().step2().isShown());
        QCOMPARE(wizard().step2().window()->TxtAge()->text(), QStringLiteral("30"));
    }

    void cancelOnStep2KeepsStep3()
    {
        wizard().ShowWizard();
        wizard().step1().window()->Command2()->click();
        wizard().step2().window()->CmdNext()->click();
        QTest::keyClicks(wizard().step3().window()->TxtEmail(), QStringLiteral("ann.lee"));
        wizard().step3().window()->CmdBack()->click();
        // Step 3 was visited and left by Back, so it is loaded and hidden when Cancel is pressed
        // here. Steps 1 and 2 go, and the address typed in step 3 stays.
        wizard().step2().window()->CmdCancel()->click();

        QVERIFY(!wizard().step1().isLoaded());
        QVERIFY(!wizard().step2().isLoaded());
        QVERIFY(wizard().step3().isLoaded());
        QVERIFY(!wizard().step3().isShown());
        QCOMPARE(wizard().step3().window()->TxtEmail()->text(), QStringLiteral("ann.lee"));
    }

    void cancelOnStep3UnloadsAll()
    {
        wizard().ShowWizard();
        QTest::keyClicks(wizard().step1().window()->TxtName(), QStringLiteral("Ann"));
        wizard().step1().window()->Command2()->click();
        wizard().step2().window()->CmdNext()->click();
        wizard().step3().window()->CmdCancel()->click();
        QVERIFY(!wizard().step1().isLoaded());
        QVERIFY(!wizard().step2().isLoaded());
        QVERIFY(!wizard().step3().isLoaded());
        processDeferredDeletes();
        QCOMPARE(wizardWindows().size(), 0);

        wizard().ShowWizard();
        // Freshly loaded steps must read the same as a default WizardAnswers. The initial values
        // of the controls and of that type have to be changed together.
        QCOMPARE(wizard().answers(), WizardAnswers());
    }

    void closeBoxUnloadsOnlyItsStep()
    {
        wizard().ShowWizard();
        QTest::keyClicks(wizard().step1().window()->TxtName(), QStringLiteral("Ann"));
        wizard().step1().window()->Command2()->click();
        // Unlike Cancel, the close box takes away only the step it belongs to. Step 1, hidden
        // since Next, stays loaded with its text but does not come back by itself.
        QVERIFY(wizard().step2().window()->close());

        QVERIFY(wizard().step1().isLoaded());
        QVERIFY(!wizard().step1().isShown());
        QVERIFY(!wizard().step2().isLoaded());
        wizard().ShowWizard();
        QCOMPARE(wizard().step1().window()->TxtName()->text(), QStringLiteral("Ann"));

        // Closing step 1 leaves a shown step 2 alone, and Back there loads step 1 afresh.
        wizard().step1().window()->Command2()->click();
        // Brings step 1 back while step 2 is still on screen, so that one can be closed with the
        // other open.
        wizard().ShowWizard();
        wizard().step1().window()->close();
        QVERIFY(!wizard().step1().isLoaded());
        QVERIFY(wizard().step2().isShown());
        wizard().step2().window()->CmdBack()->click();
        QVERIFY(wizard().step1().isShown());
        QCOMPARE(wizard().step1().window()->TxtName()->text(), QString());
        // The new window has its colours filled in again, once.
        QCOMPARE(wizard().step1().window()->CboBkColour()->count(), 9);
    }

    void showWizardWhileOpen()
    {
        wizard().ShowWizard();
        QTest::keyClicks(wizard().step1().window()->TxtName(), QStringLiteral("Ann"));
        wizard().step1().window()->Command2()->click();
        FrmWizard *one = wizard().step1().window();
        // Asking for the wizard again reuses the loaded step 1: same window, same text. It does
        // not put step 2 away, so both are then on screen.
        wizard().ShowWizard();
        QCOMPARE(wizard().step1().window(), one);
        QVERIFY(wizard().step1().isShown());
        QVERIFY(wizard().step2().isShown());
        QCOMPARE(one->TxtName()->text(), QStringLiteral("Ann"));
    }

    // One row for each field of steps 1 and 2, nine in all, named after the control that
    // enterPressesNext looks up. Step 3 has no Next and gets its own test.
    void enterPressesNext_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("control");
        for (const char *name : {"CboBkColour", "CboLinkColour", "TxtBkImg", "TxtName", "TxtPic"})
            QTest::newRow(name) << 1 << name;
        for (const char *name : {"TxtAge", "TxtCity", "TxtPro", "TxtCountry"})
            QTest::newRow(name) << 2 << name;
    }

    void enterPressesNext()
    {
        QFETCH(int, step);
        QFETCH(QString, control);
        wizard().ShowWizard();
        // Step 2 is reached the way a user would, through Next, so step 1 is loaded and hidden
        // behind it.
        if (step == 2)
            wizard().step1().window()->Command2()->click();
        // The cast gives both branches one type, as pointers to two different window classes have
        // none that the conditional operator would choose.
        QWidget *window = step == 1 ? static_cast<QWidget *>(wizard().step1().window()) : wizard().step2().window();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto *field = window->findChild<QWidget *>(control);
        QVERIFY(field);
        field->setFocus();
        // Focus may arrive a little later, and may land on a child of the field, so the check is
        // repeated and accepts either.
        QTRY_VERIFY(field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()));
        if (auto *list = qobject_cast<QComboBox *>(field)) {
            // A colour typed in other letter case stays as typed.
            list->lineEdit()->selectAll();
            // The list has "White", so typing "white" tells whether completion or Enter swaps in
            // the item's spelling.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("white"));
        }
        pressEnter(QApplication::focusWidget());

        if (step == 1) {
            QVERIFY(wizard().step2().isShown());
            QVERIFY(!wizard().step1().isShown());
        } else {
            QVERIFY(wizard().step3().isShown());
            QVERIFY(!wizard().step2().isShown());
        }
        if (auto *list = qobject_cast<QComboBox *>(field)) {
            QCOMPARE(list->currentText(), QStringLiteral("white"));
            // An editable QComboBox by default adds typed text to its items on Enter. Nine items
            // still means that none was added.
            QCOMPARE(list->count(), 9);
        }
    }

    void enterOnStep3()
    {
        wizard().ShowWizard();
        wizard().step1().window()->Command2()->click();
        wizard().step2().window()->CmdNext()->click();
        FrmWizard3 *three = wizard().step3().window();
        QTest::keyClicks(three->TxtHobbies(), QStringLiteral("chess"));
        // In the multi-line box Enter starts a new line, while in the e-mail field below it must
        // do nothing to the step. Both leave step 3 on screen.
        pressEnter(three->TxtHobbies());
        QTest::keyClicks(three->TxtHobbies(), QStringLiteral("running"));
        pressEnter(three->TxtEmail());
        QVERIFY(wizard().step3().isShown());
        // The line break typed in the box is read out as CR LF, the form the answers use.
        QCOMPARE(wizard().answers().TxtHobbies, QStringLiteral("chess\r\nrunning"));
    }

    void escapeAndFocusedButtons()
    {
        wizard().ShowWizard();
        FrmWizard *one = wizard().step1().window();
        // Escape is tried on a field and on the window itself. It must neither close the step nor
        // lead on to the next one.
        QTest::keyClick(one->TxtName(), Qt::Key_Escape);
        QTest::keyClick(one, Qt::Key_Escape);
        QVERIFY(wizard().step1().isShown());
        QVERIFY(!wizard().step2().isLoaded());

        // Enter on a button with the focus presses that button, not the default one.
        pressEnter(one->CmdCancel());
        QVERIFY(!wizard().step1().isLoaded());
        QVERIFY(!wizard().step2().isLoaded());

        wizard().ShowWizard();
        wizard().step1().window()->Command2()->click();
        QTest::keyClick(wizard().step2().window()->TxtAge(), Qt::Key_Escape);
        QVERIFY(wizard().step2().isShown());
        // The same on step 2, where the focused button is Back and the default one is Next: Enter
        // has to go back.
        pressEnter(wizard().step2().window()->CmdBack());
        QVERIFY(wizard().step1().isShown());
        QVERIFY(!wizard().step2().isShown());
    }

    void accessKeys()
    {
        wizard().ShowWizard();
        QVERIFY(QTest::qWaitForWindowActive(wizard().step1().window()));
        // An access key presses its button the way a click would, after a short press.
        QTest::keyClick(wizard().step1().window(), Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(wizard().step2().isShown());
        // A shortcut works only in the active window, so the second key has to wait until step 2
        // is active.
        QVERIFY(QTest::qWaitForWindowActive(wizard().step2().window()));
        QTest::keyClick(wizard().step2().window(), Qt::Key_B, Qt::AltModifier);
        QTRY_VERIFY(wizard().step1().isShown());
        QVERIFY(!wizard().step2().isShown());
    }

    void finishedWritesThePage()
    {
        // File commands on the same document, with a saved state and a path set by hand. The
        // checks near the end show that finishing the wizard changes neither.
        FileCommands files(*m_document, *m_prompts);
        files.Saved = kTrue;
        files.DocumentPath = QStringLiteral("/home/ann/old.html");
        // An edit made before the wizard gives the undo history an entry of its own. It tells
        // apart undoing the page alone from undoing everything.
        m_document->Text1()->insert(QStringLiteral("unsaved "));
        const QString before = m_document->GetDocumentText();

        wizard().ShowWizard();
        FrmWizard *one = wizard().step1().window();
        one->CboBkColour()->setCurrentIndex(one->CboBkColour()->findText(QStringLiteral("White")));
        QTest::keyClicks(one->TxtName(), QStringLiteral("Ann"));
        one->TxtBkImg()->clear();
        QTest::keyClicks(one->TxtBkImg(), QStringLiteral("paper.gif"));
        one->TxtPic()->setText(QStringLiteral("me.jpg"));
        one->Command2()->click();
        FrmWizard2 *two = wizard().step2().window();
        QTest::keyClicks(two->TxtAge(), QStringLiteral("30"));
        QTest::keyClicks(two->TxtCity(), QStringLiteral("Leeds"));
        QTest::keyClicks(two->TxtCountry(), QStringLiteral("England"));
        two->CmdNext()->click();
        FrmWizard3 *three = wizard().step3().window();
        QTest::keyClicks(three->TxtHobbies(), QStringLiteral("chess and running"));
        three->TxtLink1()->setText(QStringLiteral("pets.html"));
        three->TxtLink3()->setText(QStringLiteral("garden.html"));
        QTest::keyClicks(three->TxtEmail(), QStringLiteral("ann.lee"));

        QList<QString> destroyedOrder;
        // The name is copied into the lambda beforehand, because when destroyed is emitted the
        // window's own class has already been torn down.
        for (QWidget *window : QList<QWidget *>{one, two, three})
            connect(window, &QObject::destroyed, this,
                    [&destroyedOrder, name = window->objectName()] { destroyedOrder.append(name); });
        three->CmdFinished()->click();

        // The source folder comes from the environment; without it the file is not found and the
        // open check fails. The file is read without text translation, so line endings are
        // compared byte for byte too.
        QFile golden(qEnvironmentVariable("QUILLMERE_SOURCE_DIR") + "/tests/wizard/golden/worked-example.html");
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(m_document->GetDocumentText().toUtf8(), golden.readAll());
        // By the time the closing message appears, all three steps are already unloaded.
        QCOMPARE(m_prompts->loadedAtMessage, QList<bool>({false, false, false}));
        QCOMPARE(m_prompts->shown.size(), 1);
        QCOMPARE(m_prompts->shown.at(0).text, QStringLiteral("The data has been saved..."));
        QCOMPARE(m_prompts->shown.at(0).title, QString());
        QCOMPARE(m_prompts->shown.at(0).buttons, UserPrompts::Buttons::Ok);
        // Lets the deletions run, since the order below is complete only when all three windows
        // are destroyed.
        processDeferredDeletes();
        QCOMPARE(destroyedOrder, QList<QString>({"FrmWizard", "FrmWizard2", "FrmWizard3"}));
        QCOMPARE(wizardWindows().size(), 0);
        QCOMPARE(files.Saved, kTrue);
        QCOMPARE(files.DocumentPath, QStringLiteral("/home/ann/old.html"));

        // One Undo takes the whole page back.
        m_document->Text1()->undo();
        // Equal to the text with "unsaved " still in it, so the page went in as a single undo
        // step. Undo stays available for the earlier insertion.
        QCOMPARE(m_document->GetDocumentText(), before);
        QVERIFY(m_document->Text1()->isUndoAvailable());

        // The next wizard starts from the initial values.
        wizard().ShowWizard();
        QCOMPARE(wizard().answers(), WizardAnswers());
    }

    void finishedWithStep1Closed()
    {
        wizard().ShowWizard();
        QTest::keyClicks(wizard().step1().window()->TxtName(), QStringLiteral("Ann"));
        wizard().step1().window()->Command2()->click();
        wizard().ShowWizard();
        // Step 1 is closed while step 2 is open, so the name typed there is lost and Finished has
        // to do without a loaded step 1.
        wizard().step1().window()->close();
        wizard().step2().window()->CmdNext()->click();
        QVERIFY(!wizard().step1().isLoaded());
        wizard().step3().window()->CmdFinished()->click();

        // Step 1 was read as freshly loaded: no name, and no window left behind.
        QFile golden(qEnvironmentVariable("QUILLMERE_SOURCE_DIR") + "/tests/wizard/golden/initial-values.html");
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(m_document->GetDocumentText().toUtf8(), golden.readAll());
        // Reading step 1 for the page must not leave it loaded afterwards.
        QVERIFY(!wizard().step1().isLoaded());
        QVERIFY(!wizard().step2().isLoaded());
        QVERIFY(!wizard().step3().isLoaded());
    }
};

// Checks a step's row of buttons from left to right; lefts and texts run alongside buttons, one
// entry for each. All buttons share the same top and size, in twips. A failed check returns from
// this helper only, and the calling test goes on.
void TstWizardSteps::checkButtons(WizardStep *step, const QList<PictureButton *> &buttons, const QList<int> &lefts,
                                  const QStringList &texts, PictureButton *defaultButton)
{
    // Counts all the buttons in the step, so one that is not in the list is noticed as well.
    QCOMPARE(step->findChildren<QAbstractButton *>().size(), buttons.size());
    for (int i = 0; i < buttons.size(); ++i) {
        PictureButton *button = buttons.at(i);
        QCOMPARE(button->text(), texts.at(i));
        QCOMPARE(twipsOf(button), QRect(lefts.at(i), 5160, 1695, 855));
        QVERIFY(!button->icon().isNull());
        QCOMPARE(button->font().family(), QStringLiteral("Arial Black"));
        QVERIFY(button->font().bold());
        // Exactly the given button may be the default. With null, no button may be.
        QCOMPARE(button->isDefault(), button == defaultButton);
    }
    QCOMPARE(step->defaultButton(), defaultButton);
}

// Tabs through the shown window from its first control and sees where the focus goes.
void TstWizardSteps::checkTabOrder(const QList<QWidget *> &order)
{
    // The list must not be empty. The window is shown here because some callers have only loaded
    // it, and it must be active for the focus to move.
    QWidget *window = order.first()->window();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    order.first()->setFocus();
    for (int i = 0; i < order.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        // The focus may be on a part inside the control, such as an editable list's text field, so
        // a child counts as the control itself.
        QVERIFY2(focus == order.at(i) || order.at(i)->isAncestorOf(focus), qPrintable(order.at(i)->objectName()));
        // Sent to whatever has the focus. In the multi-line TxtHobbies, where Tab by default is
        // typed as text, it has to move on like elsewhere. After the last round there has been one
        // Tab for each control, which should bring the focus back to the first.
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Round again to the first.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus == order.first() || order.first()->isAncestorOf(focus));
}

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in a source file, not in a header.
QTEST_MAIN(TstWizardSteps)
#include "tst_wizardsteps.moc"
