// The main window: its start state, menu and toolbar tables, shortcuts,
// layout rule and ending.
#include "core/layout/mainlayout.h"
#include "core/layout/twips.h"
#include "core/page/pagetemplates.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "document/pagechecker.h"
#include "document/recoverycopy.h"
#include "document/screendpi.h"
#include "shell/commandtable.h"
#include "shell/filepanel.h"
#include "shell/frmcode.h"
#include "support/mainwindowfixture.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for the slot of the same name, which then runs once for each row. The privately inherited
// fixture supplies m_window and m_prompts, so no test builds a window of its own. QVERIFY and
// QCOMPARE return from the test function when they fail, which is why checks on pointers and sizes
// come before the lines that rely on them.
class TestFrmCode : public QObject, private MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first window exists. Test mode moves the writable standard locations
    // to separate test directories, so whatever is stored there stays apart from the user's own
    // settings and data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Qt Test calls this before each test function and again before each data row, with cleanup()
    // after it. Text, prompts or hooks changed on the window by one row therefore do not reach the
    // next.
    void init()
    {
        makeMainWindow();
        loadMainWindow();
    }
    void cleanup() { dropMainWindow(); }

    // The startup page comes from a template and not from disk, so it counts as not saved and has
    // no path although nobody has typed anything. Other tests rely on the caret being at 0 here:
    // text inserted by a command lands in front of the page.
    void startState()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Quillmere"));
        QCOMPARE(m_window->document().GetDocumentText(), PageTemplates::StartupPage());
        QCOMPARE(m_window->document().selectionStart(), 0);
        QCOMPARE(m_window->Saved(), kFalse);
        QVERIFY(m_window->files().DocumentPath.isEmpty());
        QVERIFY(!m_window->windowIcon().isNull());
    }

    // The menu bar, entry by entry: name, caption, shortcut, shown or hidden.
    void menuTree()
    {
        // A menu gives two fields, object name and title. An entry gives four: object name,
        // caption, shortcut and 1 or 0 for visible. An entry without a shortcut has an empty third
        // field, as in "MnuFileNew|&New||1". The list is compared as a whole, so a moved entry
        // fails the test just as a missing one does.
        const QStringList expected{
            "MnuFile|&File",
            "MnuFileNew|&New||1",
            "MnuFileOpen|&Open||1",
            "MnuFileSave|&Save||1",
            "MnuFileSaveAs|S&ave As||1",
            "MnuFileClose|&Close||1",
            "MnuFileBreak|-||1",
            "MnuFilePrint|&Print||1",
            "MnuFileBreak2|-||1",
            "MnuFileExit|E&xit||1",
            "MnuEdit|&Edit",
            "MnuEditCut|&Cut|Ctrl+X|1",
            "MnuEditCopy|Co&py|Ctrl+C|1",
            "MnuEditPaste|&Paste|Ctrl+V|1",
            "MnuEditSep|-||1",
            "MnuEditDelete|&Delete||1",
            "MnuEditFind|&Find/Replace||1",
            "MnuEditSelect|&Select All||1",
            "MnuView|&View",
            "MnuViewView|&View As Webpage||1",
            "MnuInsert|&Insert",
            "MnuInsertBold|&Bold||1",
            "MnuInsertItalics|&Italics||1",
            "MnuInsertCentre|&Centre||1",
            "MnuHelp|&Help",
            "MnuHelpWizard|&HTML Wizard||1",
            "MnuHelpSep|-||1",
            "MnuHelpHelp|&Help||0",
            "MnuHelpAbout|&About||1",
        };
        QStringList actual;
        for (QAction *menuAction : m_window->menuBar()->actions()) {
            QMenu *menu = menuAction->menu();
            actual << menu->objectName() + '|' + menu->title();
            for (QAction *action : menu->actions()) {
                // A separator is told by its flag and written as "-", so its row does not depend
                // on whatever text the action holds.
                const QString caption = action->isSeparator() ? QStringLiteral("-") : action->text();
                // isVisible() reads the action's own flag, so the check works although the window
                // has not been shown. toString() gives the portable form of the shortcut,
                // "Ctrl+X", whatever the platform displays.
                actual << action->objectName() + '|' + caption + '|' + action->shortcut().toString() + '|' +
                              (action->isVisible() ? '1' : '0');
            }
        }
        QCOMPARE(actual, expected);
    }

    void toolbarTable()
    {
        // A button's row holds its position, tool tip and image number; a separator's row ends in
        // "-". The image number is independent of the position: the button at 6 uses image 19.
        const QStringList expected{"1|New|1",
                                   "2|Open|2",
                                   "3|Save|3",
                                   "4|Print|4",
                                   "5|-",
                                   "6|HTML Wizard|19",
                                   "7|View as webpage|21",
                                   "8|-",
                                   "9|Cut|5",
                                   "10|Copy|6",
                                   "11|Paste|7",
                                   "12|Find|8",
                                   "13|-",
                                   "14|Delete|11",
                                   "15|-",
                                   "16|Bold|12",
                                   "17|Italics|13",
                                   "18|Center|14",
                                   "19|-",
                                   "20|Help!|18"};
        QStringList actual;
        const QList<QAction *> actions = m_window->Toolbar1()->actions();
        QCOMPARE(actions.size(), 20);
        for (int i = 0; i < actions.size(); ++i) {
            const int number = i + 1;
            // Button numbers start at 1, so action 0 is looked up as 1. A null row marks a
            // separator, and the action at that place has to be one as well; the code below reads
            // the row's fields only when there is one.
            const Command *row = CommandTable::buttonCommand(number);
            QCOMPARE(actions[i]->isSeparator(), !row);
            actual << (!row ? QStringLiteral("%1|-").arg(number)
                            : QStringLiteral("%1|%2|%3").arg(number).arg(actions[i]->toolTip()).arg(row->image));
            if (row) {
                QVERIFY2(!actions[i]->icon().isNull(), qPrintable(actions[i]->toolTip()));
                // The toolbar makes the widget for an action itself, so it has to be asked for it.
                // The button shows an icon and no text, which leaves the accessible name as what a
                // screen reader can say; it must match the tool tip.
                auto *button = qobject_cast<QToolButton *>(m_window->Toolbar1()->widgetForAction(actions[i]));
                QVERIFY(button);
                QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
                QCOMPARE(button->accessibleName(), actions[i]->toolTip());
            }
        }
        QCOMPARE(actual, expected);
    }

    // 405 twips high (27 pixels at 96 DPI) with every button whole inside it,
    // and the controls placed from the client area's top still in their places.
    void toolbarHeight()
    {
        // Heights and button positions are settled by the layout when the window is shown, so
        // nothing is measured before it is exposed.
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        const double dpi = Twips::dpiOf(m_window.get());
        QToolBar *toolbar = m_window->Toolbar1();
        QCOMPARE(toolbar->height(), Twips::toPixels(MainLayout::kToolbarHeight, dpi));
        // The comparison above uses the same conversion as the layout and would not notice a wrong
        // one. At 96 DPI a pixel is 15 twips, so 405 / 15 = 27 checks the result against a fixed
        // number.
        if (qFuzzyCompare(dpi, 96.0))
            QCOMPARE(toolbar->height(), 27);
        for (QAction *action : toolbar->actions()) {
            if (action->isSeparator())
                continue;
            const QWidget *button = toolbar->widgetForAction(action);
            // A child's geometry is in its parent's coordinates, so it can be held against the
            // toolbar's own rect() directly. A button that sticks out by one pixel fails.
            QVERIFY2(toolbar->rect().contains(button->geometry()), qPrintable(action->toolTip()));
            // Room for the picture and the frame around it.
            QVERIFY(button->height() >= toolbar->iconSize().height() + 2);
        }
        const QWidget *text1 = m_window->document().Text1();
        // Mapping to the window gives a distance that includes the menu bar. The design measures
        // from the client area below it, so the bar's height is taken off first.
        QCOMPARE(text1->mapTo(m_window.get(), QPoint(0, 0)).y() - m_window->menuBar()->height(),
                 Twips::toPixels(MainLayout::kText1.top(), dpi));
    }

    // Each position runs its table row's operation; separators and numbers
    // outside 1..20 run nothing.
    void toolbarButtonsRunTheirOperation_data()
    {
        // A row gives the button number, the text expected in front of the startup page and the
        // message expected. Both strings empty means that the press must leave no trace.
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("message");
        QTest::newRow("16 bold") << 16 << QStringLiteral("<B>\r\n</B>\r\n") << QString();
        QTest::newRow("17 italics") << 17 << QStringLiteral("<I>\r\n</I>\r\n") << QString();
        QTest::newRow("18 center") << 18 << QStringLiteral("<CENTER>\r\n</CENTER>\r\n") << QString();
        QTest::newRow("20 help") << 20 << QString() << QStringLiteral("Still needs to be done");
        // 5, 8, 13, 15 and 19 are the separators' positions. 0 and 21 lie just outside the range,
        // and -1 and 32767 far outside it.
        for (int number : {0, 5, 8, 13, 15, 19, 21, -1, 32767})
            QTest::addRow("%d nothing", number) << number << QString() << QString();
    }
    void toolbarButtonsRunTheirOperation()
    {
        QFETCH(int, number);
        QFETCH(QString, inserted);
        QFETCH(QString, message);
        m_window->Toolbar1_ButtonClick(number);
        // The caret starts at 0, so inserted tags come before the whole page. For a row that
        // inserts nothing this same line proves the page unchanged.
        QCOMPARE(m_window->document().GetDocumentText(), inserted + PageTemplates::StartupPage());
        QCOMPARE(m_prompts->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void wizardHookFromMenuAndToolbar()
    {
        int shown = 0;
        // The hook takes the place of showing a wizard, so the test only counts calls. One from
        // the menu and one from button 6 make 2, which shows that both routes end in the same
        // hook.
        m_window->setShowWizard([&] { ++shown; });
        m_window->menuAction(QStringLiteral("MnuHelpWizard"))->trigger();
        m_window->Toolbar1_ButtonClick(6);
        QCOMPARE(shown, 2);
    }

    void menuEntriesRunTheirOperation()
    {
        m_window->menuAction(QStringLiteral("MnuInsertCentre"))->trigger();
        QVERIFY(m_window->document().GetDocumentText().startsWith(QStringLiteral("<CENTER>\r\n</CENTER>\r\n<HTML>")));
        m_window->menuAction(QStringLiteral("MnuEditSelect"))->trigger();
        // This entry is hidden in the menu, yet its action still runs when triggered from code.
        m_window->menuAction(QStringLiteral("MnuHelpHelp"))->trigger();
        m_window->menuAction(QStringLiteral("MnuHelpAbout"))->trigger();
        // The messages arrive in the order of the triggers: Select All, Help, About. The third is
        // matched by its first line only, so the rest of the About text may change without
        // breaking this test.
        QCOMPARE(m_prompts->texts().mid(0, 2), (QStringList{"Don't know", "Still needs to be done"}));
        QVERIFY(m_prompts->texts().at(2).startsWith(QStringLiteral("Quillmere\r\n")));
        // Select All answers with a message and selects nothing, so the selection is still empty.
        QCOMPARE(m_window->document().selectionLength(), 0);
    }

    // Ctrl+X, Ctrl+C and Ctrl+V reach the Edit menu even while the editor has the focus.
    void clipboardShortcutsInEditor()
    {
        m_window->show();
        // Keys reach a shortcut only in an active window, so being shown is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        EditorDocument &document = m_window->document();
        document.SetDocumentText(QStringLiteral("hello world"));
        document.FocusEditor();
        // Focus may arrive a few events later than the call, so this line keeps processing events
        // until it is there.
        QTRY_VERIFY(document.Text1()->hasFocus());
        document.SetSelectionStart(0);
        document.SetSelectionLength(5);
        // Cutting 0 to 5 from "hello world" leaves " world", six characters long. The caret then
        // goes to 6, the end, and the paste gives " worldhello". Selecting five characters from 1
        // and copying them puts "world" on the clipboard, which differs from the earlier "hello"
        // and so proves that the copy took place.
        QTest::keyClick(document.Text1(), Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("hello"));
        QCOMPARE(document.GetDocumentText(), QStringLiteral(" world"));
        document.SetSelectionStart(6);
        QTest::keyClick(document.Text1(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(document.GetDocumentText(), QStringLiteral(" worldhello"));
        document.SetSelectionStart(1);
        document.SetSelectionLength(5);
        QTest::keyClick(document.Text1(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("world"));
    }

    // F8 and Shift+F8 walk the page check's problems from anywhere in the
    // window, with no menu entry of their own.
    void problemKeys()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        EditorDocument &document = m_window->document();
        // The spy is connected before the text changes, so a check that finishes early is still
        // counted. The wait below ends at the signal, or fails after five seconds.
        QSignalSpy checked(&m_window->pageChecker(), &PageChecker::checked);
        // The first problem is the FOO attribute at offset 3, after "<P ". The first line has 16
        // characters and a two-character line end, so the BLINKY tag begins at 18. These are the
        // positions that F8 has to select.
        document.SetDocumentText(QStringLiteral("<P FOO=\"1\">a</P>\r\n<BLINKY>b</BLINKY>\r\n"));
        QVERIFY(checked.wait(5000));
        QCOMPARE(m_window->pageChecker().problems().size(), 2);
        // The first key press starts with the focus in the file list, to show that the key does
        // not need the editor. It must also bring the focus to the editor, which is checked after
        // it.
        m_window->filePanel().File1()->setFocus();
        QTest::keyClick(m_window.get(), Qt::Key_F8);
        QCOMPARE(document.selectionStart(), 3);
        QTRY_VERIFY(document.Text1()->hasFocus());
        QTest::keyClick(document.Text1(), Qt::Key_F8);
        QCOMPARE(document.selectionStart(), 18);
        // Stepping back from the problem at 18 returns to the one at 3.
        QTest::keyClick(document.Text1(), Qt::Key_F8, Qt::ShiftModifier);
        QCOMPARE(document.selectionStart(), 3);
        for (const QMenu *menu : m_window->menuBar()->findChildren<QMenu *>()) {
            for (const QAction *action : menu->actions())
                QVERIFY(!action->shortcut().toString().contains(QLatin1String("F8")));
        }
    }

    void layoutRule_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSize>("text1");
        // Above a height of 2400 the editor gets the width less 4380 and the height less 2025:
        // 12000 - 4380 = 7620 and 9000 - 2025 = 6975.
        QTest::newRow("12000 x 9000") << 12000.0 << 9000.0 << QSize(7620, 6975);
        // Up to and including 2400 the size is handed back as it came. One twip more, in the row
        // for 2401, and the subtraction starts: 2401 - 2025 = 376.
        QTest::newRow("height exactly 2400") << 9000.0 << 2400.0 << QSize(9000, 2400);
        QTest::newRow("minimised") << 2400.0 << 500.0 << QSize(2400, 500);
        QTest::newRow("just taller than 2400") << 9000.0 << 2401.0 << QSize(4620, 376);
        // 3000 - 4380 would be -1380, so the width is held at 0. The row after it meets the limit
        // exactly, where 4380 - 4380 is 0 without any clamping.
        QTest::newRow("narrow: width 0, not negative") << 3000.0 << 6000.0 << QSize(0, 3975);
        QTest::newRow("width exactly 4380") << 4380.0 << 6000.0 << QSize(0, 3975);
    }
    void layoutRule()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QSize, text1);
        QCOMPARE(MainLayout::text1Size(width, height), text1);
    }

    // The file panel keeps the design's places while the client area holds
    // them; a shorter window (a large font on a small screen) ends it with the
    // editor, the two lists sharing the height in their design proportion.
    void panelPlaces_data()
    {
        QTest::addColumn<double>("outer");
        QTest::addColumn<double>("client");
        QTest::addColumn<QRect>("dir1");
        QTest::addColumn<QRect>("file1");
        QTest::addColumn<int>("stripBottom");
        const QRect dir = MainLayout::kDir1;
        const QRect file = MainLayout::kFile1;
        // QRect::bottom() is top + height - 1, so a strip that ends at 7815 has its bottom at
        // 7814. The next row has a client height of exactly 7815, the least that still keeps the
        // design places.
        QTest::newRow("restored design") << 9000.0 << 8310.0 << dir << file << 7814;
        QTest::newRow("client just holds the strip") << 8700.0 << 7815.0 << dir << file << 7814;
        // A minimised window has no client area to fit into, and the design places are kept
        // instead of squeezing the lists to nothing.
        QTest::newRow("minimised") << 500.0 << 0.0 << dir << file << 7814;
        // The editor ends at 6000 - 1185 = 4815: 4815 - 1560 - 120 - 270 = 2865 for the lists.
        QTest::newRow("short window") << 6000.0 << 5300.0 << QRect(240, 1560, 2895, 1583)
                                      << QRect(240, 3263, 2895, 1282) << 4814;
        // 3000 - 1185 = 1815, and 1815 - 1560 - 120 - 270 = -135 leaves nothing for the lists.
        // Both take their minimum height, and the strip then ends lower than the editor does.
        QTest::newRow("very short: both lists at their least")
            << 3000.0 << 2500.0 << QRect(240, 1560, 2895, MainLayout::kListMinimumHeight)
            << QRect(240, 1560 + MainLayout::kListMinimumHeight + 120, 2895, MainLayout::kListMinimumHeight)
            << 1560 + 2 * MainLayout::kListMinimumHeight + 120 + 270 - 1;
    }
    void panelPlaces()
    {
        QFETCH(double, outer);
        QFETCH(double, client);
        QFETCH(QRect, dir1);
        QFETCH(QRect, file1);
        QFETCH(int, stripBottom);
        // The outer height decides where the editor ends and the client height whether the design
        // fits. Only the two lists and the strip's lower edge give way; the drive box and the
        // strip's corner and width are the design's in every row.
        const MainLayout::PanelPlaces places = MainLayout::panelPlaces(outer, client);
        QCOMPARE(places.drive1, MainLayout::kDrive1);
        QCOMPARE(places.dir1, dir1);
        QCOMPARE(places.file1, file1);
        QCOMPARE(places.tabStrip1.topLeft(), MainLayout::kTabStrip1.topLeft());
        QCOMPARE(places.tabStrip1.width(), MainLayout::kTabStrip1.width());
        QCOMPARE(places.tabStrip1.bottom(), stripBottom);
    }

    // The file panel keeps its design widths however wide the window grows,
    // so it never covers the editor, and the editor follows the rule.
    void resizeLaysOutTheWindow()
    {
        m_window->show();
        const double dpi = Twips::dpiOf(m_window.get());
        m_window->resize(Twips::toPixels(20000, dpi), Twips::toPixels(12000, dpi));
        // The window system may grant less than the 20000 twips asked for, so the test waits for a
        // width near it and works from the real size afterwards.
        QTRY_VERIFY(m_window->width() >= Twips::toPixels(19000, dpi));
        const QRect text1 = m_window->document().Text1()->geometry();
        // The rule takes the outer size, frame included, so the expected size starts from
        // frameGeometry() and not from the client area.
        const QRect outer = m_window->frameGeometry();
        const QSize expected = Twips::toPixels(
            MainLayout::text1Size(Twips::fromPixels(outer.width(), dpi), Twips::fromPixels(outer.height(), dpi)), dpi);
        QCOMPARE(text1.size(), expected);
        QCOMPARE(m_window->document().Text1()->mapTo(m_window.get(), QPoint(0, 0)).x(), Twips::toPixels(3960, dpi));
        const QWidget *file1 = m_window->findChild<QWidget *>(QStringLiteral("File1"));
        QVERIFY(file1);
        QCOMPARE(file1->width(), Twips::toPixels(2895, dpi));
        // The list's right edge has to stay left of 3960, where the editor begins. With a left
        // edge at 240 and a width of 2895 it ends at 3135.
        QVERIFY(file1->mapTo(m_window.get(), QPoint(file1->width(), 0)).x() < Twips::toPixels(3960, dpi));
    }

    void closingEndsEverything()
    {
        int terminated = 0;
        // The counter takes the place of ending the program, which would end the test run too.
        // Closing must reach it exactly once.
        m_window->setOnTerminate([&] { ++terminated; });
        m_window->show();
        QVERIFY(m_window->close());
        QCOMPARE(terminated, 1);
    }

    // Coming back to the window after another program wrote the page's file
    // offers to reload it, once.
    void activationNoticesAnotherWriter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("page.html"));
        // The scripted prompts answer the file dialog with this path, so saving gives the page a
        // file that another writer can change.
        m_prompts->files = {path};
        m_window->SaveDocumentAs();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // A question could come up a little after activation. The short wait gives it the chance,
        // so that the empty list below means something: a file unchanged since saving brings no
        // question.
        QTest::qWait(20);
        QVERIFY(m_prompts->shown.isEmpty());

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        {
            // The inner block closes the file, and so flushes it, before the window is activated
            // again. Otherwise the window could look at a file not yet written.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("their page\r\n");
        }
        // The answer has to be in place before the activation that raises the question.
        m_prompts->answers = {UserPrompts::Answer::Yes};
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTRY_COMPARE(m_prompts->shown.size(), 1);
        QCOMPARE(m_prompts->shown.first().text, FileCommands::reloadQuestion(path));
        // The line end after the last line of the file is not part of the document's text.
        QCOMPARE(m_window->document().GetDocumentText(), QStringLiteral("their page"));

        // Away and back again: the same file, no second question.
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::qWait(20);
        QCOMPARE(m_prompts->shown.size(), 1);
    }

    // Memory running out inside a command ends that command only: the page
    // stays as it was, its recovery copy is on disk at once, the user is told.
    void outOfMemoryEndsTheCommandOnly()
    {
        m_window->document().SetDocumentText(QStringLiteral("<P>unsaved</P>"));
        // The hook throws just what a failed allocation would, at a chosen moment and without
        // using up any memory.
        m_window->setShowWizard([] { throw std::bad_alloc(); });
        // Qt does not support exceptions passing through its signal and slot delivery, so this one
        // has to be caught within the command. Reaching the next line shows that it was.
        m_window->action(Operation::ShowWizard)->trigger();
        QCOMPARE(m_prompts->texts(), QStringList{FrmCode::outOfMemoryMessage()});
        // Checking the literal words as well pins the text itself, which comparing the function
        // with its own result cannot do.
        QCOMPARE(m_prompts->texts().first(),
                 QStringLiteral("There was not enough memory to finish the command. Your page is as it was."));
        QCOMPARE(m_window->document().GetDocumentText(), QStringLiteral("<P>unsaved</P>"));
        // The copy is read back without any wait, so it must have been written while the failure
        // was being handled and not by a later timer.
        const std::optional<RecoveryStore::Copy> copy = RecoveryStore::read(m_window->recovery().file());
        QVERIFY(copy);
        QCOMPARE(copy->text, QByteArray("<P>unsaved</P>"));

        int shown = 0;
        m_window->setShowWizard([&shown] { ++shown; });
        // A working hook is then run from the toolbar, to show that the window still takes
        // commands after the failure.
        m_window->Toolbar1_ButtonClick(6);
        QCOMPARE(shown, 1);
    }

private:
};

// Supplies main() with the QApplication that widgets need. The moc output is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestFrmCode)
#include "tst_frmcode.moc"
