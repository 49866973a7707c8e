// The real main window with the real message boxes, file dialogs and Find
// dialog: when one ends, the main window is the active window again with the
// focus where it was; a box stands centred over the window as it is on
// screen, also when the window grows after the box came up.
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "shell/filepanel.h"
#include "shell/frmcode.h"
#include "shell/frmfind.h"
#include "shell/qtuserprompts.h"
#include "support/modalresponder.h"

#include <Qsci/qsciscintilla.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Looks through the application's top-level widgets, so it finds the Find dialog whoever owns it,
// and gives null when there is none.
FrmFind *findDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<FrmFind *>(widget))
            return dialog;
    }
    return nullptr;
}

// The box must have the button asked for, as button() gives null for one it lacks. A failed
// QVERIFY marks the test failed but returns from this helper only; the caller runs on.
void clickButton(QWidget *modal, QMessageBox::StandardButton which)
{
    auto *box = qobject_cast<QMessageBox *>(modal);
    QVERIFY(box);
    box->button(which)->click();
}

// Finds the name field by the object name it has in Qt's own widget file dialog; a native dialog
// has no such child and would fail here.
void typeAndAccept(QWidget *modal, const QString &name)
{
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    QVERIFY(dialog);
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
    // Pressed once this handler has returned, so the responder can answer the
    // question the dialog asks inside it.
    QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
}

} // namespace

using Focus = QWidget *(*)(FrmCode &);
// Lets QTest keep the function pointer in a data column and QFETCH read it back.
Q_DECLARE_METATYPE(Focus)

class TestDialogScope : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Must come before init() makes the first window, so that standard paths already lead to the
    // test locations.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_window = std::make_unique<FrmCode>(m_prompts);
        // The window takes the prompts in its constructor, so they can be given their parent only
        // afterwards, and again for each test's new window.
        m_prompts.setParent(m_window.get());
        m_window->Form_Load();
        m_window->files().setHomeDirectory(m_dir->path());
        m_window->show();
        m_window->activateWindow();
        // focusWidget() is null while no window of the program is active, so the focus checks need
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_responder = std::make_unique<ModalResponder>();
    }
    // Results are noted first and checked last: a failing QVERIFY2 returns at once, and before the
    // teardown it would leave windows over for the next test.
    void cleanup()
    {
        const bool answered = m_responder->done();
        m_responder.reset();
        QWidget *left = QApplication::activeModalWidget();
        if (left)
            left->close();
        // Deleted while the main window still exists; with no Find dialog this deletes null, which
        // does nothing.
        delete findDialog();
        m_window.reset();
        m_dir.reset();
        QVERIFY2(!left, "a modal window was left open");
        QVERIFY2(answered, "an expected window never came up");
    }

    // Each way a dialog ends, asked from the page and from the file list.
    void windowIsActiveAfterADialog_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Focus>("focus");
        // A row holds a function, not a widget, because the data is built before init() has made
        // the window. The written return type lets the lambda convert to Focus.
        const Focus page = [](FrmCode &w) -> QWidget * { return w.document().Text1(); };
        const Focus list = [](FrmCode &w) -> QWidget * { return w.filePanel().File1(); };
        // Two focus places times six dialogs give twelve rows, such as "find cancel from the file
        // list".
        for (const auto &[name, focus] : {std::pair{"page", page}, std::pair{"file list", list}}) {
            for (const char *dialog : {"message", "save question cancelled", "save as cancelled", "save as over a file",
                                       "find cancel", "find close box"})
                QTest::addRow("%s from the %s", dialog, name) << QString::fromLatin1(dialog) << focus;
        }
    }
    void windowIsActiveAfterADialog()
    {
        QFETCH(QString, dialog);
        QFETCH(Focus, focus);
        FrmCode &window = *m_window;
        QWidget *focused = focus(window);
        focused->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focused);
        // In the modal cases the answer is queued before the call that opens the dialog, since
        // that call comes back only when the dialog has ended. A name that matches no branch is
        // run as a Find case.
        if (dialog == u"message") {
            m_responder->then([](QWidget *modal) { clickButton(modal, QMessageBox::Ok); });
            window.MnuHelpAbout_Click();
        } else if (dialog == u"save question cancelled") {
            m_responder->then([](QWidget *modal) { clickButton(modal, QMessageBox::Cancel); });
            window.NewDocument();
        } else if (dialog == u"save as cancelled") {
            m_responder->then([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
            window.SaveDocumentAs();
        } else if (dialog == u"save as over a file") {
            // The file has to exist already, or the dialog would have nothing to ask about
            // replacing.
            const QString target = m_dir->filePath(QStringLiteral("page.html"));
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            m_responder->then([&](QWidget *modal) { typeAndAccept(modal, target); });
            // The dialog's own question whether to replace the file.
            m_responder->then([](QWidget *modal) { clickButton(modal, QMessageBox::Yes); });
            window.SaveDocumentAs();
            QCOMPARE(window.files().dialogFileName(), target);
        } else {
            window.ShowFind();
            // A QPointer, because closing may delete the dialog; the check below accepts it gone
            // or hidden.
            QPointer<FrmFind> find = findDialog();
            QVERIFY(find);
            QVERIFY(QTest::qWaitForWindowActive(find));
            if (dialog == u"find cancel")
                QTest::keyClick(find, Qt::Key_Escape);
            else
                find->close();
            QVERIFY(!find || !find->isVisible());
        }
        QVERIFY(m_responder->done());
        // Activation comes from the window system and may lag, so it is waited for; the focus must
        // then be right at once.
        QTRY_COMPARE(QApplication::activeWindow(), &window);
        QCOMPARE(QApplication::focusWidget(), focused);
    }

    // The window grows after the box came up (the maximise arriving late at
    // start-up): the box moves with it and stays centred, inside the screen.
    void boxFollowsTheWindow()
    {
        FrmCode &window = *m_window;
        // Starts from a known, unmaximised size, so that maximising later is a real growth.
        window.showNormal();
        window.setGeometry(40, 60, 500, 400);
        QTRY_COMPARE(window.geometry().size(), QSize(500, 400));
        QRect first;
        QRect after;
        QRect frameAfter;
        // Runs while the About call below is still waiting, so both rectangles are taken with the
        // box up; they are compared after it has closed.
        m_responder->then([&](QWidget *modal) {
            QTest::qWait(20);
            first = modal->frameGeometry();
            window.showMaximized();
            QTRY_VERIFY(window.isMaximized());
            QTest::qWait(20);
            after = modal->frameGeometry();
            frameAfter = window.frameGeometry();
            clickButton(modal, QMessageBox::Ok);
        });
        window.MnuHelpAbout_Click();
        QVERIFY(m_responder->done());
        QVERIFY(frameAfter.width() > 500);
        // Left edge 40 plus half of width 500 puts the centre at 290, so 288 to 292 passes.
        QVERIFY2(qAbs(first.center().x() - (40 + 250)) <= 2, qPrintable(QString::number(first.center().x())));
        // The horizontal and vertical offsets are added: one pixel off each way passes, two and
        // one fails.
        QVERIFY2((after.center() - frameAfter.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("box %1,%2 window %3,%4")
                                .arg(after.center().x())
                                .arg(after.center().y())
                                .arg(frameAfter.center().x())
                                .arg(frameAfter.center().y())));
        QVERIFY(window.screen()->availableGeometry().contains(after));
    }

private:
    // Declared first and so destroyed last, after any window still using it. One object serves all
    // the tests, while init() remakes the members below.
    QtUserPrompts m_prompts;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FrmCode> m_window;
    std::unique_ptr<ModalResponder> m_responder;
};

QTEST_MAIN(TestDialogScope)
#include "tst_dialogscope.moc"
