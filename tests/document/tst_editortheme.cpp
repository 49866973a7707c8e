// The editor's colours under a light and a dark desktop palette, read back
// from the component: every style, the line numbers, the caret and the tag
// highlight readable on what they stand on, and a palette change followed.
#include "core/writing/editorcolours.h"
#include "core/writing/markupcolouring.h"
#include "document/editordocument.h"
#include "document/editortheme.h"
#include "document/pagechecker.h"
#include "document/sourceediting.h"
#include "support/editorfixture.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QPalette>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using B = QsciScintillaBase;
namespace EC = EditorColours;

namespace {

// Setting a role without naming a colour group sets it for the active, inactive and disabled
// groups alike, so focus does not change what the tests read.
QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

// Qt derives the remaining roles from the button and window colours given here; only the two
// selection roles are then set by hand.
QPalette lightPalette()
{
    QPalette palette(QColor(0xef, 0xef, 0xef), QColor(0xff, 0xff, 0xff));
    palette.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// The component's colours are 0xBBGGRR.
EC::Rgb fromColourRef(long ref) { return {quint8(ref & 0xff), quint8((ref >> 8) & 0xff), quint8((ref >> 16) & 0xff)}; }

} // namespace

// Each test builds its own fixture, and the helpers read the colours back from the live editor
// component. One test sets the palette before the editor exists, covering the colours it starts
// with; the other two switch it afterwards, covering the change.
class TestEditorTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QApplication::setPalette(lightPalette()); }
    void cleanup()
    {
        // The editor goes before the palette is put back, so restoring it is not one more theme
        // change for a live editor to follow.
        m_fixture.reset();
        QApplication::setPalette(lightPalette());
    }

    void everyColourReads_data();
    void everyColourReads();
    void paletteChangeIsFollowed();
    void pageCheckTakesTheThemesColours();

private:
    // Needs a fixture: the pointer is null until the test has made one, and fore() and back() go
    // through here too.
    QsciScintilla *text1() const { return m_fixture->document->Text1(); }
    // For example, a returned 0xda822a becomes red 0x2a, green 0x82, blue 0xda.
    EC::Rgb fore(int style) const { return fromColourRef(text1()->SendScintilla(B::SCI_STYLEGETFORE, style)); }
    EC::Rgb back(int style) const { return fromColourRef(text1()->SendScintilla(B::SCI_STYLEGETBACK, style)); }

    std::unique_ptr<EditorFixture> m_fixture;
};

void TestEditorTheme::everyColourReads_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light palette") << false;
    QTest::newRow("dark palette") << true;
}

void TestEditorTheme::everyColourReads()
{
    QFETCH(bool, dark);
    QApplication::setPalette(dark ? darkPalette() : lightPalette());
    m_fixture = std::make_unique<EditorFixture>();
    // A failing QVERIFY2 returns from the lambda only, so the test goes on and can report several
    // unreadable colours in one run. A ratio of exactly 4.5 passes.
    auto check = [](EC::Rgb a, EC::Rgb b, const QString &what) {
        const double ratio = EC::contrastRatio(a, b);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 : 1").arg(what).arg(ratio, 0, 'f', 2)));
    };
    for (int style = 0; style < MarkupColouring::StyleCount; ++style) {
        const QString name = QString::fromLatin1(MarkupColouring::styleName(MarkupColouring::Style(style)));
        check(fore(style), back(style), name);
        // Contrast alone would also pass for a light scheme left in place under a dark palette, so
        // the background's darkness is compared with the row.
        QVERIFY2(EC::isDark(back(style)) == dark, qPrintable(name));
    }
    const EC::Rgb paper = back(MarkupColouring::Text);
    QCOMPARE(back(B::STYLE_DEFAULT), paper);
    check(fore(B::STYLE_LINENUMBER), back(B::STYLE_LINENUMBER), QStringLiteral("line numbers"));
    check(fromColourRef(text1()->SendScintilla(B::SCI_GETCARETFORE)), paper, QStringLiteral("caret"));
    check(fore(B::STYLE_BRACELIGHT), back(B::STYLE_BRACELIGHT), QStringLiteral("matched bracket"));
    // Tag names on the tag highlight's box.
    const EC::Rgb box =
        EC::blend(paper, fromColourRef(text1()->SendScintilla(B::SCI_INDICGETFORE, SourceEditing::kTagIndicator)),
                  int(text1()->SendScintilla(B::SCI_INDICGETALPHA, SourceEditing::kTagIndicator)));
    // The tag highlight is translucent, so the text is measured against its colour mixed into the
    // paper at the component's own alpha.
    check(fore(MarkupColouring::Tag), box, QStringLiteral("tag on the tag box"));
    check(fore(MarkupColouring::UnknownTag), box, QStringLiteral("unknown tag on the tag box"));
    // What the page check will put on.
    const EditorTheme::PageCheckColours problems = EditorTheme::pageCheckColours(text1());
    auto rgb = [](const QColor &c) { return EC::Rgb{quint8(c.red()), quint8(c.green()), quint8(c.blue())}; };
    check(rgb(problems.underline), paper, QStringLiteral("problem underline"));
    // The marker is measured against the line number background, not the paper.
    check(rgb(problems.markerFill), back(B::STYLE_LINENUMBER), QStringLiteral("problem marker"));
}

// A desktop switching its theme while the program runs: the editor follows,
// and says so to those who set colours of their own.
void TestEditorTheme::paletteChangeIsFollowed()
{
    m_fixture = std::make_unique<EditorFixture>();
    EditorTheme *theme = EditorTheme::of(text1());
    QVERIFY(theme);
    int applied = 0;
    // The counter is a local captured by reference, so it must not be signalled after this
    // function returns; cleanup() drops the fixture before it touches the palette.
    connect(theme, &EditorTheme::applied, this, [&applied] { ++applied; });
    QVERIFY(!EC::isDark(back(MarkupColouring::Text)));
    QApplication::setPalette(darkPalette());
    // Runs the event loop until the signal arrives. The comparisons below read once, so the
    // colours must be in place by the time it is emitted.
    QTRY_VERIFY(applied > 0);
    QCOMPARE(back(MarkupColouring::Text), EC::dark().styles[MarkupColouring::Text].back);
    QCOMPARE(fore(MarkupColouring::Comment), EC::dark().styles[MarkupColouring::Comment].fore);
    QCOMPARE(fore(B::STYLE_LINENUMBER), EC::dark().lineNumbers.fore);
    QCOMPARE(fromColourRef(text1()->SendScintilla(B::SCI_GETCARETFORE)), EC::dark().caret);
    QCOMPARE(fore(B::STYLE_BRACELIGHT), EC::dark().matchedBracket.fore);
    QCOMPARE(fromColourRef(text1()->SendScintilla(B::SCI_INDICGETFORE, SourceEditing::kTagIndicator)),
             EC::dark().tagBox);
    QApplication::setPalette(lightPalette());
    // Waits on the colour itself: the counter is already above zero and would pass at once.
    QTRY_COMPARE(fore(MarkupColouring::Comment), EC::light().styles[MarkupColouring::Comment].fore);
    QCOMPARE(back(B::STYLE_LINENUMBER), EC::light().lineNumbers.back);
}

// The page check's underline follows the theme, as the palette changes.
void TestEditorTheme::pageCheckTakesTheThemesColours()
{
    m_fixture = std::make_unique<EditorFixture>();
    // Being local, the checker is destroyed before cleanup() destroys the document it was given.
    PageChecker checker(*m_fixture->document);
    auto underline = [this] {
        return fromColourRef(text1()->SendScintilla(B::SCI_INDICGETFORE, PageChecker::kIndicator));
    };
    auto rgb = [](const QColor &c) { return EC::Rgb{quint8(c.red()), quint8(c.green()), quint8(c.blue())}; };
    const EC::Rgb light = underline();
    QCOMPARE(light, rgb(EditorTheme::pageCheckColours(text1()).underline));
    QApplication::setPalette(darkPalette());
    // Delivers the pending events once; the comparisons after it do not retry.
    QCoreApplication::processEvents();
    QCOMPARE(underline(), rgb(EditorTheme::pageCheckColours(text1()).underline));
    // The comparison above would also hold if neither colour had moved, so this one proves the
    // change.
    QVERIFY(underline() != light);
    QVERIFY(EC::contrastRatio(underline(), back(MarkupColouring::Text)) >= 4.5);
}

QTEST_MAIN(TestEditorTheme)
#include "tst_editortheme.moc"
