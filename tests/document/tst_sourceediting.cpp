// The editor's help for hand-written mark-up, on the real editor with real
// keys: line numbers, Enter that keeps the indentation, the closing-tag offer
// after "</" (and every list at the caret kept on a screen), the element,
// attribute and value names offered as mark-up is typed, and the partner of
// the tag or bracket at the caret.
#include "document/editordocument.h"
#include "document/listatcaret.h"
#include "document/sourceediting.h"
#include "support/editorfixture.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

using B = QsciScintillaBase;

// Drives a real editor window with simulated keys and checks the page text, the caret, the open
// list and the markings that result. The test runner calls init() and cleanup() around each test
// function and each data row, so every case gets its own window and document. Most cases load a
// page, place the caret, type, and then compare the document's text with what is expected, often
// followed by one Undo. The helpers at the end read the state the document does not report, by
// messages to the editor component or by looking for its visible list widget. They all go through
// the one fixture, so they work only between init() and cleanup().
class TestSourceEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Test mode sends the standard settings and data paths to separate test locations, so a run
    // neither reads nor changes the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        m_fixture = std::make_unique<EditorFixture>();
        // A fixed size for window and editor keeps the geometry the same for each case. The tests
        // beside the screen's edge depend on it, since they place the window so that a known part
        // of these 600 by 400 pixels lies outside.
        m_fixture->window->resize(600, 400);
        text1()->setGeometry(0, 0, 600, 400);
        m_fixture->window->show();
        m_fixture->window->activateWindow();
        // Activation and focus come from the window system through events, so both are waited for.
        // If this check fails, the runner does not go on to the test function itself.
        QVERIFY(QTest::qWaitForWindowActive(m_fixture->window.get()));
        document().FocusEditor();
        QTRY_VERIFY(text1()->hasFocus());
    }
    // Runs after a failed case too, so a list left open or a window moved off the screen goes with
    // its fixture and cannot reach the next case.
    void cleanup() { m_fixture.reset(); }

    // The margin holds the widest line number with room to spare, and grows
    // with the count and with the zoom.
    void lineNumbersFitTheCount()
    {
        long last = 0;
        for (const int lines : {9, 150, 12000}) {
            // The last line has no break of its own, so the breaks number one fewer than the
            // lines: for 9 lines, eight times "x" with a break, then an empty ninth line.
            document().startDocumentText(QString(QStringLiteral("x\r\n")).repeated(lines - 1));
            QCoreApplication::processEvents();
            QCOMPARE(send(B::SCI_GETLINECOUNT), long(lines));
            const long width = send(B::SCI_GETMARGINWIDTHN, 0);
            QCOMPARE(send(B::SCI_GETMARGINTYPEN, 0), long(B::SC_MARGIN_NUMBER));
            QVERIFY2(width > numberWidth(lines), qPrintable(QString::number(lines)));
            // The counts must stay in rising order, as each width is compared with the one before.
            // Starting from 0, the first pass only asks for a margin that is there at all.
            QVERIFY(width > last);
            last = width;
        }
        text1()->zoomIn(4);
        // Here last still holds the width for 12000 lines before the zoom. The next check measures
        // the number again in the enlarged font, so a margin that grew too little would fail
        // there.
        QVERIFY(send(B::SCI_GETMARGINWIDTHN, 0) > last);
        QVERIFY(send(B::SCI_GETMARGINWIDTHN, 0) > numberWidth(12000));
    }

    void enterKeepsTheIndentation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("caret");
        // The caret sums up as 9 characters before it, 2 for the line break and 4 copied spaces,
        // which makes 15.
        QTest::newRow("spaces") << "    <LI>a" << 9 << 0 << "    <LI>a\r\n    " << 15;
        QTest::newRow("tabs and spaces as they are") << "\t  <P>" << 6 << 0 << "\t  <P>\r\n\t  " << 11;
        QTest::newRow("no indentation: a line break only") << "<BODY>" << 6 << 0 << "<BODY>\r\n" << 8;
        QTest::newRow("no indentation, mid-line") << "ab" << 1 << 0 << "a\r\nb" << 3;
        // Only the indentation before the caret is copied. Two spaces stay on the first line, two
        // are copied after the break, and the two that stood behind the caret follow them, so the
        // x keeps its four. The caret stands after the copied ones: 2 + 2 + 2 = 6.
        QTest::newRow("caret inside the indentation") << "    x" << 2 << 0 << "  \r\n    x" << 6;
        QTest::newRow("selection replaced") << "  abc" << 2 << 3 << "  \r\n  " << 6;
        QTest::newRow("blank indented line") << "  " << 2 << 0 << "  \r\n  " << 6;
    }
    void enterKeepsTheIndentation()
    {
        QFETCH(QString, text);
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QString, result);
        QFETCH(int, caret);
        // The main Enter key and the one on the keypad are different key codes, and the keypad one
        // also carries a modifier, so each is tried. The page is loaded afresh for each, which
        // keeps the first pass out of the second's Undo.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            document().startDocumentText(text);
            document().SetSelectionStart(selectionStart);
            document().SetSelectionLength(selectionLength);
            QTest::keyClick(text1(), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QCOMPARE(document().GetDocumentText(), result);
            QCOMPARE(document().selectionStart(), qsizetype(caret));
            QCOMPARE(document().selectionLength(), qsizetype(0));
            // One Undo takes the whole Enter back.
            QTest::keyClick(text1(), Qt::Key_Z, Qt::ControlModifier);
            // In the row with a selection this also asks that removing "abc", the break and the
            // copied spaces form one undo step. Were they separate, a single Undo would leave a
            // half-restored line.
            QCOMPARE(document().GetDocumentText(), text);
        }
    }

    void closingTagOffer_data()
    {
        QTest::addColumn<QString>("before"); // the page up to the caret
        QTest::addColumn<QString>("typed");  // typed after "</"
        QTest::addColumn<int>("key");        // pressed then; 0 for none
        QTest::addColumn<QString>("result"); // the whole page afterwards
        QTest::addColumn<bool>("listShown"); // the offer is still up afterwards
        const QString page = QStringLiteral("<HTML><BODY>\r\n<B>bold");
        // The offer is for the innermost element still open, here B inside BODY inside HTML. With
        // no key pressed, the text must hold just the typed "</" while the list waits.
        QTest::newRow("offered, nothing put in yet") << page << "" << 0 << page + "</" << true;
        QTest::newRow("Tab takes it") << page << "" << int(Qt::Key_Tab) << page + "</B>" << false;
        QTest::newRow("Enter takes it") << page << "" << int(Qt::Key_Return) << page + "</B>" << false;
        QTest::newRow("Escape leaves it") << page << "" << int(Qt::Key_Escape) << page + "</" << false;
        // The list stays up while the typed letters fit, and taking it adds no second b: "</b"
        // becomes "</body>", for the BODY that was opened last.
        QTest::newRow("typed start in other case") << "<p><body>"
                                                   << "b" << int(Qt::Key_Tab) << "<p><body></body>" << false;
        QTest::newRow("a letter that does not fit") << page << "x" << 0 << page + "</x" << false;
        QTest::newRow("nothing open: no offer") << "<B>b</B>"
                                                << "" << 0 << "<B>b</B></" << false;
        QTest::newRow("inside a comment: no offer") << "<P><!-- "
                                                    << "" << 0 << "<P><!-- </" << false;
    }
    void closingTagOffer()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, result);
        QFETCH(bool, listShown);
        document().startDocumentText(before);
        document().SetSelectionStart(before.size());
        QTest::keyClicks(text1(), QStringLiteral("</") + typed);
        if (key)
            QTest::keyClick(text1(), Qt::Key(key));
        QCOMPARE(document().GetDocumentText(), result);
        QCOMPARE(send(B::SCI_AUTOCACTIVE) != 0, listShown);
        // Picks the rows in which the offer was taken. After Escape the text ends in "</", and
        // without a key there is no completion to undo. The caret must be at the end of the result
        // because these pages have nothing after it.
        if (result.endsWith(u'>') && key) {
            QCOMPARE(document().selectionStart(), result.size());
            // The completion is one edit: one Undo leaves what was typed.
            QTest::keyClick(text1(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(document().GetDocumentText(), before + QStringLiteral("</") + typed);
        }
    }

    // The window moved so the caret is beside the screen: the view scrolls the
    // caret onto the screen for the offer, or, with the editor on no screen or
    // no way to scroll the caret onto one, nothing is offered; "</" is typed
    // either way.
    void closingTagOfferBesideTheScreen_data()
    {
        QTest::addColumn<QPoint>("windowAt");
        QTest::addColumn<int>("lineOfCaret");
        QTest::addColumn<int>("indent");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("scrolled");
        QTest::newRow("on the screen") << QPoint(0, 0) << 1 << 1 << true << false;
        // The caret stands behind 60 spaces and the four characters "<B>x", so 64 columns into a
        // window that starts at 500 pixels. That has to lie past the screen's right edge, and
        // scrolling sideways can bring it back.
        QTest::newRow("past the right edge") << QPoint(500, 100) << 1 << 60 << true << true;
        // Only the top 100 pixels of the window are on the screen, and the caret's line is the
        // thirteenth, below them. The view can scroll down to bring that line up.
        QTest::newRow("below the bottom edge") << QPoint(100, screenHeight() - 100) << 12 << 1 << true << true;
        // The window's right 100 pixels are still on the screen, but the caret is near the left
        // end of its line. The view already shows the line's start, so no scrolling can move the
        // caret further right, and no list may appear.
        QTest::newRow("left of the screen at the line's start") << QPoint(-500, 100) << 1 << 1 << false << false;
        QTest::newRow("the editor on no screen") << QPoint(screenWidth() + 300, 100) << 1 << 1 << false << false;
    }
    void closingTagOfferBesideTheScreen()
    {
        QFETCH(QPoint, windowAt);
        QFETCH(int, lineOfCaret);
        QFETCH(int, indent);
        QFETCH(bool, shown);
        QFETCH(bool, scrolled);
        m_fixture->window->move(windowAt);
        // The window system may carry out a move later, so the new position is waited for. Typing
        // earlier would test the old place.
        QTRY_COMPARE(m_fixture->window->pos(), windowAt);
        const QString before = QStringLiteral("<HTML><BODY>") + QStringLiteral("\r\n").repeated(lineOfCaret) +
                               QString(indent, u' ') + QStringLiteral("<B>x");
        // The empty lines below the caret give the view something to scroll into. Without them the
        // row below the bottom edge could have no room to move the caret's line up.
        const QString after = QStringLiteral("\r\n").repeated(60);
        document().startDocumentText(before + after);
        document().SetSelectionStart(before.size());
        QCoreApplication::processEvents();
        // Taken after pending events have run, so that scrolling caused by loading the page or
        // placing the caret is not counted as scrolling done for the offer.
        const long firstLine = send(B::SCI_GETFIRSTVISIBLELINE);
        const long xOffset = send(B::SCI_GETXOFFSET);
        QTest::keyClicks(text1(), QStringLiteral("</"));
        QCOMPARE(send(B::SCI_AUTOCACTIVE) != 0, shown);
        QCOMPARE(send(B::SCI_GETFIRSTVISIBLELINE) != firstLine || send(B::SCI_GETXOFFSET) != xOffset, scrolled);
        if (shown) {
            // screenAt() gives null for a point that no screen contains, so this fails if a list
            // was shown while the caret is still outside.
            QVERIFY(QGuiApplication::screenAt(caretPoint()));
            // Moved onto the screen, the caret leaves the list room to show.
            if (scrolled)
                QVERIFY(QGuiApplication::screenAt(caretPoint() + QPoint(99, 0)));
            QTest::keyClick(text1(), Qt::Key_Tab);
            QCOMPARE(document().GetDocumentText(), before + QStringLiteral("</B>") + after);
        } else {
            QCOMPARE(document().GetDocumentText(), before + QStringLiteral("</") + after);
        }
    }

    // A user list goes the same way: up with the caret on a screen, and not
    // with the editor on none.
    void userListBesideTheScreen()
    {
        document().startDocumentText(QStringLiteral("<P>"));
        document().SetSelectionStart(3);
        QVERIFY(showListAtCaret(text1(), {.items = "one two", .userListType = 1}));
        QVERIFY(send(B::SCI_AUTOCACTIVE));
        // The first list must be gone before the window moves, or the last check could find it
        // still open and say nothing about the second call.
        send(B::SCI_AUTOCCANCEL);
        const QPoint away(screenWidth() + 300, 100);
        m_fixture->window->move(away);
        QTRY_COMPARE(m_fixture->window->pos(), away);
        QVERIFY(!showListAtCaret(text1(), {.items = "one two", .userListType = 1}));
        QVERIFY(!send(B::SCI_AUTOCACTIVE));
    }

    void completionOffers_data()
    {
        QTest::addColumn<QString>("before"); // the page up to the caret
        QTest::addColumn<QString>("after");  // the page after it
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered"); // some of the entries; empty: no list
        QTest::addColumn<QStringList>("notOffered");
        const QString upper = QStringLiteral("<HTML><BODY>\r\n");
        const QString lower = QStringLiteral("<!DOCTYPE html>\r\n<html><body>\r\n");
        // Entries are compared exactly, so "table" must be missing although TABLE is there. TD and
        // TEXTAREA show that the typed "ta" has to be the start of the name: both begin with T but
        // go on differently.
        QTest::newRow("element, page in upper case")
            << upper << ""
            << "<ta" << QStringList{"TABLE"} << QStringList{"table", "TD", "TEXTAREA"};
        QTest::newRow("element, page in lower case") << lower << ""
                                                     << "<ta" << QStringList{"table"} << QStringList{"TABLE"};
        QTest::newRow("every element after <")
            << upper << ""
            << "<" << QStringList{"A", "TABLE", "FONT", "CENTER"} << QStringList{"BLINK"};
        // The page begins in lower case, but the two tags just before the caret are in upper case,
        // and the nearer ones decide.
        QTest::newRow("case from the tags near the caret") << lower + QStringLiteral("<DIV><P>") << ""
                                                           << "<ta" << QStringList{"TABLE"} << QStringList{};
        QTest::newRow("attributes of IMG")
            << upper << ">"
            << "<IMG " << QStringList{"SRC", "ALT", "WIDTH", "HEIGHT"} << QStringList{"HREF", "src"};
        // The tag is read on both sides of the caret: SRC stands before it and WIDTH=5 after it,
        // and neither may be offered a second time.
        QTest::newRow("attributes already there left out")
            << upper << " WIDTH=5>"
            << "<IMG SRC=\"a.png\" " << QStringList{"ALT", "HEIGHT"} << QStringList{"SRC", "WIDTH"};
        QTest::newRow("attributes narrowed by what is typed")
            << lower << ""
            << "<a h" << QStringList{"href", "hreflang", "hidden"} << QStringList{"target"};
        QTest::newRow("values of INPUT's type")
            << upper << ""
            << "<INPUT TYPE=\"" << QStringList{"checkbox", "radio", "submit"} << QStringList{};
        QTest::newRow("a free value: no list") << upper << ""
                                               << "<IMG SRC=\"" << QStringList{} << QStringList{};
        QTest::newRow("in text: no list") << upper << ""
                                          << "some words" << QStringList{} << QStringList{};
        QTest::newRow("in a comment: no list") << upper + QStringLiteral("<!-- a") << ""
                                               << " <" << QStringList{} << QStringList{};
        QTest::newRow("in a script: no list") << upper + QStringLiteral("<SCRIPT>if (a") << ""
                                              << " <" << QStringList{} << QStringList{};
        // The list opened by "<ta" has to close at the ">", which cannot be part of a name, and
        // the character still goes into the text.
        QTest::newRow("a character that cannot go on") << upper << ""
                                                       << "<ta>" << QStringList{} << QStringList{};
    }
    void completionOffers()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        QFETCH(QStringList, notOffered);
        document().startDocumentText(before + after);
        document().SetSelectionStart(before.size());
        // Coloured as the view shows it, which tells script and comments apart.
        send(B::SCI_COLOURISE, 0, -1);
        QTest::keyClicks(text1(), typed);
        QCOMPARE(document().GetDocumentText(), before + typed + after);
        // An empty list of expected entries stands for no list at all, so those rows are decided
        // here and the loop over the expected entries has nothing to do.
        QCOMPARE(send(B::SCI_AUTOCACTIVE) != 0, !offered.isEmpty());
        const QStringList shown = listEntries();
        for (const QString &entry : offered)
            QVERIFY2(shown.contains(entry), qPrintable(entry + QStringLiteral(" in ") + shown.join(u' ')));
        for (const QString &entry : notOffered)
            QVERIFY2(!shown.contains(entry), qPrintable(entry));
    }

    // Tab or Enter takes the entry in place of what was typed, as one edit.
    void completionTaken_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("result");  // the page with | for the caret
        QTest::addColumn<bool>("valuesNext"); // a value list comes up after it
        const QString page = QStringLiteral("<HTML><BODY>\r\n");
        QTest::newRow("element, Tab") << page << ""
                                      << "<ta" << int(Qt::Key_Tab) << page + "<TABLE|" << false;
        QTest::newRow("element, Enter") << page << ""
                                        << "<ta" << int(Qt::Key_Return) << page + "<TABLE|" << false;
        // The letters already typed are replaced, not merely added to, so "<Img" ends as "<IMG"
        // even though no letter was missing.
        QTest::newRow("typed in the other case") << page << ""
                                                 << "<Img" << int(Qt::Key_Tab) << page + "<IMG|" << false;
        // An attribute is completed with an equals sign and a pair of quotes, and the caret lands
        // between them, ready for the value.
        QTest::newRow("attribute gets its quotes")
            << page << ">"
            << "<IMG ALT" << int(Qt::Key_Tab) << page + "<IMG ALT=\"|\">" << false;
        QTest::newRow("attribute with fixed values offers them")
            << page << ""
            << "<INPUT TY" << int(Qt::Key_Tab) << page + "<INPUT TYPE=\"|\"" << true;
        // The closing quote is already in the page. The completion uses it and moves the caret
        // past it, where adding another would leave two.
        QTest::newRow("value before its closing quote")
            << page << "\">"
            << "<INPUT TYPE=\"che" << int(Qt::Key_Tab) << page + "<INPUT TYPE=\"checkbox\"|>" << false;
        // The quote added matches the one that opened the value, here a single quote.
        QTest::newRow("value gets the closing quote")
            << page << ""
            << "<A TARGET='_b" << int(Qt::Key_Return) << page + "<A TARGET='_blank'|" << false;
    }
    void completionTaken()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, result);
        QFETCH(bool, valuesNext);
        document().startDocumentText(before + after);
        document().SetSelectionStart(before.size());
        QTest::keyClicks(text1(), typed);
        QVERIFY(send(B::SCI_AUTOCACTIVE));
        QTest::keyClick(text1(), Qt::Key(key));
        QCOMPARE(document().GetDocumentText(), QString(result).remove(u'|'));
        // The mark's index is the expected caret, since everything before it is page text. For the
        // first row the page takes 14 characters and "<TABLE" six, so the caret must be at 20.
        QCOMPARE(document().selectionStart(), result.indexOf(u'|'));
        // A list of values that follows an attribute may come up only once pending events run, so
        // they are run before looking for it.
        QCoreApplication::processEvents();
        QCOMPARE(send(B::SCI_AUTOCACTIVE) != 0, valuesNext);
        if (valuesNext) {
            QVERIFY(listEntries().contains(QStringLiteral("checkbox")));
            // Closes the value list so that the Undo key below meets the editor with no list open.
            send(B::SCI_AUTOCCANCEL);
        }
        // One Undo leaves what was typed.
        QTest::keyClick(text1(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(document().GetDocumentText(), before + typed + after);
    }

    void completionLeft()
    {
        const QString page = QStringLiteral("<HTML><BODY>\r\n");
        document().startDocumentText(page);
        document().SetSelectionStart(page.size());
        QTest::keyClicks(text1(), QStringLiteral("<ta"));
        QVERIFY(send(B::SCI_AUTOCACTIVE));
        QTest::keyClick(text1(), Qt::Key_Escape);
        QVERIFY(!send(B::SCI_AUTOCACTIVE));
        QCOMPARE(document().GetDocumentText(), page + QStringLiteral("<ta"));
        // A space after the name: the list of its attributes instead.
        QTest::keyClicks(text1(), QStringLiteral("ble "));
        // The name was typed in lower case, yet the attributes come in upper case, as in the tags
        // of the page around it.
        QVERIFY(listEntries().contains(QStringLiteral("BORDER")));
        // Takes the space away again so that the ">" follows the name directly, giving "<table>".
        QTest::keyClick(text1(), Qt::Key_Backspace);
        QTest::keyClicks(text1(), QStringLiteral(">"));
        QVERIFY(!send(B::SCI_AUTOCACTIVE));
        QCOMPARE(document().GetDocumentText(), page + QStringLiteral("<table>"));
    }

    // Backspace over what was typed of a name offers every name that fits again.
    void completionWidensOnBackspace()
    {
        const QString page = QStringLiteral("<HTML><BODY>\r\n");
        document().startDocumentText(page);
        document().SetSelectionStart(page.size());
        QTest::keyClicks(text1(), QStringLiteral("<ti"));
        // Compared as a whole, so both the order and the absence of further names count. This
        // gives a narrow list for the Backspace to widen.
        QCOMPARE(listEntries(), (QStringList{"TIME", "TITLE"}));
        QTest::keyClick(text1(), Qt::Key_Backspace);
        QCoreApplication::processEvents();
        QVERIFY(listEntries().contains(QStringLiteral("TABLE")));
        // Also checks that the widened list can be used: Tab takes TABLE in place of the "t" that
        // is left, with no arrow key pressed first.
        QTest::keyClick(text1(), Qt::Key_Tab);
        QCOMPARE(document().GetDocumentText(), page + QStringLiteral("<TABLE"));
        // Back past the '<', no list.
        QTest::keyClicks(text1(), QStringLiteral(" <"));
        QVERIFY(send(B::SCI_AUTOCACTIVE));
        QTest::keyClick(text1(), Qt::Key_Backspace);
        QCoreApplication::processEvents();
        QVERIFY(!send(B::SCI_AUTOCACTIVE));
    }

    // The caret moved away by other means than typing (a command, a click):
    // the list it left behind takes nothing.
    void completionLeftBehind()
    {
        const QString page = QStringLiteral("<HTML><BODY>\r\n");
        document().startDocumentText(page);
        document().SetSelectionStart(page.size());
        QTest::keyClicks(text1(), QStringLiteral("<ta"));
        QVERIFY(send(B::SCI_AUTOCACTIVE));
        document().SetSelectionStart(2);
        QTest::keyClick(text1(), Qt::Key_Tab);
        // Asks only that the entry was not put in. Tab may still do its ordinary work at the new
        // caret, so the whole text is not compared.
        QVERIFY(!document().GetDocumentText().contains(QStringLiteral("TABLE")));
        QVERIFY(!send(B::SCI_AUTOCACTIVE));
    }

    // A long line is held in display lines: a start tag broken across them
    // is read as one, and the completion leaves the breaks alone.
    void completionAcrossADisplayBreak()
    {
        document().setDisplayLimits({40, 120});
        const QString before = QStringLiteral("<HTML><BODY>\r\n<P>") + QStringLiteral("word ").repeated(10) +
                               QStringLiteral("<IMG SRC=\"x.png\" ALT=\"a picture\" WIDTH=100 HEIGHT=20 BORDER=0 "
                                              "HSPACE=2 VSPACE=2 ");
        const QString after = QStringLiteral(">") + QStringLiteral(" more").repeated(30) + QStringLiteral("\r\n");
        document().startDocumentText(before + after);
        document().SetSelectionStart(before.size());
        // A break stands inside the tag, before the caret.
        const long caret = send(B::SCI_GETCURRENTPOS);
        // Positions in the component count the characters of a display break, which the page text
        // does not have. With one such character inside the tag, the real "<" is at tagStart - 1,
        // which is why the search below starts there.
        const long tagStart = caret - long(before.size() - before.indexOf(QStringLiteral("<IMG")));
        bool broken = false;
        for (long at = tagStart - 1; at < caret && !broken; ++at)
            broken = send(B::SCI_GETCHARAT, at) == '\n';
        // Guards the test itself: if the tag were not broken, the checks below would pass without
        // having tried a break.
        QVERIFY(broken);
        QTest::keyClicks(text1(), QStringLiteral("AL"));
        QStringList shown = listEntries();
        QVERIFY2(shown.contains(QStringLiteral("ALIGN")), qPrintable(shown.join(u' ')));
        // ALT is already in the tag, well before the caret, so its absence shows that the tag was
        // read back across the break.
        QVERIFY(!shown.contains(QStringLiteral("ALT")));
        QTest::keyClick(text1(), Qt::Key_Tab);
        QCOMPARE(document().GetDocumentText(), before + QStringLiteral("ALIGN=\"\"") + after);
        // ALIGN, the equals sign and the opening quote are seven characters, so the caret is
        // between the quotes. The count is in page characters, without the display breaks.
        QCOMPARE(document().selectionStart(), before.size() + 7);
        QCoreApplication::processEvents();
        QVERIFY(listEntries().contains(QStringLiteral("left")));
        QTest::keyClick(text1(), Qt::Key_Escape);
        QTest::keyClick(text1(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(document().GetDocumentText(), before + QStringLiteral("AL") + after);
    }

    // Turned off, nothing is offered, the closing tag neither.
    void completionOff()
    {
        editing()->setCompletion(false);
        const QString page = QStringLiteral("<HTML><BODY>\r\n<B>x");
        document().startDocumentText(page);
        document().SetSelectionStart(page.size());
        // One piece of text for each kind of offer: element, attribute and closing tag. They are
        // typed one after another into the same page, so the text checked below holds all three.
        for (const QString &typed : {QStringLiteral("<ta"), QStringLiteral(" <IMG "), QStringLiteral("</")}) {
            QTest::keyClicks(text1(), typed);
            QVERIFY2(!send(B::SCI_AUTOCACTIVE), qPrintable(typed));
        }
        QCOMPARE(document().GetDocumentText(), page + QStringLiteral("<ta <IMG </"));
        // Turning it on again must work from the next key, with the same page still loaded.
        editing()->setCompletion(true);
        QTest::keyClicks(text1(), QStringLiteral(" <"));
        QVERIFY(send(B::SCI_AUTOCACTIVE));
    }

    // A '>' already after the caret is not doubled.
    void completionBeforeAClosingBracket()
    {
        document().startDocumentText(QStringLiteral("<I>x>"));
        // Position 4 is between the x and the ">". After "</" is typed, that same bracket ends the
        // new tag, so the completion adds only the name.
        document().SetSelectionStart(4);
        QTest::keyClicks(text1(), QStringLiteral("</"));
        QTest::keyClick(text1(), Qt::Key_Tab);
        QCOMPARE(document().GetDocumentText(), QStringLiteral("<I>x</I>"));
    }

    void partnerTagHighlighted()
    {
        const QString page = QStringLiteral("<DIV><B>x</B>\r\n<DIV>(y)</DIV></div>");
        document().startDocumentText(page);
        // The marked runs of text, joined by "|".
        auto marked = [this] {
            QStringList runs;
            // Walks the text position by position. A marked position after an unmarked one starts
            // a new run, so two names that are apart come out as two entries.
            bool inRun = false;
            for (long p = 0; p < send(B::SCI_GETLENGTH); ++p) {
                const bool on = send(B::SCI_INDICATORVALUEAT, SourceEditing::kTagIndicator, p) != 0;
                if (on && !inRun)
                    runs << QString();
                if (on)
                    runs.last() += QChar(char(send(B::SCI_GETCHARAT, p)));
                inRun = on;
            }
            return runs.join(u'|');
        };
        document().SetSelectionStart(2); // in the first DIV's name
        QCoreApplication::processEvents();
        // The second DIV is nested in the first and takes the nearer "</DIV>", so the partner is
        // the last tag, although it is written in lower case.
        QCOMPARE(marked(), QStringLiteral("DIV|div"));
        // Puts the caret between "<" and "/" of the closing tag, so the pair is found from its
        // second half as well.
        document().SetSelectionStart(page.indexOf(QStringLiteral("/B>")));
        QCoreApplication::processEvents();
        QCOMPARE(marked(), QStringLiteral("B|B"));
        // The caret is right behind the ">" of the B tag and so no longer in it. The marks from
        // the step before must be gone.
        document().SetSelectionStart(page.indexOf(QStringLiteral("x<")));
        QCoreApplication::processEvents();
        QCOMPARE(marked(), QString());

        // A bracket next to the caret and its partner.
        const long open = page.indexOf(u'(');
        document().SetSelectionStart(open);
        QCoreApplication::processEvents();
        QCOMPARE(editing()->highlightedBrackets(), std::make_pair(open, long(page.indexOf(u')'))));
    }

private:
    // The entries of the list the component shows now.
    static QStringList listEntries()
    {
        QStringList entries;
        // The component shows its list in a widget of its own, so all the application's widgets
        // are searched. Hidden lists are passed over, as one may still exist after it was closed.
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *list = qobject_cast<QListWidget *>(widget);
            if (!list || !list->isVisible())
                continue;
            for (int row = 0; row < list->count(); ++row)
                entries << list->item(row)->text();
        }
        return entries;
    }
    static int screenWidth() { return QGuiApplication::primaryScreen()->geometry().width(); }
    static int screenHeight() { return QGuiApplication::primaryScreen()->geometry().height(); }
    QPoint caretPoint() const
    {
        const long caret = send(B::SCI_GETCURRENTPOS);
        // The component gives the caret's place relative to its viewport, so the viewport, not the
        // editor or its window, has to do the conversion to screen coordinates.
        return text1()->viewport()->mapToGlobal(
            QPoint(int(send(B::SCI_POINTXFROMPOSITION, 0, caret)), int(send(B::SCI_POINTYFROMPOSITION, 0, caret))));
    }
    EditorDocument &document() const { return *m_fixture->document; }
    QsciScintilla *text1() const { return m_fixture->document->Text1(); }
    SourceEditing *editing() const { return text1()->findChild<SourceEditing *>(); }
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const
    {
        return text1()->SendScintilla(message, wParam, lParam);
    }
    long numberWidth(int number) const
    {
        // Measured in the style of the line numbers, as the page's own font may be wider or
        // narrower. The temporary byte array lives until the call returns, so the pointer into it
        // stays valid.
        return text1()->SendScintilla(B::SCI_TEXTWIDTH, B::STYLE_LINENUMBER, QByteArray::number(number).constData());
    }

    std::unique_ptr<EditorFixture> m_fixture;
};

// Supplies main() with a QApplication, which the widgets need. The generated code is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestSourceEditing)
#include "tst_sourceediting.moc"
