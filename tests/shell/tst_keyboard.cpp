// The main window from the keyboard alone: F6 through the panes, a click on a
// tab taking the focus, the window's shortcuts each running its command, and
// names that reach a screen reader.
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "document/usersettings.h"
#include "shell/commandtable.h"
#include "shell/filepanel.h"
#include "shell/frmcode.h"
#include "shell/frmfind.h"
#include "support/mainwindowfixture.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <functional>

using Answer = UserPrompts::Answer;

namespace {

// One window's run of a command: what the user was shown and asked, and what
// became of the page and of the Find dialog.
struct Outcome
{
    QStringList shown;
    QList<bool> dialogs; // true for a Save dialog
    QString text;
    qsizetype selectionStart = 0;
    qsizetype selectionLength = 0;
    bool findShown = false;
    bool windowShown = false;

    bool operator==(const Outcome &) const = default;
};

char *toString(const Outcome &o)
{
    QStringList dialogs;
    for (bool save : o.dialogs)
        dialogs << (save ? QStringLiteral("save") : QStringLiteral("open"));
    return qstrdup(qPrintable(QStringLiteral("shown [%1] dialogs [%2] selection %3+%4 find %5 window %6")
                                  .arg(o.shown.join(u'|'), dialogs.join(u' '))
                                  .arg(o.selectionStart)
                                  .arg(o.selectionLength)
                                  .arg(o.findShown)
                                  .arg(o.windowShown)));
}

FrmFind *findDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<FrmFind *>(widget))
            return dialog;
    }
    return nullptr;
}

QString accessibleName(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no accessible>");
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestKeyboard : public QObject, private MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        makeMainWindow();
        loadMainWindow();
        QVERIFY(showMainWindowActive());
    }
    void cleanup()
    {
        dropMainWindow();
        delete findDialog();
    }

    void f6GoesRoundThePanes()
    {
        FilePanel &panel = m_window->filePanel();
        QWidget *page = m_window->document().Text1();
        QTRY_COMPARE(QApplication::focusWidget(), page);
        const QList<QWidget *> forward{panel.TabStrip1(), panel.Drive1(), panel.Dir1(), panel.File1(), page};
        for (QWidget *expected : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        const QList<QWidget *> backward{panel.File1(), panel.Dir1(), panel.Drive1(), panel.TabStrip1(), page};
        for (QWidget *expected : backward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        // Moved by a key, so the styles draw the focus frame.
        QVERIFY(m_window->testAttribute(Qt::WA_KeyboardFocusChange));
        // In the page, F6 is no character: the text is untouched.
        QCOMPARE(m_window->document().isModified(), false);
    }

    void clickOnATabTakesTheFocus()
    {
        QTabBar *strip = m_window->filePanel().TabStrip1();
        QTRY_VERIFY(m_window->document().Text1()->hasFocus());
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(2).center());
        QCOMPARE(m_window->filePanel().selectedTab(), 3);
        QCOMPARE(QApplication::focusWidget(), strip);
        // The keys now go to the strip, not to the page.
        QTest::keyClick(strip, Qt::Key_Left);
        QCOMPARE(m_window->filePanel().selectedTab(), 2);
        QVERIFY(!m_window->document().isModified());
    }

    // From the page to a picture without the mouse: F6 to the file list, Enter
    // puts the framed file in and the typing goes on in the page after it;
    // Shift+F6 reaches the list again.
    void pictureByKeys()
    {
        QTemporaryDir dir;
        QFile picture(dir.filePath(QStringLiteral("pic.png")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.close();
        FilePanel &panel = m_window->filePanel();
        panel.setDirPath(dir.path());
        EditorDocument &document = m_window->document();
        document.startDocumentText(QStringLiteral("<BODY>"));
        document.SetSelectionStart(6);
        QTRY_VERIFY(document.Text1()->hasFocus());
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), panel.File1());
        QCOMPARE(panel.selectedFileName(), QStringLiteral("pic.png"));
        QTest::keyClick(panel.File1(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), document.Text1());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("p"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(document.GetDocumentText(), QStringLiteral("<BODY>\r\n<IMG SRC=\"pic.png\">\r\np\r\n"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), panel.File1());
        QCOMPARE(panel.selectedFileName(), QStringLiteral("pic.png"));
    }

    // A double-click on a file does the same: the piece goes in, the focus to
    // the page with the caret after it.
    void doubleClickLeavesTheFocusInThePage()
    {
        QTemporaryDir dir;
        QFile page(dir.filePath(QStringLiteral("next.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        FilePanel &panel = m_window->filePanel();
        QTest::mouseClick(panel.TabStrip1(), Qt::LeftButton, {}, panel.TabStrip1()->tabRect(1).center());
        panel.setDirPath(dir.path());
        EditorDocument &document = m_window->document();
        document.startDocumentText(QStringLiteral("ab"));
        document.SetSelectionStart(1);
        QListView *list = panel.File1();
        const QRect row = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(QApplication::focusWidget(), list);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
        const QString piece = QStringLiteral("\r\n<A HREF=\"next.html\">next.html</A>\r\n");
        QCOMPARE(document.GetDocumentText(), u'a' + piece + u'b');
        QCOMPARE(QApplication::focusWidget(), document.Text1());
        QCOMPARE(document.selectionStart(), 1 + piece.size());
        QCOMPARE(document.selectionLength(), 0);
    }

    // Each window shortcut does exactly what its menu entry (for F3, the Find
    // dialog's Find Again button) does, questions included, from the page and
    // from the file panel alike.
    void shortcutsRunTheirCommands_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<bool>("fromPanel");
        const QList<std::pair<Operation, QString>> keys{
            {Operation::NewDocument, "Ctrl+N"},  {Operation::OpenDocument, "Ctrl+O"},
            {Operation::SaveDocument, "Ctrl+S"}, {Operation::PrintDocument, "Ctrl+P"},
            {Operation::ShowFind, "Ctrl+F"},     {Operation::FindAgain, "F3"},
            {Operation::Exit, "Ctrl+Q"}};
        QStringList inTable;
        for (const Command &command : CommandTable::commands()) {
            // F8, Shift+F8 and the zoom keys have no menu entry to compare with; tst_frmcode walks
            // the problems with F8, and unboundKeysTypeNothing takes the zoom steps.
            if (!command.windowShortcut.isEmpty() &&
                (!command.entry.isEmpty() || command.operation == Operation::FindAgain))
                inTable << command.windowShortcut;
        }
        QCOMPARE(inTable.size(), keys.size());
        for (const auto &[operation, key] : keys) {
            QTest::addRow("%s in the page", qPrintable(key)) << operation << QKeySequence(key) << false;
            QTest::addRow("%s in the file list", qPrintable(key)) << operation << QKeySequence(key) << true;
        }
    }
    void shortcutsRunTheirCommands()
    {
        QFETCH(Operation, operation);
        QFETCH(QKeySequence, key);
        QFETCH(bool, fromPanel);
        const Outcome byKey = outcome(operation, [&](FrmCode &window) {
            QWidget *target =
                fromPanel ? static_cast<QWidget *>(window.filePanel().File1()) : window.document().Text1();
            target->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), target);
            QTest::keySequence(target, key);
        });
        const Outcome byMenu = outcome(operation, [&](FrmCode &window) {
            if (operation == Operation::FindAgain)
                findDialog()->FindNextButton()->click();
            else
                window.action(operation)->trigger();
        });
        QCOMPARE(byKey, byMenu);
        // Something happened at all: a question, a dialog, a message or a found word.
        QVERIFY(!byKey.shown.isEmpty() || !byKey.dialogs.isEmpty() || byKey.findShown || byKey.selectionLength > 0);
    }

    // The menus show only their own shortcuts; the window's keys stay out of them.
    void windowShortcutsStayOutOfTheMenus()
    {
        for (const Command &command : CommandTable::commands()) {
            if (command.windowShortcut.isEmpty() || command.entry.isEmpty())
                continue;
            QAction *action = m_window->action(command.operation);
            QVERIFY(action);
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(command.entry));
        }
    }

    // The editor's own undo, redo and select-all are not taken by the window.
    void editorKeysStay()
    {
        EditorDocument &document = m_window->document();
        QsciScintilla *text1 = document.Text1();
        QTRY_VERIFY(text1->hasFocus());
        document.startDocumentText(QStringLiteral("abc"));
        QTest::keyClick(text1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text1, QStringLiteral("d"));
        QCOMPARE(document.GetDocumentText(), QStringLiteral("abcd"));
        QTest::keyClick(text1, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(document.GetDocumentText(), QStringLiteral("abc"));
        QTest::keyClick(text1, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(document.GetDocumentText(), QStringLiteral("abcd"));
        QTest::keyClick(text1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(document.selectionStart(), 0);
        QCOMPARE(document.selectionLength(), 4);
        QVERIFY(m_prompts->shown.isEmpty());
    }

    // A Ctrl or Alt combination that no command, menu or editor key takes leaves
    // the page as it was; the zoom keys take the page's zoom a step, kept for
    // the next run; AltGr (Ctrl+Alt, or its own modifier) still types what it composes.
    void unboundKeysTypeNothing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("fromPanel");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("zoom");
        const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        const auto alt = Qt::KeyboardModifiers(Qt::AltModifier);
        const auto altGr = Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier);
        QTest::newRow("Ctrl+= zooms in") << int(Qt::Key_Equal) << "=" << ctrl << false << "" << 1;
        QTest::newRow("Ctrl++ zooms in") << int(Qt::Key_Plus) << "+" << ctrl << false << "" << 1;
        QTest::newRow("Ctrl+- zooms out") << int(Qt::Key_Minus) << "-" << ctrl << false << "" << -1;
        QTest::newRow("Ctrl+0 back to normal") << int(Qt::Key_0) << "0" << ctrl << false << "" << -3;
        QTest::newRow("Ctrl+= in the file list") << int(Qt::Key_Equal) << "=" << ctrl << true << "" << 1;
        QTest::newRow("Ctrl+0 in the file list") << int(Qt::Key_0) << "0" << ctrl << true << "" << -3;
        QTest::newRow("Ctrl+keypad plus")
            << int(Qt::Key_Plus) << "+" << (ctrl | Qt::KeypadModifier) << false << "" << 1;
        QTest::newRow("Ctrl+9") << int(Qt::Key_9) << "9" << ctrl << false << "" << 0;
        QTest::newRow("Ctrl+.") << int(Qt::Key_Period) << "." << ctrl << false << "" << 0;
        QTest::newRow("Ctrl+Shift+K") << int(Qt::Key_K) << "K" << (ctrl | Qt::ShiftModifier) << false << "" << 0;
        QTest::newRow("Alt+T") << int(Qt::Key_T) << "t" << alt << false << "" << 0;
        QTest::newRow("Alt+Z") << int(Qt::Key_Z) << "z" << alt << false << "" << 0;
        QTest::newRow("Alt+Shift+Q") << int(Qt::Key_Q) << "Q" << (alt | Qt::ShiftModifier) << false << "" << 0;
        QTest::newRow("Alt+1") << int(Qt::Key_1) << "1" << alt << false << "" << 0;
        QTest::newRow("Meta+E") << int(Qt::Key_E) << "e" << Qt::KeyboardModifiers(Qt::MetaModifier) << false << "" << 0;
        QTest::newRow("AltGr as Ctrl+Alt: @") << int(Qt::Key_At) << "@" << altGr << false << "@" << 0;
        QTest::newRow("AltGr as Ctrl+Alt: {") << int(Qt::Key_BraceLeft) << "{" << altGr << false << "{" << 0;
        QTest::newRow("AltGr modifier: @")
            << int(Qt::Key_At) << "@" << Qt::KeyboardModifiers(Qt::GroupSwitchModifier) << false << "@" << 0;
        QTest::newRow("Shift+A types") << int(Qt::Key_A) << "A" << Qt::KeyboardModifiers(Qt::ShiftModifier) << false
                                       << "A" << 0;
    }
    void unboundKeysTypeNothing()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, fromPanel);
        QFETCH(QString, typed);
        QFETCH(int, zoom);
        QTemporaryDir dir;
        auto store = std::make_shared<QSettings>(dir.filePath(QStringLiteral("kept.conf")), QSettings::IniFormat);
        store->setValue(QStringLiteral("Editor/Zoom"), 3);
        dropMainWindow();
        makeMainWindow(UserSettings(store));
        loadMainWindow();
        QVERIFY(showMainWindowActive());
        EditorDocument &document = m_window->document();
        QsciScintilla *text1 = document.Text1();
        QCOMPARE(text1->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 3);
        document.startDocumentText(QStringLiteral("ab"));
        document.SetSelectionStart(1);
        QWidget *target = fromPanel ? static_cast<QWidget *>(m_window->filePanel().File1()) : text1;
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // The event a keyboard sends: a shortcut's chance first, then the key itself.
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key(key), text, modifiers);
        QTest::sendKeyEvent(QTest::Release, target, Qt::Key(key), text, modifiers);
        QCOMPARE(document.GetDocumentText(), QStringLiteral("a%1b").arg(typed));
        QCOMPARE(document.isModified(), !typed.isEmpty());
        QCOMPARE(text1->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 3 + zoom);
        store->sync();
        QCOMPARE(UserSettings(store).editorZoom(), 3 + zoom);
        QVERIFY(m_prompts->shown.isEmpty());
    }

    // What a screen reader is told: the names the program gives, not the
    // current tab or drive, which are the controls' values.
    void panelNamesReachTheScreenReader()
    {
        FilePanel &panel = m_window->filePanel();
        QCOMPARE(accessibleName(panel.TabStrip1()), QStringLiteral("File types"));
        QCOMPARE(accessibleName(panel.Drive1()), QStringLiteral("Drive"));
        QCOMPARE(accessibleName(panel.Dir1()), QStringLiteral("Folders"));
        QCOMPARE(accessibleName(panel.File1()), QStringLiteral("Files"));
        QCOMPARE(accessibleName(m_window->document().Text1()), QStringLiteral("Page"));

        QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(panel.TabStrip1());
        QCOMPARE(strip->role(), QAccessible::PageTabList);
        QCOMPARE(strip->text(QAccessible::Value), QStringLiteral("Images"));
        QCOMPARE(strip->childCount(), 3);
        QStringList tabs;
        for (int i = 0; i < strip->childCount(); ++i) {
            QCOMPARE(strip->child(i)->role(), QAccessible::PageTab);
            QCOMPARE(strip->child(i)->parent(), strip);
            QCOMPARE(strip->indexOfChild(strip->child(i)), i);
            tabs << strip->child(i)->text(QAccessible::Name);
        }
        QCOMPARE(tabs, (QStringList{"Images", "HTML Files", "Other Files"}));
        QVERIFY(strip->child(0)->state().selected);
        // Pressing a tab through the screen reader selects it as a click does.
        strip->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(panel.selectedTab(), 3);
        QCOMPARE(strip->text(QAccessible::Value), QStringLiteral("Other Files"));
        QVERIFY(strip->child(2)->state().selected && !strip->child(0)->state().selected);

        QAccessibleInterface *drives = QAccessible::queryAccessibleInterface(panel.Drive1());
        QCOMPARE(drives->role(), QAccessible::ComboBox);
        QCOMPARE(drives->text(QAccessible::Value), panel.Drive1()->currentText());
        QVERIFY(drives->actionInterface()->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    }

    // Every control of the main window and of the Find dialog has a name.
    void everyControlHasAName()
    {
        // Narrow, so the toolbar shows its button for the buttons it has no room for.
        m_window->resize(260, 500);
        auto *more = m_window->Toolbar1()->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(more);
        QTRY_VERIFY(more->isVisible());
        m_window->ShowFind();
        QVERIFY(findDialog());
        QStringList unnamed;
        for (QWidget *top : {static_cast<QWidget *>(m_window.get()), static_cast<QWidget *>(findDialog())})
            collectUnnamed(QAccessible::queryAccessibleInterface(top), unnamed);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

private:
    // Runs one command by `run` on a fresh window whose page is unsaved and
    // holds a word to find, with Cancel and a cancelled dialog for answers.
    Outcome outcome(Operation operation, const std::function<void(FrmCode &)> &run)
    {
        dropMainWindow();
        makeMainWindow();
        ScriptedPrompts &prompts = *m_prompts;
        prompts.answers = {Answer::Cancel};
        prompts.files = {std::nullopt};
        loadMainWindow();
        if (!showMainWindowActive())
            return {};
        FrmCode *window = m_window.get();
        EditorDocument &document = window->document();
        // Printing an empty page asks no printer.
        document.SetDocumentText(operation == Operation::PrintDocument ? QString() : QStringLiteral("one two one two"));
        if (operation == Operation::FindAgain) {
            window->ShowFind();
            findDialog()->Text1()->setText(QStringLiteral("two"));
            findDialog()->hide();
            window->activateWindow();
            if (!QTest::qWaitForWindowActive(window))
                return {};
        }
        run(*window);
        Outcome result;
        for (const ScriptedPrompts::Shown &shown : prompts.shown)
            result.shown << shown.text + u'/' + shown.title;
        for (const ScriptedPrompts::Dialog &dialog : prompts.dialogs)
            result.dialogs << dialog.save;
        result.text = document.GetDocumentText();
        result.selectionStart = document.selectionStart();
        result.selectionLength = document.selectionLength();
        result.findShown = findDialog() && findDialog()->isVisible();
        result.windowShown = window->isVisible();
        delete findDialog();
        return result;
    }

    static void collectUnnamed(QAccessibleInterface *iface, QStringList &unnamed)
    {
        if (!iface || iface->state().invisible)
            return;
        static const QList<QAccessible::Role> controls{
            QAccessible::PushButton,   QAccessible::CheckBox,   QAccessible::RadioButton,   QAccessible::ComboBox,
            QAccessible::PageTabList,  QAccessible::PageTab,    QAccessible::List,          QAccessible::Tree,
            QAccessible::EditableText, QAccessible::ButtonMenu, QAccessible::ButtonDropDown};
        if (controls.contains(iface->role()) && iface->text(QAccessible::Name).trimmed().isEmpty()) {
            QObject *object = iface->object();
            unnamed << QStringLiteral("%1 %2").arg(object ? object->metaObject()->className() : "item",
                                                   object ? object->objectName() : QString());
        }
        for (int i = 0; i < iface->childCount(); ++i)
            collectUnnamed(iface->child(i), unnamed);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
