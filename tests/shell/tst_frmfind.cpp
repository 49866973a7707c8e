/*
 * Presses the find and replace dialog's own buttons and keys against a real editor, then checks
 * the text, the selection, the search position and the messages. Each test starts with a new main
 * widget, editor and FindReplace, and the dialog is made by the first ShowFind. A press that finds
 * something hides the dialog, so tests call showFind() again before the next press; a miss leaves
 * it up. SearchPos counts from 1 while selections count from 0, it is 0 when there is no current
 * hit, and it lives in FindReplace, so it outlasts a dialog destroyed by its close box.
 */
#include "core/layout/twips.h"
#include "document/editordocument.h"
#include "document/findreplace.h"
#include "document/screendpi.h"
#include "shell/frmfind.h"
#include "shell/qtuserprompts.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <limits>
#include <memory>
#include <new>

// The dialog on a real editor, with scripted message boxes (real ones where
// it is about the boxes themselves).
class TestFrmFind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void windowAsCreated();
    void controlsAsCreated_data();
    void controlsAsCreated();
    void tabOrderPassesLabelsAndDisabledButtons();
    void enterPressesFindAndEscapePressesCancel();
    void oneTwoOneWithShowFindBeforeEachPress();
    void closeBoxDestroysAndSearchPosSurvives();
    void replaceAllIsUndoneInOneStep();
    void replaceAllBeyondAscii();
    void editsBetweenPressesAreSeen();
    void replaceAfterTheCaretMoved();
    void messageBoxesComeUpOverTheDialog();
    void oversizedReplaceAllRefused();
    void replaceAllWithinTheMemoryLeft();
    void outOfMemoryEndsOnlyThePress();

private:
    // Returns null when there is no dialog of the expected type. The pointer stays good while the
    // dialog is merely hidden, but must be fetched again after the dialog has been closed.
    FrmFind *showFind();
    void pressFind(const QString &findText);
    QString editorText() const { return m_document->GetDocumentText(); }

    // Owns the editor through Qt's parent and child relation; m_document is a plain pointer into
    // it and must not be deleted by itself.
    std::unique_ptr<QWidget> m_main;
    EditorDocument *m_document = nullptr;
    // Declared before m_find, so that at destruction it outlives the object whose dialogs report
    // to it.
    ScriptedPrompts m_prompts;
    std::unique_ptr<FindReplace> m_find;
    // Counts how often FindReplace asked for the main window to be brought forward.
    int m_activations = 0;
};

// Runs before each test function and each data row. FindReplace is built last because it takes a
// reference to the editor. The prompts and the counter are reset by hand, as the test object
// itself lives on from one test to the next.
void TestFrmFind::init()
{
    m_main = std::make_unique<QWidget>();
    m_main->setObjectName(QStringLiteral("FrmCode"));
    m_document = new EditorDocument(m_main.get());
    m_document->Text1()->setGeometry(0, 0, 400, 300);
    m_main->resize(400, 300);
    m_main->show();
    m_activations = 0;
    m_prompts.clear();
    m_find = std::make_unique<FindReplace>(*m_document, FrmFind::creator(m_prompts), [this] {
        ++m_activations;
        m_main->activateWindow();
    });
}

void TestFrmFind::cleanup()
{
    // FindReplace goes first because it refers to the editor, which is deleted together with
    // m_main. After that m_document would point at freed memory, so it is set to null.
    m_find.reset();
    m_main.reset();
    m_document = nullptr;
}

// Goes through FindReplace as the program does, which either creates the dialog or brings the
// existing one back. Waiting for exposure lets its layout settle, but a window that never appears
// is not treated as an error here.
FrmFind *TestFrmFind::showFind()
{
    m_find->ShowFind();
    auto *dialog = qobject_cast<FrmFind *>(m_find->dialog());
    // Tests that need the window on screen check for it themselves.
    if (dialog) [[maybe_unused]]
        const bool exposed = QTest::qWaitForWindowExposed(dialog);
    return dialog;
}

// Starts a search from the top of the page, whereas Find Again goes on from SearchPos. After a hit
// the dialog is hidden, so callers need showFind() to reach its other buttons.
void TestFrmFind::pressFind(const QString &findText)
{
    FrmFind *dialog = showFind();
    dialog->Text1()->setText(findText);
    dialog->FindButton()->click();
}

void TestFrmFind::windowAsCreated()
{
    // Creating FindReplace makes no window; the dialog comes with the first ShowFind.
    QVERIFY(!m_find->dialog());
    FrmFind *dialog = showFind();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), "Search & Replace");
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QVERIFY(!dialog->parentWidget());
    // A tool window: kept out of the task bar.
    QCOMPARE(dialog->windowType(), Qt::Tool);
    QVERIFY(dialog->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
    QVERIFY(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // At 96 DPI, 6780 by 1980 twips are 452 by 132 pixels.
    QCOMPARE(dialog->size(), Twips::toPixels(QSize(6780, 1980), Twips::dpiOf(dialog)));
    // Centred on its screen.
    const QRect area = dialog->screen()->availableGeometry();
    // Halving an odd width or height loses half a pixel, so the centres may differ by one.
    QVERIFY(qAbs(dialog->geometry().center().x() - area.center().x()) <= 1);

    // This asks for the focus within the dialog, which is set even if the window is not the active
    // one.
    QCOMPARE(dialog->focusWidget(), dialog->Text1());
    QVERIFY(dialog->FindButton()->isDefault());
    // Replacing needs a hit to replace, so both buttons stay disabled until a Find succeeds.
    QVERIFY(!dialog->ReplaceButton()->isEnabled());
    QVERIFY(!dialog->ReplaceAllButton()->isEnabled());
    QVERIFY(!dialog->Check1()->isChecked());
    QVERIFY(dialog->Text1()->text().isEmpty());
    QVERIFY(dialog->Text2()->text().isEmpty());
    // The buddies tie the labels to their boxes, and the accessible names repeat the captions,
    // since an empty text box has nothing else to identify it.
    QCOMPARE(dialog->Label1()->buddy(), dialog->Text1());
    QCOMPARE(dialog->Label2()->buddy(), dialog->Text2());
    QCOMPARE(dialog->Text1()->accessibleName(), "Find What");
    QCOMPARE(dialog->Text2()->accessibleName(), "Replace with");

    // A second ShowFind brings back the same window.
    m_find->ShowFind();
    QCOMPARE(m_find->dialog(), dialog);
}

// Places are in twips and converted at the dialog's own DPI, so the table holds on screens of
// different resolution. At 96 DPI a pixel is 15 twips: Label2 at (60, 540), 1290 by 255, becomes
// (4, 36), 86 by 17. The text boxes have an empty caption because they start without text.
void TestFrmFind::controlsAsCreated_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");

    const QString arial = QStringLiteral("Arial");
    const QString sans = QStringLiteral("MS Sans Serif");
    QTest::newRow("Label2") << "Label2"
                            << "Replace with" << QRect(60, 540, 1290, 255) << arial << true;
    QTest::newRow("Text1") << "Text1"
                           << "" << QRect(1500, 105, 2115, 285) << sans << false;
    QTest::newRow("Label1") << "Label1"
                            << "Find What" << QRect(75, 135, 1320, 240) << arial << true;
    QTest::newRow("Text2") << "Text2"
                           << "" << QRect(1485, 510, 2130, 285) << sans << false;
    QTest::newRow("FindButton") << "FindButton"
                                << "Find" << QRect(4050, 105, 1230, 480) << arial << true;
    QTest::newRow("FindNextButton") << "FindNextButton"
                                    << "Find Again" << QRect(5415, 120, 1305, 480) << arial << true;
    QTest::newRow("ReplaceButton") << "ReplaceButton"
                                   << "Replace" << QRect(4065, 600, 1215, 480) << arial << true;
    QTest::newRow("ReplaceAllButton") << "ReplaceAllButton"
                                      << "Replace All" << QRect(5430, 630, 1275, 480) << arial << true;
    QTest::newRow("Command5") << "Command5"
                              << "Cancel" << QRect(5460, 1335, 1245, 480) << arial << true;
    QTest::newRow("Check1") << "Check1"
                            << "Case sensitive" << QRect(90, 1260, 2040, 240) << arial << true;
}

void TestFrmFind::controlsAsCreated()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(QString, family);
    QFETCH(bool, bold);

    FrmFind *dialog = showFind();
    auto *control = dialog->findChild<QWidget *>(name);
    QVERIFY(control);
    QString text;
    // Labels, buttons and text boxes share no common text() in QWidget, so the type is found
    // first. The check box is a QAbstractButton too and takes the same branch as the push buttons.
    if (auto *label = qobject_cast<QLabel *>(control))
        text = label->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        text = button->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        text = edit->text();
    QCOMPARE(text, caption);
    QCOMPARE(control->geometry(), Twips::toPixels(twips, Twips::dpiOf(dialog)));
    // family() returns the name that was asked for and not the font actually drawn, so this holds
    // on a machine without these fonts.
    QCOMPARE(control->font().family(), family);
    // 9.75 points are 13 pixels at 96 DPI. The size is compared as a fraction because pointSize()
    // would round it.
    QCOMPARE(control->font().pointSizeF(), 9.75);
    QCOMPARE(control->font().bold(), bold);
}

void TestFrmFind::tabOrderPassesLabelsAndDisabledButtons()
{
    FrmFind *dialog = showFind();
    dialog->activateWindow();
    // QApplication::focusWidget() is null unless a window of the program is active, and the walk
    // below sends its keys to that widget.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(QApplication::focusWidget(), dialog->Text1());

    // Presses Tab on whatever has the focus and notes where it lands. The starting widget is
    // therefore not in the list; the first entry is the one after it.
    auto walk = [](int steps) {
        QList<QWidget *> seen;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget();
        }
        return seen;
    };
    // Five steps from Text1 reach Check1. The two Replace buttons, which lie between Find Again
    // and Cancel in the order, are passed over because they are disabled.
    QCOMPARE(walk(5), (QList<QWidget *>{dialog->Text2(), dialog->FindButton(), dialog->FindNextButton(),
                                        dialog->Command5(), dialog->Check1()}));

    // Once a Find has enabled them, the Replace buttons take their turn.
    m_document->startDocumentText(QStringLiteral("one"));
    dialog->Text1()->setText(QStringLiteral("one"));
    dialog->FindButton()->click();
    // The successful Find hid the dialog and enabled the Replace buttons. It has to be shown and
    // active again before Tab can be tried.
    dialog = showFind();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    dialog->FindNextButton()->setFocus();
    // The same order as before, now with both Replace buttons between Find Again and Cancel.
    QCOMPARE(walk(3), (QList<QWidget *>{dialog->ReplaceButton(), dialog->ReplaceAllButton(), dialog->Command5()}));
}

void TestFrmFind::enterPressesFindAndEscapePressesCancel()
{
    m_document->startDocumentText(QStringLiteral("one two one"));
    FrmFind *dialog = showFind();
    QTest::keyClicks(dialog->Text1(), QStringLiteral("two"));
    // Return in the text box presses the default button, Find. It finds "two" at offset 4, hides
    // the dialog and hands the focus back to the editor, with one activation of the main window.
    QTest::keyClick(dialog->Text1(), Qt::Key_Return);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_document->selectionStart(), 4);
    QCOMPARE(m_document->selectionLength(), 3);
    QCOMPARE(m_main->focusWidget(), m_document->Text1());
    QCOMPARE(m_activations, 1);
    QVERIFY(m_prompts.shown.isEmpty());

    // Shown again just as it was left.
    dialog->Text2()->setText(QStringLiteral("2"));
    dialog->Check1()->setChecked(true);
    // The same pointer means that the window was hidden and not rebuilt, which is why the text,
    // the check mark and the enabled buttons are still there.
    QCOMPARE(showFind(), dialog);
    QCOMPARE(dialog->Text1()->text(), "two");
    QVERIFY(dialog->ReplaceButton()->isEnabled());

    // Escape works like Cancel: the dialog is hidden but kept, and the search state is left alone.
    QTest::keyClick(dialog->Text1(), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_find->dialog(), dialog);
    QCOMPARE(showFind(), dialog);
    QCOMPARE(dialog->Text1()->text(), "two");
    QCOMPARE(dialog->Text2()->text(), "2");
    QVERIFY(dialog->Check1()->isChecked());
    QVERIFY(dialog->ReplaceButton()->isEnabled());
    QVERIFY(dialog->ReplaceAllButton()->isEnabled());
    // The hit at offset 4 is SearchPos 5. Cancelling did not reset it.
    QCOMPARE(m_find->SearchPos(), 5);
}

void TestFrmFind::oneTwoOneWithShowFindBeforeEachPress()
{
    m_document->startDocumentText(QStringLiteral("one two one"));
    // The hit at offset 0 sets SearchPos to 1.
    pressFind(QStringLiteral("one"));
    QCOMPARE(m_document->selectionStart(), 0);
    QCOMPARE(m_document->selectionLength(), 3);

    // Find Again searches from SearchPos + 1, so it passes the first "one" and reaches the last at
    // offset 8, making SearchPos 9.
    showFind()->FindNextButton()->click();
    QCOMPARE(m_document->selectionStart(), 8);
    QCOMPARE(m_document->GetSelectedText(), "one");
    QVERIFY(!m_find->dialog()->isVisible());

    FrmFind *dialog = showFind();
    // Nothing is left after the last "one". A miss shows a message, keeps the dialog up, disables
    // both Replace buttons and sets SearchPos to 0.
    dialog->FindNextButton()->click();
    QCOMPARE(m_prompts.shown.size(), 1);
    QCOMPARE(m_prompts.shown[0].text, "String not found");
    QVERIFY(m_prompts.shown[0].title.isEmpty());
    QCOMPARE(m_prompts.shown[0].buttons, UserPrompts::Buttons::Ok);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->ReplaceButton()->isEnabled());
    QVERIFY(!dialog->ReplaceAllButton()->isEnabled());
    QCOMPARE(m_find->SearchPos(), 0);

    // The dialog is still up, so no showFind() is needed. With SearchPos at 0 the search starts at
    // the first character again and wraps round to offset 0.
    dialog->FindNextButton()->click();
    QCOMPARE(m_document->selectionStart(), 0);
    QCOMPARE(m_document->selectionLength(), 3);
}

void TestFrmFind::closeBoxDestroysAndSearchPosSurvives()
{
    m_document->startDocumentText(QStringLiteral("one two one"));
    pressFind(QStringLiteral("one"));
    FrmFind *dialog = showFind();
    dialog->Text2()->setText(QStringLiteral("1"));
    dialog->Check1()->setChecked(true);

    QVERIFY(dialog->close());
    // The dialog is gone only after the event loop has run, so this waits for it. From here on the
    // old pointer must not be used.
    QTRY_VERIFY(!m_find->dialog());
    QCOMPARE(m_find->SearchPos(), 1);

    // This is a new window, so nothing typed into the closed one comes back and the Replace
    // buttons are disabled again, even though SearchPos is still 1.
    dialog = showFind();
    QVERIFY(dialog);
    QVERIFY(dialog->Text1()->text().isEmpty());
    QVERIFY(dialog->Text2()->text().isEmpty());
    QVERIFY(!dialog->Check1()->isChecked());
    QVERIFY(!dialog->ReplaceButton()->isEnabled());
    QCOMPARE(dialog->focusWidget(), dialog->Text1());

    // Find Again goes on from the old SearchPos.
    dialog->Text1()->setText(QStringLiteral("one"));
    // The new dialog has had no Find pressed, yet the search goes on from 1 + 1 and lands on the
    // second "one" at offset 8 instead of the first.
    dialog->FindNextButton()->click();
    QCOMPARE(m_document->selectionStart(), 8);
}

void TestFrmFind::replaceAllIsUndoneInOneStep()
{
    m_document->startDocumentText(QStringLiteral("Cat cat CAT"));
    pressFind(QStringLiteral("cat"));
    FrmFind *dialog = showFind();
    dialog->Text2()->setText(QStringLiteral("dog"));
    // Check1 is off, so "Cat", "cat" and "CAT" are all hits and all become "dog" in the same case.
    dialog->ReplaceAllButton()->click();

    QCOMPARE(editorText(), "dog dog dog");
    QCOMPARE(m_prompts.texts(), QStringList({"Done replacing"}));
    QVERIFY(m_prompts.shown[0].title.isEmpty());
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->ReplaceButton()->isEnabled());
    QVERIFY(!dialog->ReplaceAllButton()->isEnabled());
    // A finished Replace All leaves no current hit, so SearchPos is 0 and the Replace buttons are
    // disabled. The caret stands at 11, the end of the text, with nothing selected.
    QCOMPARE(m_find->SearchPos(), 0);
    QCOMPARE(m_document->selectionStart(), 11);
    QCOMPARE(m_document->selectionLength(), 0);

    // One undo has to bring back all three words. Afterwards there is nothing more to undo, which
    // shows that loading the page and finding the first hit added no undo steps.
    m_document->Text1()->undo();
    QCOMPARE(editorText(), "Cat cat CAT");
    QVERIFY(!m_document->Text1()->isUndoAvailable());
    m_document->Text1()->redo();
    QCOMPARE(editorText(), "dog dog dog");
}

void TestFrmFind::replaceAllBeyondAscii()
{
    // Positions are UTF-16 units while the editor keeps UTF-8 bytes.
    const QString text = u"é€\U00010400 cat\r\nCAT é cat"_qs;
    m_document->startDocumentText(text);
    pressFind(QStringLiteral("cat"));
    // Before "cat" come two characters of one unit each, one surrogate pair of two units and a
    // space: 5 units. In UTF-8 the same text takes 2 + 3 + 4 + 1 = 10 bytes, so a byte offset used
    // by mistake would show up here.
    QCOMPARE(m_document->selectionStart(), 5);
    QCOMPARE(m_document->GetSelectedText(), "cat");

    FrmFind *dialog = showFind();
    // The replacement has three units but six bytes, so each one moves the later hits by different
    // amounts in the two counts.
    dialog->Text2()->setText(u"\U00010428ü"_qs);
    dialog->ReplaceAllButton()->click();
    QCOMPARE(editorText(), u"é€\U00010400 \U00010428ü\r\n\U00010428ü é \U00010428ü"_qs);
    // The caret has to be at the end in units, 19, while the editor's own position in bytes is 34.
    QCOMPARE(m_document->selectionStart(), editorText().size());
    m_document->Text1()->undo();
    QCOMPARE(editorText(), text);
}

void TestFrmFind::editsBetweenPressesAreSeen()
{
    m_document->startDocumentText(QStringLiteral("one two one"));
    pressFind(QStringLiteral("one"));

    // The same length, so only the text itself tells the change.
    m_document->SetDocumentText(QStringLiteral("two one one"));
    // SearchPos is 1 from the first hit, so the search starts at the second character and finds
    // "one" at offset 4. In the old text it would have gone to 8, so a kept copy that is checked
    // by its length alone fails here.
    showFind()->FindNextButton()->click();
    QCOMPARE(m_document->selectionStart(), 4);

    m_document->Text1()->undo();
    // The undo restores "one two one" while SearchPos stays at 5. The next "one" after that is at
    // offset 8.
    showFind()->FindNextButton()->click();
    QCOMPARE(m_document->selectionStart(), 8);

    // Typing in the editor.
    m_document->SetSelectionStart(0);
    QTest::keyClicks(m_document->Text1(), QStringLiteral("one "));
    QCOMPARE(editorText(), "one one two one");
    pressFind(QStringLiteral("one"));
    // Find started again from the top and hit offset 0, so the next hit in the typed text is at 4.
    // The text before typing would have given 8.
    showFind()->FindNextButton()->click();
    QCOMPARE(m_document->selectionStart(), 4);
}

void TestFrmFind::replaceAfterTheCaretMoved()
{
    m_document->startDocumentText(QStringLiteral("one two one"));
    pressFind(QStringLiteral("one"));
    FrmFind *dialog = showFind();
    dialog->Text2()->setText(QStringLiteral("1 "));

    // The user clicks before "two": the replacement goes in at the caret and the
    // search goes on from SearchPos + 1.
    m_document->SetSelectionStart(4);
    // "1 " goes in at offset 4 and gives "one 1 two one". SearchPos was 1, so the search starts at
    // the second character, and the next "one" is at offset 10. It is selected, and the dialog
    // hides as after any hit.
    dialog->ReplaceButton()->click();
    QCOMPARE(editorText(), "one 1 two one");
    QCOMPARE(m_document->selectionStart(), 10);
    QCOMPARE(m_document->selectionLength(), 3);
    QVERIFY(!dialog->isVisible());

    // Replace All with a selection the user made: that selection goes first,
    // and the search from SearchPos + 1 then lies past the end.
    dialog = showFind();
    m_document->SetSelectionStart(6);
    m_document->SetSelectionLength(3);
    dialog->Text2()->setText(QStringLiteral("2"));
    // SearchPos is 11 from the hit at offset 10. Replacing the selected "two" with "2" shortens
    // the text to 11 characters, so a search from 12 finds nothing and both words "one" stay.
    dialog->ReplaceAllButton()->click();
    QCOMPARE(editorText(), "one 1 2 one");
}

// An empty find text with the longest replacement the box takes, on a
// megabyte page: the result would be tens of gigabytes. Refused, with the
// page, SearchPos and the buttons as they were.
void TestFrmFind::oversizedReplaceAllRefused()
{
    // A line is 78 letters and a two-character line end, 80 in all. 1048576 / 80 rounds down to
    // 13107 lines, so the page has 1048560 characters.
    const QString line = QString(78, u'p') + QStringLiteral("\r\n");
    const QString page = line.repeated((1 << 20) / 80);
    m_document->startDocumentText(page);
    // An empty find text counts as found at the first character, so SearchPos is 1 and Replace All
    // becomes available.
    pressFind(QString());
    QCOMPARE(m_find->SearchPos(), 1);
    FrmFind *dialog = showFind();
    dialog->Text2()->setText(QString(32767, u'r'));
    // Makes sure that the box did not cut the text short. With a hit at about a million places,
    // 32767 characters each come to some 34 thousand million.
    QCOMPARE(dialog->Text2()->text().size(), 32767);
    m_prompts.clear();
    dialog->ReplaceAllButton()->click();
    QCOMPARE(m_prompts.texts(),
             QStringList{
                 QStringLiteral("Replace All would make the page too large to hold in memory. Nothing was replaced.")});
    QVERIFY(m_prompts.shown.first().title.isEmpty());
    QCOMPARE(editorText(), page);
    // The refusal has to come before the first change to the page: no modified mark and no undo
    // step may be left behind.
    QVERIFY(!m_document->isModified());
    QVERIFY(!m_document->Text1()->isUndoAvailable());
    QCOMPARE(m_find->SearchPos(), 1);
    QVERIFY(dialog->ReplaceAllButton()->isEnabled());
    QVERIFY(dialog->isVisible());
}

// The line between held and refused follows the memory left: a result of
// some kilobytes with the editor's copies of it.
void TestFrmFind::replaceAllWithinTheMemoryLeft()
{
    m_document->startDocumentText(QStringLiteral("cat cat cat"));
    qint64 available = 0;
    // The lambda reads the variable by reference, so the test can change the reported amount
    // between presses without building anything anew.
    m_find->setMemoryAvailable([&available] { return available; });
    pressFind(QStringLiteral("cat"));
    FrmFind *dialog = showFind();
    dialog->Text2()->setText(QString(1000, u'd'));
    m_prompts.clear();
    // The result is three times 1000 letters and two spaces, 3002 characters. 1000 bytes cannot
    // hold even one copy of it.
    available = 1000;
    dialog->ReplaceAllButton()->click();
    QCOMPARE(editorText(), QStringLiteral("cat cat cat"));
    QCOMPARE(m_prompts.texts(), QStringList{Search::Texts::replaceAllTooLarge()});

    available = 100'000;
    m_prompts.clear();
    // The refusal kept the hit and the enabled button, so Replace All can be pressed again without
    // another Find. 100'000 bytes have room for the result and the editor's copies.
    dialog->ReplaceAllButton()->click();
    QCOMPARE(m_prompts.texts(), QStringList{Search::Texts::doneReplacing()});
    QCOMPARE(editorText().size(), 3002);
}

// Memory running out inside a press ends that press only: the page stays,
// the main window's handler is told, the dialog goes on working.
void TestFrmFind::outOfMemoryEndsOnlyThePress()
{
    m_document->startDocumentText(QStringLiteral("cat cat cat"));
    int outOfMemory = 0;
    m_find->setOutOfMemoryHandler([&outOfMemory] { ++outOfMemory; });
    bool fail = true;
    // The question about memory is asked in the middle of Replace All, so throwing from it fails
    // the press at a point where work has begun. With fail off, the largest possible value means
    // that no limit applies.
    m_find->setMemoryAvailable([&fail]() -> qint64 {
        if (fail)
            throw std::bad_alloc();
        return std::numeric_limits<qint64>::max();
    });
    pressFind(QStringLiteral("cat"));
    FrmFind *dialog = showFind();
    dialog->Text2()->setText(QStringLiteral("dog"));
    m_prompts.clear();
    dialog->ReplaceAllButton()->click();
    QCOMPARE(outOfMemory, 1);
    QCOMPARE(editorText(), QStringLiteral("cat cat cat"));
    // The dialog shows no message of its own; telling the user is left to the handler, which was
    // called once.
    QVERIFY(m_prompts.shown.isEmpty());
    fail = false;
    // The same dialog and the same hit are used again, so the failed press must have left both as
    // they were.
    dialog->ReplaceAllButton()->click();
    QCOMPARE(editorText(), QStringLiteral("dog dog dog"));
}

QTEST_MAIN(TestFrmFind)
// The real boxes: each one belongs to the dialog, so it comes up over the
// dialog and the main window stays behind both; the dialog stays shown.
void TestFrmFind::messageBoxesComeUpOverTheDialog()
{
    // Prompts with real boxes need a FindReplace of their own on the same editor. m_find is not
    // used here and never shows its dialog. The prompts are declared first so that they are
    // destroyed last.
    QtUserPrompts prompts(m_main.get());
    FindReplace find(*m_document, FrmFind::creator(prompts), [this] { m_main->activateWindow(); });
    struct Seen
    {
        QString text;
        // A QPointer turns null if the dialog is destroyed, so comparing it later never touches a
        // dead window.
        QPointer<QWidget> owner;
    };
    QList<Seen> seen;
    // Reads the box once it is up and presses its OK, as the user would.
    QTimer poll;
    // A message box runs an event loop of its own inside click(), and the timer goes on firing
    // there. Without it the test would stand still at the first box, waiting for a user.
    connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Most ticks find no box, or one not yet on screen, and do nothing.
        if (!box || !box->isVisible())
            return;
        // Text and parent are noted before OK is pressed, because the box may be gone once it has
        // been answered.
        seen.append({box->text(), box->parentWidget()});
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(10);
    auto showDialog = [&] {
        find.ShowFind();
        auto *dialog = qobject_cast<FrmFind *>(find.dialog());
        if (dialog) {
            dialog->activateWindow();
            // The owner of a box depends on which window is active, so the dialog must really be
            // active before a button is pressed.
            [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(dialog);
        }
        return dialog;
    };

    m_document->startDocumentText(QStringLiteral("one two"));
    FrmFind *dialog = showDialog();
    QVERIFY(dialog);
    QCOMPARE(QApplication::activeWindow(), dialog);
    dialog->Text1()->setText(QStringLiteral("three"));
    // click() returns only when the box has been answered, so the list can be checked on the next
    // line without waiting.
    dialog->FindButton()->click();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].text, QStringLiteral("String not found"));
    QCOMPARE(seen[0].owner.data(), dialog);
    QVERIFY(dialog->isVisible());

    dialog->Text1()->setText(QStringLiteral("one"));
    // This search succeeds, so it adds no box and hides the dialog. The second entry in the list
    // therefore belongs to Replace All.
    dialog->FindButton()->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(showDialog(), dialog);
    dialog->Text2()->setText(QStringLiteral("1"));
    dialog->ReplaceAllButton()->click();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[1].text, QStringLiteral("Done replacing"));
    QCOMPARE(seen[1].owner.data(), dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("1 two"));

    // With no window of the program active, a box belongs to the main window.
    dialog->hide();
    m_main->hide();
    // Hiding takes effect through the window system, so the test waits until no window is active
    // before it asks who would own a box.
    QTRY_VERIFY(!QApplication::activeWindow());
    QCOMPARE(prompts.messageOwner(), m_main.get());
}

#include "tst_frmfind.moc"
