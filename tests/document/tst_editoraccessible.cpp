// What an assistive technology reads of the editor, through Qt's accessibility
// interfaces, on a page with a long line held in display lines and on the same
// page held without: the page's text, its offsets and lines, a box per
// character, and the changes announced with the page's offsets.
#include "document/editoraccessibility.h"
#include "document/editordocument.h"
#include "document/pageloader.h"

#include <Qsci/qsciscintilla.h>

#include <QAccessible>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

using B = QsciScintillaBase;

// The two sets differ in their second number alone. Pages started with the small one get display
// breaks, pages started with the other get none, and start() checks that after setting the text.
const DisplayBreaks::Limits kSmallLimits{40, 120};
// The cast to qsizetype comes before the shift, because shifting a plain int by 40 is undefined
// where int has 32 bits.
const DisplayBreaks::Limits kNoBreaks{40, qsizetype(1) << 40};

// The CR LF counts in the size: 42 units of mark-up plus 2, so the long line of page() starts at
// offset 44. Tests use kFirstLine.size() as that offset.
const QString kFirstLine = QStringLiteral("<HTML><HEAD><TITLE>One line</TITLE></HEAD>\r\n");
// No line break follows, so the page ends inside its last line and the offset at the very end
// still belongs to that line.
const QString kLastLine = QStringLiteral("</HTML>");

// Minified mark-up on one line, with accents, Cyrillic and a character
// outside the BMP.
QString longLine(int pieces = 120)
{
    // None of the pieces holds CR or LF, so a lone LF found in the editor can only be a display
    // break. The non-ASCII pieces make byte positions and text offsets drift apart: in UTF-8 the
    // accented letter takes 2 bytes for 1 unit, the flower 4 bytes for 2 units.
    static const char16_t *words[] = {u"<P>",    u"</P>",         u"<TD ALIGN=\"left\">",
                                      u"</TD>",  u"caf\u00e9 ",   u"\u0416\u0443 ",
                                      u"price ", u"\U0001F33B",   u"<B>",
                                      u"</B>",   u"garden path ", u"<A HREF=\"x.html\">"};
    // The fixed seed makes the result depend on the argument alone. Two calls with the same number
    // give the same line, and a shorter line is the start of a longer one: longLine(60) is the
    // first 60 pieces of longLine(120).
    QRandomGenerator random(7);
    QString line;
    for (int i = 0; i < pieces; ++i)
        line += QString::fromUtf16(words[random.bounded(int(std::size(words)))]);
    return line;
}

// Built anew on each call yet equal each time, so tests compare the document with page() to show
// that edits were taken back in full.
QString page() { return kFirstLine + longLine() + QStringLiteral("\r\n") + kLastLine; }

// One announced change in flat form. Fields that a type of event does not carry keep their
// defaults, and hasEvent() compares all of them, so a wanted event written with only its leading
// fields matches only if the rest was left unset.
struct Event
{
    QAccessible::Event type;
    int position = -1;
    QString text;
    // Bounds of the selection, filled for TextSelectionChanged alone. That event in turn leaves
    // the position at -1 and the text empty.
    int start = -1;
    int end = -1;
    // What gave way to `text`, where the whole text was updated.
    QString removed = {};
};

} // namespace

// Qt Test calls init() before and cleanup() after each test function and each data row, so every
// row starts with a fresh window, document and event list. Most tests call start() to put the page
// in, act on the document, the widget or the accessible interface, and then compare either the
// document's state or the events gathered by record().
class TestEditorAccessible : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        // The document is built on the window, and cleanup() resets the window alone, so this
        // pointer is good only between init() and cleanup().
        m_document = new EditorDocument(m_window.get());
        m_document->Text1()->setGeometry(0, 0, 800, 500);
        m_window->resize(800, 500);
        m_window->show();
        // Boxes and key presses need a window that is really on screen. If it is not exposed in
        // time the check fails here and the test function is not run.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // What the platform reports when a screen reader starts.
        EditorAccessibility::assistiveTechnologyChanged(true);
        m_events.clear();
        // Set last, after the list is cleared, so that nothing announced while the window came up
        // is recorded. The lambda holds this object, and cleanup() takes it out again.
        EditorAccessibility::setEventObserver([this](const QAccessibleEvent &event) { record(event); });
    }

    void cleanup()
    {
        // The observer goes first, so changes announced while the window is torn down are not
        // recorded.
        EditorAccessibility::setEventObserver({});
        m_window.reset();
        EditorAccessibility::assistiveTechnologyChanged(false);
    }

    void readsThePagesText_data() { pages(); }
    void readsThePagesText()
    {
        QFETCH(bool, broken);
        start(broken);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_document->Text1());
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::EditableText);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Page"));
        QAccessibleTextInterface *text = accessible->textInterface();
        QVERIFY(text);
        QVERIFY(accessible->editableTextInterface());

        const QString whole = m_document->GetDocumentText();
        QCOMPARE(text->characterCount(), whole.size());
        QCOMPARE(text->text(0, text->characterCount()), whole);
        // A display break that leaked into the text would show as one LF more than the page has.
        QCOMPARE(text->text(0, -1).count(u'\n'), whole.count(u'\n'));
        // Pieces that start, end or lie across the places of the breaks.
        const std::vector<int> places = breakPlaces();
        // Makes sure the loop below has places to try on the broken row, as an empty list would
        // pass without testing anything.
        QCOMPARE(places.empty(), !broken);
        for (const int at : places) {
            // Seven units, three before the place and four from it on. A break let through would
            // put an LF in the middle and push the last unit out.
            QCOMPARE(text->text(at - 3, at + 4), whole.mid(at - 3, 7));
            // Half a surrogate pair reads as the whole character.
            QCOMPARE(text->text(at, at + 1), whole.mid(at, whole[at].isHighSurrogate() ? 2 : 1));
            int start = -1;
            int end = -1;
            const QString character = text->textAtOffset(at, QAccessible::CharBoundary, &start, &end);
            QCOMPARE(character, whole.mid(start, end - start));
            // Holds only if the break stands between two characters: had it split a surrogate
            // pair, the character at this offset would start one unit earlier.
            QCOMPARE(start, at);
            // A break is no word boundary: the words are those of the text.
            QTextBoundaryFinder words(QTextBoundaryFinder::Word, whole);
            words.setPosition(at);
            // The start has to be found before the end, because the finder keeps its position.
            // From a boundary it stays at the offset, otherwise it moves back to the word's start,
            // and toNextBoundary() then goes on from there to the end of the same word.
            const qsizetype wordStart = words.isAtBoundary() ? at : words.toPreviousBoundary();
            const qsizetype wordEnd = words.toNextBoundary();
            QCOMPARE(text->textAtOffset(at, QAccessible::WordBoundary, &start, &end),
                     whole.mid(wordStart, wordEnd - wordStart));
            QCOMPARE(start, wordStart);
        }
        // The flower outside the BMP is one character of two units.
        const int flower = int(whole.indexOf(QString::fromUtf16(u"\U0001F33B")));
        // Guards the offsets below: indexOf() gives -1 if the random line held no flower.
        QVERIFY(flower > 0);
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(flower, QAccessible::CharBoundary, &start, &end),
                 QString::fromUtf16(u"\U0001F33B"));
        QCOMPARE(end - start, 2);
        // The offset just past the pair: the character before it must come back as both units, not
        // as the low half.
        QCOMPARE(text->textBeforeOffset(flower + 2, QAccessible::CharBoundary, &start, &end),
                 QString::fromUtf16(u"\U0001F33B"));
    }

    // A long line reads as one line, ended by its CR LF, wherever the offset
    // is in it and whatever display line it is on.
    void linesEndAtLineBreaks_data() { pages(); }
    void linesEndAtLineBreaks()
    {
        QFETCH(bool, broken);
        start(broken);
        QAccessibleTextInterface *text = textInterface();
        const QString whole = m_document->GetDocumentText();
        const int lineStart = int(kFirstLine.size());
        // The CR LF belongs to the line it ends, so this exclusive end is also where the last line
        // starts.
        const int lineEnd = int(whole.size() - kLastLine.size());
        const QString line = whole.mid(lineStart, lineEnd - lineStart);
        QVERIFY(line.endsWith(QStringLiteral("\r\n")));
        // Places of the breaks are joined by the line's first two offsets, its middle, its CR
        // (lineEnd - 2) and its LF (lineEnd - 1). All of them must give the same whole line.
        std::vector<int> offsets = breakPlaces();
        for (const int at : {lineStart, lineStart + 1, (lineStart + lineEnd) / 2, lineEnd - 2, lineEnd - 1})
            offsets.push_back(at);
        for (const auto boundary : {QAccessible::LineBoundary, QAccessible::ParagraphBoundary}) {
            for (const int at : offsets) {
                int start = -1;
                int end = -1;
                QCOMPARE(text->textAtOffset(at, boundary, &start, &end), line);
                QCOMPARE(start, lineStart);
                QCOMPARE(end, lineEnd);
                // Before and after mean the neighbouring lines of the page. A display line next to
                // the offset must not be taken for one.
                QCOMPARE(text->textBeforeOffset(at, boundary, &start, &end), kFirstLine);
                QCOMPARE(start, 0);
                QCOMPARE(text->textAfterOffset(at, boundary, &start, &end), kLastLine);
                QCOMPARE(start, lineEnd);
                QCOMPARE(end, whole.size());
            }
        }
        int start = -1;
        int end = -1;
        // The offset equal to the text's length is a valid caret place and reads as the last line.
        // One further is out of range and gives an empty string with a start of -1.
        QCOMPARE(text->textAtOffset(whole.size(), QAccessible::LineBoundary, &start, &end), kLastLine);
        QCOMPARE(text->textAtOffset(whole.size() + 1, QAccessible::LineBoundary, &start, &end), QString());
        QCOMPARE(start, -1);

        // Words and sentences come from the page's text as well.
        const int garden = int(whole.indexOf(QStringLiteral("garden")));
        // Two units into the word, so the start has to be searched backwards. The space after it
        // is a segment of its own in Qt's word boundaries, which is why the next word is a single
        // space.
        QCOMPARE(text->textAtOffset(garden + 2, QAccessible::WordBoundary, &start, &end), QStringLiteral("garden"));
        QCOMPARE(start, garden);
        QCOMPARE(text->textAfterOffset(garden + 2, QAccessible::WordBoundary, &start, &end), QStringLiteral(" "));
        QCOMPARE(text->textAtOffset(garden, QAccessible::NoBoundary, &start, &end), whole);
    }

    void caretAndSelection_data() { pages(); }
    void caretAndSelection()
    {
        QFETCH(bool, broken);
        start(broken);
        QAccessibleTextInterface *text = textInterface();
        // Right after a break the editor's own position counts the breaks before it, while the
        // cursor position told must not. The list is empty on the row without breaks.
        for (const int at : breakPlaces()) {
            m_document->SetSelectionStart(at);
            QCOMPARE(text->cursorPosition(), at);
        }
        const int middle = text->characterCount() / 2;
        // The other direction: a caret set through the interface must reach the document at the
        // same offset, with nothing selected.
        text->setCursorPosition(middle);
        QCOMPARE(m_document->selectionStart(), middle);
        QCOMPARE(text->selectionCount(), 0);

        m_document->SetSelectionStart(50);
        m_document->SetSelectionLength(200);
        QCOMPARE(text->selectionCount(), 1);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, 50);
        QCOMPARE(end, 250);
        // The ends are given in reverse order. The document still holds the selection from its
        // lower end: start 120, length 300 - 120 = 180.
        text->setSelection(0, 300, 120);
        QCOMPARE(m_document->selectionStart(), 120);
        QCOMPARE(m_document->selectionLength(), 180);
        QCOMPARE(text->text(120, 300), m_document->GetSelectedText());
        text->removeSelection(0);
        QCOMPARE(text->selectionCount(), 0);
    }

    // Each character has its own box, where the editor shows it, and the box
    // at the caret follows the caret.
    void characterBoxes_data() { pages(); }
    void characterBoxes()
    {
        QFETCH(bool, broken);
        start(broken);
        QAccessibleTextInterface *text = textInterface();
        // Offset 54, ten units into the long line, so that this character and the next lie on the
        // same display row, as the checks on their tops need.
        const int at = int(kFirstLine.size()) + 10;
        const QRect here = text->characterRect(at);
        const QRect next = text->characterRect(at + 1);
        QVERIFY(here.isValid() && next.isValid());
        QCOMPARE(next.top(), here.top());
        QVERIFY(next.left() > here.left());
        QCOMPARE(here.height(), next.height());
        // The way back from a point to an offset. The centre is used because the edge of a box may
        // touch its neighbour.
        QCOMPARE(text->offsetAtPoint(here.center()), at);
        QCOMPARE(text->offsetAtPoint(next.center()), at + 1);
        // The box is on screen, where the editor's viewport is.
        const QRect viewport(m_document->Text1()->viewport()->mapToGlobal(QPoint(0, 0)),
                             m_document->Text1()->viewport()->size());
        QVERIFY(viewport.contains(here.center()));

        m_document->SetSelectionStart(at);
        const QRect atCaret = text->characterRect(text->cursorPosition());
        QTest::keyClick(m_document->Text1(), Qt::Key_Right);
        QCOMPARE(text->cursorPosition(), at + 1);
        // The box measured before the key must still hold after it, so the caret's move may not
        // scroll the view.
        QCOMPARE(text->characterRect(text->cursorPosition()), next);
        QVERIFY(text->characterRect(text->cursorPosition()) != atCaret);

        // A break's place starts a display line: its box is on the next row.
        const std::vector<int> places = breakPlaces();
        if (broken) {
            const QRect before = text->characterRect(places.front() - 1);
            const QRect after = text->characterRect(places.front());
            QVERIFY(after.top() > before.top());
            QCOMPARE(text->offsetAtPoint(after.center()), places.front());
        }
        // Past the end of the text there is no character, and the answer is an empty rectangle.
        QCOMPARE(text->characterRect(text->characterCount() + 1), QRect());
    }

    // Changes are told with the page's offsets and text, display breaks left out.
    void changesAreAnnounced_data() { pages(); }
    void changesAreAnnounced()
    {
        QFETCH(bool, broken);
        start(broken);
        QAccessibleTextInterface *text = textInterface();
        QsciScintilla *text1 = m_document->Text1();
        text1->setFocus();
        const std::vector<int> places = breakPlaces();
        // On the broken row the place lies beyond the last break, where an offset that counted the
        // breaks would be off by all of them. On the other row it is 44 + 30 = 74.
        const int at = broken ? places.back() + 1 : int(kFirstLine.size()) + 30;
        m_document->SetSelectionStart(at);
        // Whatever moving the caret announces is let through and dropped, so that the list below
        // holds only what the key brings.
        QCoreApplication::processEvents();
        m_events.clear();

        QTest::keyClick(text1, Qt::Key_X);
        QCoreApplication::processEvents();
        QVERIFY(hasEvent({QAccessible::TextInserted, at, QStringLiteral("x")}));
        QVERIFY(hasEvent({QAccessible::TextCaretMoved, at + 1, {}}));
        QCOMPARE(text->cursorPosition(), at + 1);

        m_events.clear();
        QTest::keyClick(text1, Qt::Key_Backspace);
        QCoreApplication::processEvents();
        QVERIFY(hasEvent({QAccessible::TextRemoved, at, QStringLiteral("x")}));
        QCOMPARE(m_document->GetDocumentText(), page());

        // A paste that comes with breaks of its own, and its Undo.
        const QString pasted = longLine(60);
        m_events.clear();
        m_document->SetSelectionStart(at);
        m_document->ReplaceSelection(pasted);
        QCoreApplication::processEvents();
        // On the row without breaks both counts are zero, so the comparison is false there, as
        // `broken` is.
        QCOMPARE(m_document->displayBreakCount() > qsizetype(places.size()), broken);
        QVERIFY(hasEvent({QAccessible::TextInserted, at, pasted}));
        m_events.clear();
        // One Undo has to take back the paste together with the breaks that came with it, and it
        // must be told as a single removal of the whole piece.
        text1->undo();
        QCoreApplication::processEvents();
        QVERIFY(hasEvent({QAccessible::TextRemoved, at, pasted}));
        for (const Event &event : m_events)
            QVERIFY2(!event.text.contains(u'\n'), qPrintable(event.text));

        m_events.clear();
        m_document->SetSelectionStart(at);
        m_document->SetSelectionLength(5);
        text1->repaint();
        QCoreApplication::processEvents();
        QVERIFY(hasEvent({QAccessible::TextSelectionChanged, -1, {}, at, at + 5}));
    }

    // The changes told, applied one by one to a copy of the text, give the
    // page's text after every step of a random walk over the keys, the
    // component's own copies of the text (breaks and all), the document's
    // operations and Undo/Redo.
    void eventsFollowEveryEdit_data() { pages(); }
    void eventsFollowEveryEdit()
    {
        QFETCH(bool, broken);
        start(broken);
        QsciScintilla *text1 = m_document->Text1();
        text1->setFocus();
        QAccessibleEditableTextInterface *editable =
            QAccessible::queryAccessibleInterface(text1)->editableTextInterface();
        struct Key
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        };
        // By Scintilla's default bindings the last keys change case, duplicate, transpose and cut
        // lines. These move text inside the component, where stored breaks are copied along with
        // it, and so differ from the document's own operations.
        const Key keys[] = {{Qt::Key_Return, {}},
                            {Qt::Key_Backspace, {}},
                            {Qt::Key_Delete, {}},
                            {Qt::Key_Tab, {}},
                            {Qt::Key_Right, Qt::ShiftModifier},
                            {Qt::Key_Backspace, Qt::ControlModifier},
                            {Qt::Key_Delete, Qt::ControlModifier},
                            {Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier},
                            {Qt::Key_D, Qt::ControlModifier},
                            {Qt::Key_T, Qt::ControlModifier},
                            {Qt::Key_L, Qt::ControlModifier},
                            {Qt::Key_Z, Qt::ControlModifier},
                            {Qt::Key_Y, Qt::ControlModifier}};
        // A fixed seed makes the walk the same on each run, so the step number printed on a
        // failure is enough to find it again.
        QRandomGenerator random(20270102u);
        // Starts equal to the page and from then on is changed by announced events alone. A change
        // left out, told twice or told at a wrong offset makes it differ from the document.
        QString shadow = m_document->GetDocumentText();
        QCoreApplication::processEvents();
        m_events.clear();
        for (int step = 0; step < 300; ++step) {
            const int length = int(m_document->textLength());
            const int at = random.bounded(length + 1);
            // Up to 40 units, cut off at the end of the text. With a length of 100 and a place of
            // 90 the bound is 10 + 1, so the span is 0 to 10.
            const int span = random.bounded(std::min(length - at, 40) + 1);
            // Ten equal chances: two select, two type, three press a key from the list, and one
            // each pastes, replaces through the interface and undoes.
            const int kind = random.bounded(10);
            if (kind < 2) {
                m_document->SetSelectionStart(at);
                m_document->SetSelectionLength(span);
            } else if (kind < 4) {
                QTest::keyClicks(text1, QStringLiteral("a <b>"));
            } else if (kind < 7) {
                const Key &key = keys[random.bounded(int(std::size(keys)))];
                QTest::keyClick(text1, key.key, key.modifiers);
            } else if (kind < 8) {
                m_document->ReplaceSelection(longLine(random.bounded(1, 30)));
            } else if (kind < 9) {
                editable->replaceText(at, at + span, QStringLiteral("<i>\u0416"));
            } else {
                text1->undo();
            }
            QCoreApplication::processEvents();
            // The order matters, as the offset of each event counts in the text left by the ones
            // before it. Other types are passed over, so a whole-text update in place of an
            // insertion or removal would leave the copy behind.
            for (const Event &event : m_events) {
                if (event.type == QAccessible::TextInserted) {
                    // Checked first because QString::insert() past the end fills the gap with
                    // spaces instead of failing.
                    QVERIFY(event.position >= 0 && event.position <= shadow.size());
                    shadow.insert(event.position, event.text);
                } else if (event.type == QAccessible::TextRemoved) {
                    // The removed text is compared with what the copy holds at that offset, so a
                    // right length with wrong contents is caught too.
                    QCOMPARE(shadow.mid(event.position, event.text.size()), event.text);
                    shadow.remove(event.position, event.text.size());
                }
            }
            m_events.clear();
            // Listening changes nothing of the document's own record.
            QVERIFY2(m_document->lineBreakProblem().isEmpty(), qPrintable(QString::number(step)));
            QCOMPARE(shadow, m_document->GetDocumentText());
        }
        QCOMPARE(m_document->displayBreakCount() > 0, broken);
    }

    // Typing into a display line at its limit makes a break; only the key is told.
    void typingAtTheLimit()
    {
        m_document->setDisplayLimits(kSmallLimits);
        m_document->startDocumentText(page());
        QsciScintilla *text1 = m_document->Text1();
        text1->setFocus();
        // The count before typing; the loop below goes on until it changes.
        const qsizetype breaks = m_document->displayBreakCount();
        // The end of the first display line of the long line.
        const long line =
            text1->SendScintilla(B::SCI_LINEFROMPOSITION, long(m_document->bytePosition(breakPlaces().front())) - 1);
        // Scintilla's line end lies before the characters that end the line, so typing here makes
        // this display line longer.
        const long lineEnd = text1->SendScintilla(B::SCI_GETLINEENDPOSITION, line);
        const int at = int(m_document->indexOfBytePosition(lineEnd));
        m_document->SetSelectionStart(at);
        QCoreApplication::processEvents();
        // Each key goes in right after the one before, hence the expected offset at + i. The bound
        // of 200 ends the loop if no break comes, and the check after it then fails.
        for (int i = 0; m_document->displayBreakCount() == breaks && i < 200; ++i) {
            m_events.clear();
            QTest::keyClick(text1, Qt::Key_X);
            QCoreApplication::processEvents();
            QVERIFY(hasEvent({QAccessible::TextInserted, at + i, QStringLiteral("x")}));
            for (const Event &event : m_events)
                QVERIFY(!event.text.contains(u'\n'));
        }
        QVERIFY(m_document->displayBreakCount() > breaks);
        QCOMPARE(textInterface()->text(0, -1), m_document->GetDocumentText());
    }

    void editsThroughTheInterface_data() { pages(); }
    void editsThroughTheInterface()
    {
        QFETCH(bool, broken);
        start(broken);
        QAccessibleEditableTextInterface *editable =
            QAccessible::queryAccessibleInterface(m_document->Text1())->editableTextInterface();
        // The same edits are made on a plain string. After each one the document must match it,
        // whatever breaks were moved on the way.
        QString expected = page();
        // The first break's place on the broken row, so that the edits meet it; otherwise any
        // offset within the long line will do.
        const int at = broken ? breakPlaces().front() : 60;
        editable->insertText(at, QStringLiteral("new "));
        expected.insert(at, QStringLiteral("new "));
        QCOMPARE(m_document->GetDocumentText(), expected);
        editable->replaceText(at, at + 3, QStringLiteral("old"));
        expected.replace(at, 3, QStringLiteral("old"));
        QCOMPARE(m_document->GetDocumentText(), expected);
        // Takes away "old " with the space left from "new ", four units in all, which brings back
        // the page as it was.
        editable->deleteText(at, at + 4);
        expected.remove(at, 4);
        QCOMPARE(m_document->GetDocumentText(), expected);
        QCOMPARE(m_document->GetDocumentText(), page());
        QVERIFY(m_document->lineBreakProblem().isEmpty());
        // A read-only editor must refuse edits that come through the interface as well, and the
        // text stays as it is.
        m_document->Text1()->setReadOnly(true);
        editable->insertText(0, QStringLiteral("no"));
        QCOMPARE(m_document->GetDocumentText(), page());
    }

    // A page the loader reads on a worker is swapped in whole, with no change
    // notifications of its own: the reader is told the old text gave way to
    // the new one, and where the caret is, and follows the edits from there.
    void openedPageIsAnnounced_data()
    {
        // The least length of the middle line in units. Zero builds no line at all, which leaves
        // an empty one between the first and the last.
        QTest::addColumn<int>("longLine");
        QTest::newRow("large one-line page") << 600 * 1024;
        QTest::newRow("small page") << 0;
    }
    void openedPageIsAnnounced()
    {
        QFETCH(int, longLine);
        QString line;
        // The number of pieces doubles until the line is long enough, and the line is built anew
        // each time. The leading :: is needed because the fetched number hides the function of the
        // same name.
        for (int pieces = 120; line.size() < longLine; pieces *= 2)
            line = ::longLine(pieces);
        const QString opened = kFirstLine + line + QStringLiteral("\r\n") + kLastLine;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("opened.html"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(opened.toUtf8()) > 0);
        // Closed before loading, so that the loader finds all of the text on disk.
        file.close();

        m_document->startDocumentText(QStringLiteral("old page"));
        QsciScintilla *text1 = m_document->Text1();
        text1->setFocus();
        QAccessibleTextInterface *text = textInterface();
        QCoreApplication::processEvents();
        m_events.clear();
        PageLoader loader(*m_document);
        QCOMPARE(loader.load(path, {}), PageLoader::Outcome::Loaded);
        QCOMPARE(m_document->GetDocumentText(), opened);
        // No limits are set in this test, so the document's own decide: the large page gets breaks
        // and the small one none.
        QCOMPARE(m_document->displayBreakCount() > 0, longLine > 0);
        QCoreApplication::processEvents();
        // The eight spaces match the eight units of "old page": the text that gave way is told by
        // its length, not by its letters.
        QVERIFY(hasEvent({QAccessible::TextUpdated, 0, opened, -1, -1, QStringLiteral("        ")}));
        QVERIFY(hasEvent({QAccessible::TextCaretMoved, 0, {}}));
        QCOMPARE(text->text(0, -1), opened);

        // The next edits are told in the new text's offsets, and a second
        // page drops all of the first as the reader was told it.
        const int at = int(opened.size()) - 3;
        m_document->SetSelectionStart(at);
        m_events.clear();
        QTest::keyClick(text1, Qt::Key_X);
        QCoreApplication::processEvents();
        QVERIFY(hasEvent({QAccessible::TextInserted, at, QStringLiteral("x")}));
        m_events.clear();
        QCOMPARE(loader.load(path, {}), PageLoader::Outcome::Loaded);
        QCoreApplication::processEvents();
        // One more than the page's length, because the typed x was part of the text that the
        // second load replaces.
        QVERIFY(hasEvent({QAccessible::TextUpdated, 0, opened, -1, -1, QString(opened.size() + 1, u' ')}));
        QVERIFY(hasEvent({QAccessible::TextCaretMoved, 0, {}}));
    }

    // While a screen reader listens, the component's own bridge is told of no
    // change (it would count from the start of the text and tell offsets that
    // count the breaks); once it stops, small pages get every notification again.
    void componentBridgeIsQuiet()
    {
        QsciScintilla *text1 = m_document->Text1();
        m_document->startDocumentText(page());
        text1->setFocus();
        // Changes to come, and the undo marks of a typing run.
        const long beforeOnly = B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE | B::SC_MOD_CONTAINER;
        QTest::keyClick(text1, Qt::Key_X);
        // Read after a key press, so the mask is the one in force while edits are being made.
        QCOMPARE(text1->SendScintilla(B::SCI_GETMODEVENTMASK), beforeOnly);
        QVERIFY(!m_document->isLargeText());
        EditorAccessibility::assistiveTechnologyChanged(false);
        // Typed after listening has stopped and before the mask is read again; the full mask is
        // expected from then on.
        QTest::keyClick(text1, Qt::Key_X);
        QCOMPARE(text1->SendScintilla(B::SCI_GETMODEVENTMASK), long(B::SC_MODEVENTMASKALL));
        QCOMPARE(m_document->GetDocumentText(), QStringLiteral("xx") + page());
    }

private:
    // Shared by the _data functions, so their tests run once on each row. The column's name and
    // type must agree with QFETCH(bool, broken).
    void pages()
    {
        QTest::addColumn<bool>("broken");
        QTest::newRow("long line in display lines") << true;
        QTest::newRow("long line held whole") << false;
    }

    void start(bool broken)
    {
        // The limits are set before the text goes in, and the check on the count right after it
        // shows that the row really has the breaks it is named for.
        m_document->setDisplayLimits(broken ? kSmallLimits : kNoBreaks);
        m_document->startDocumentText(page());
        QCOMPARE(m_document->displayBreakCount() > 0, broken);
    }

    QAccessibleTextInterface *textInterface() const
    {
        // Qt keeps the interface and hands out the same one again, so callers must not delete it.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_document->Text1());
        return accessible ? accessible->textInterface() : nullptr;
    }

    // The page's offsets where display breaks stand: where a display line
    // starts right after a lone LF.
    std::vector<int> breakPlaces() const
    {
        QsciScintilla *text1 = m_document->Text1();
        std::vector<int> places;
        const long lines = text1->SendScintilla(B::SCI_GETLINECOUNT);
        for (long line = 1; line < lines; ++line) {
            const long start = text1->SendScintilla(B::SCI_POSITIONFROMLINE, line);
            if (text1->SendScintilla(B::SCI_GETCHARAT, start - 1) == '\n' &&
                text1->SendScintilla(B::SCI_GETCHARAT, start - 2) != '\r')
                places.push_back(int(m_document->indexOfBytePosition(start)));
        }
        return places;
    }

    // The observer's end: copies what the tests compare out of the event, which is only passed by
    // reference. Qt ties each of these types to its own event class, and the casts rely on that.
    void record(const QAccessibleEvent &event)
    {
        Event seen{event.type(), -1, {}, -1, -1};
        switch (event.type()) {
        case QAccessible::TextInserted: {
            const auto &inserted = static_cast<const QAccessibleTextInsertEvent &>(event);
            seen.position = inserted.changePosition();
            seen.text = inserted.textInserted();
            break;
        }
        case QAccessible::TextRemoved: {
            const auto &removed = static_cast<const QAccessibleTextRemoveEvent &>(event);
            seen.position = removed.changePosition();
            seen.text = removed.textRemoved();
            break;
        }
        case QAccessible::TextUpdated: {
            const auto &updated = static_cast<const QAccessibleTextUpdateEvent &>(event);
            seen.position = updated.changePosition();
            seen.text = updated.textInserted();
            seen.removed = updated.textRemoved();
            break;
        }
        case QAccessible::TextCaretMoved:
            seen.position = static_cast<const QAccessibleTextCursorEvent &>(event).cursorPosition();
            break;
        case QAccessible::TextSelectionChanged: {
            const auto &selected = static_cast<const QAccessibleTextSelectionEvent &>(event);
            seen.start = selected.selectionStart();
            seen.end = selected.selectionEnd();
            break;
        }
        // Other events are kept with their type alone, so they still show up in the list that
        // hasEvent() prints.
        default: break;
        }
        m_events.push_back(seen);
    }

    // Looks for one event equal in all fields. Neither the order nor further events matter, so a
    // test that cares about those has to go through m_events itself.
    bool hasEvent(const Event &wanted) const
    {
        for (const Event &event : m_events) {
            if (event.type == wanted.type && event.position == wanted.position && event.text == wanted.text &&
                event.start == wanted.start && event.end == wanted.end && event.removed == wanted.removed)
                return true;
        }
        // Reached only when nothing matched. The events seen are printed, with long texts cut to
        // 20 units, because the failed check itself says no more than that the result was false.
        QString seen;
        for (const Event &event : m_events)
            seen += QStringLiteral("[%1 %2 '%3' %4-%5] ")
                        .arg(int(event.type))
                        .arg(event.position)
                        .arg(event.text.left(20))
                        .arg(event.start)
                        .arg(event.end);
        qWarning("events seen: %s", qPrintable(seen));
        return false;
    }

    std::unique_ptr<QWidget> m_window;
    EditorDocument *m_document = nullptr;
    // Grows with each announced event until a test clears it, so it is cleared before the step
    // under test.
    std::vector<Event> m_events;
};

// Supplies main() with an application object, which the widgets need. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestEditorAccessible)
#include "tst_editoraccessible.moc"
