// The page's colouring on the real editor: pages that once stopped the
// program while opening or typing, the styles of known tokens as the
// component holds them, and random mark-up edited at random, coloured as a
// reading from the top colours it.
#include "core/writing/markupcolouring.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "document/markuplexer.h"
#include "support/editorfixture.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

using B = QsciScintillaBase;
namespace MC = MarkupColouring;

// Puts pages into a real, visible editor, has them coloured and reads the style back byte by byte.
// A page comes in through the loader or straight into the document; colourAll must then run before
// a style is read, and again after each edit. Expected styles come from tables of known tokens or,
// for random text, from the core's own line-by-line colouring. The declaration here lets a style
// travel through QVariant, which the test tables need for their style columns.
Q_DECLARE_METATYPE(MarkupColouring::Style)

class TestMarkupLexer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Done once, before an editor exists, so that QStandardPaths gives test locations in place of
    // the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void declarationAfterAmpersand_data();
    void declarationAfterAmpersand();
    void knownTokens_data();
    void knownTokens();
    void randomEditsColourAsAReadingFromTheTop();
    void styleSheetsColouringTurnedOff();

private:
    QsciScintilla *text1() const { return m_fixture->document->Text1(); }
    void open(const QByteArray &bytes);
    // From position 0 to -1, which means the end of the text. Scintilla otherwise styles text only
    // as it is needed for display, so lines out of view could still hold old styles.
    void colourAll() const { text1()->SendScintilla(B::SCI_COLOURISE, 0UL, -1L); }
    // Positions count bytes of the editor's text, not characters. The pages here are plain ASCII,
    // so both counts agree; offsets found in the page itself fit only while no display break
    // stands before them.
    long styleAt(qsizetype bytePosition) const
    {
        return text1()->SendScintilla(B::SCI_GETSTYLEAT, static_cast<unsigned long>(bytePosition));
    }
    // The editor's bytes and their styles, display breaks included.
    QByteArray editorBytes() const;
    QByteArray editorStyles() const;

    std::unique_ptr<EditorFixture> m_fixture;
    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedPrompts m_prompts;
};

void TestMarkupLexer::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    m_dir = std::make_unique<QTemporaryDir>();
    // The prompts object is a plain member and lives through all tests, so earlier answers and
    // messages are cleared here. The window and the directory are made anew instead.
    m_prompts.clear();
    m_fixture->window->resize(800, 600);
    text1()->setGeometry(0, 0, 800, 600);
    m_fixture->window->show();
    // The typing test sends key clicks to the editor, so the window has to be on screen before a
    // test starts.
    QVERIFY(QTest::qWaitForWindowExposed(m_fixture->window.get()));
}

void TestMarkupLexer::cleanup()
{
    m_fixture.reset();
    m_dir.reset();
}

// As File > Open does it, through the loader.
void TestMarkupLexer::open(const QByteArray &bytes)
{
    const QString path = m_dir->filePath(QStringLiteral("page.html"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(bytes), bytes.size());
    // Closing writes out what is still buffered, so the loader reads the whole page.
    out.close();
    FileCommands files(*m_fixture->document, m_prompts);
    // The scripted answer to the command's question for a file. It has to be set before the
    // command runs.
    m_prompts.files = {path};
    files.OpenDocument();
    // A message shown while opening would mean that the page did not load quietly.
    QVERIFY(m_prompts.shown.isEmpty());
}

QByteArray TestMarkupLexer::editorBytes() const
{
    const long length = text1()->SendScintilla(B::SCI_GETLENGTH);
    // SCI_GETTEXT also writes a closing zero byte, so the buffer is one byte longer than the text
    // and that byte is chopped off afterwards.
    QByteArray bytes(length + 1, '\0');
    text1()->SendScintilla(B::SCI_GETTEXT, static_cast<unsigned long>(length + 1), bytes.data());
    bytes.chop(1);
    return bytes;
}

QByteArray TestMarkupLexer::editorStyles() const
{
    const long length = text1()->SendScintilla(B::SCI_GETLENGTH);
    QByteArray styles;
    styles.reserve(length);
    // One style for each byte, in the same order as editorBytes, so an index means the same place
    // in both arrays.
    for (long at = 0; at < length; ++at)
        styles += char(styleAt(at));
    return styles;
}

// The editor component's own HTML colouring stopped the program on '&' right
// before "<!": such pages open and take typing, coloured as they read.
void TestMarkupLexer::declarationAfterAmpersand_data()
{
    QTest::addColumn<QByteArray>("declaration");
    QTest::addColumn<MC::Style>("style");
    QTest::newRow("doctype") << QByteArray("<!DOCTYPE html>") << MC::Declaration;
    QTest::newRow("comment") << QByteArray("<!-- note -->") << MC::Comment;
    QTest::newRow("CDATA") << QByteArray("<![CDATA[ x ]]>") << MC::CData;
}

void TestMarkupLexer::declarationAfterAmpersand()
{
    QFETCH(QByteArray, declaration);
    QFETCH(MC::Style, style);
    // The declaration stands once outside BODY and once inside it, each time right behind '&'. The
    // "x" after the second one is there to show that the style ends where the declaration does.
    const QByteArray page = "<HTML>\r\n&" + declaration + "\r\n<BODY>&" + declaration + "x</BODY>\r\n";
    open(page);
    // Open takes the page file's last line break off.
    QCOMPARE(m_fixture->document->GetDocumentText().toUtf8(), page.chopped(2));
    colourAll();
    const qsizetype first = page.indexOf(declaration);
    // The first declaration starts at 9, after 6 bytes of tag, 2 of line break and the '&'. The
    // '&' at 8 begins no entity and so keeps the text style.
    QCOMPARE(styleAt(first - 1), long(MC::Text));
    for (qsizetype i = first; i < first + declaration.size(); ++i)
        QCOMPARE(styleAt(i), long(style));
    QCOMPARE(styleAt(page.indexOf("<BODY>")), long(MC::Tag));

    // Typed: '&' right before each of them, and further ones after that.
    const qsizetype second = page.indexOf(declaration, first + 1);
    // The later place comes first: typing there leaves the offset of the earlier one valid. In the
    // other order the second offset would be three characters short.
    for (const qsizetype before : {second, first}) {
        m_fixture->document->SetSelectionStart(before);
        QTest::keyClicks(text1(), QStringLiteral("&"));
        QTest::keyClicks(text1(), QStringLiteral("&&"));
        colourAll();
        QCoreApplication::processEvents();
    }
    const QByteArray typed = m_fixture->document->GetDocumentText().toUtf8();
    // One '&' from the page and three typed make four before each copy.
    QCOMPARE(typed.count("&&&&" + declaration), 2);
    const qsizetype at = typed.lastIndexOf(declaration);
    QCOMPARE(styleAt(at), long(style));
    QCOMPARE(styleAt(at + declaration.size()), long(MC::Text));
}

// Styles as the component holds them, read back where the piece stands.
void TestMarkupLexer::knownTokens_data()
{
    // knownTokens looks for the first place where the piece occurs, with case respected, so a new
    // row must not match something earlier in the page. "NAME", for example, is first met in the
    // META tag.
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<MC::Style>("style");
    QTest::newRow("element name") << QByteArray("<TITLE>") << MC::Tag;
    QTest::newRow("unknown element") << QByteArray("blink2") << MC::UnknownTag;
    QTest::newRow("attribute name") << QByteArray("NAME") << MC::AttributeName;
    QTest::newRow("quoted value") << QByteArray("\"Generator\"") << MC::QuotedValue;
    QTest::newRow("unquoted value") << QByteArray("50%") << MC::UnquotedValue;
    QTest::newRow("entity") << QByteArray("&copy;") << MC::Entity;
    QTest::newRow("comment") << QByteArray("<!-- a comment") << MC::Comment;
    QTest::newRow("comment's next line") << QByteArray("<P>in it -->") << MC::Comment;
    QTest::newRow("doctype") << QByteArray("<!DOCTYPE HTML PUBLIC") << MC::Declaration;
    QTest::newRow("instruction") << QByteArray("<?xml") << MC::Instruction;
    QTest::newRow("script keyword") << QByteArray("function") << MC::ScriptKeyword;
    // An end tag inside a script string must neither close the string nor be coloured as a tag.
    QTest::newRow("script string") << QByteArray("'</B>'") << MC::ScriptString;
    QTest::newRow("css selector") << QByteArray("H1") << MC::CssSelector;
    QTest::newRow("css property") << QByteArray("font-size") << MC::CssProperty;
    QTest::newRow("css value") << QByteArray("12pt") << MC::CssValue;
    QTest::newRow("css comment") << QByteArray("/* big */") << MC::CssComment;
    QTest::newRow("style attribute's property") << QByteArray("margin-left") << MC::CssProperty;
    QTest::newRow("style attribute's value") << QByteArray("2em") << MC::CssValue;
    QTest::newRow("text") << QByteArray("Hello") << MC::Text;
    QTest::newRow("tag after a long line's display break") << QByteArray("<I>") << MC::Tag;
    QTest::newRow("comment over a display break") << QByteArray("still comment") << MC::Comment;
}

void TestMarkupLexer::knownTokens()
{
    QFETCH(QByteArray, piece);
    QFETCH(MC::Style, style);
    // A long line is held broken into display lines: a comment runs over
    // such a break.
    QByteArray longLine;
    // Each turn adds 12 bytes, so the loop stops after 3334 turns at 40008 bytes. The page uses
    // this text three times on one line, the middle one inside a comment.
    while (longLine.size() < 40000)
        longLine += "<B>word</B> ";
    const QByteArray page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\r\n<?xml version=\"1.0\"?>\r\n"
                            "<HTML><HEAD>\r\n<TITLE>T</TITLE>\r\n<META NAME=\"Generator\" CONTENT=\"Quillmere\">\r\n"
                            "<STYLE>\r\nH1 { font-size: 12pt } /* big */\r\n</STYLE>\r\n"
                            "<SCRIPT>\r\nfunction f() { return '</B>'; }\r\n</SCRIPT>\r\n</HEAD>\r\n"
                            "<BODY>\r\n<TABLE WIDTH=50%><TR><TD>&copy; <blink2>Hello</blink2></TD></TR></TABLE>\r\n"
                            "<P STYLE=\"margin-left: 2em\">x</P>\r\n<!-- a comment\r\n<P>in it -->\r\n" +
                            longLine + "<!-- " + longLine + "still comment -->" + longLine + "<I>end</I>\r\n" +
                            "</BODY></HTML>\r\n";
    m_fixture->document->SetDocumentText(QString::fromUtf8(page));
    colourAll();
    const QByteArray bytes = editorBytes();
    // Checks the premise of the last rows: without more line feeds than the page has, nothing here
    // would cross a display break.
    QVERIFY(bytes.count('\n') > page.count('\n')); // held with display breaks
    // Searched in the editor's bytes and not in the page, because display breaks push everything
    // behind them further on.
    const qsizetype at = bytes.indexOf(piece);
    QVERIFY(at >= 0);
    for (qsizetype i = at; i < at + piece.size(); ++i) {
        if (piece[i - at] == '\n')
            continue;
        QCOMPARE(styleAt(i), long(style));
    }
}

// Edits anywhere move the colouring back to their line; coloured again, the
// whole text is as the core colours it read from the top, line by line, and
// nothing stops on the way.
void TestMarkupLexer::randomEditsColourAsAReadingFromTheTop()
{
    // Mostly openings and closings on their own, so that joined at random they leave comments,
    // strings, scripts and style sheets unfinished or nested oddly. All pieces are ASCII, which
    // keeps characters and bytes equal.
    static const char *const kPieces[] = {
        "<",         ">",   "</",       "/>",        "<!",      "<!--",     "-->",
        "<![CDATA[", "]]>", "<?",       "&",         "&amp;",   "&#",       ";",
        "<b",        "<p ", "<script>", "</script>", "<style>", "</style>", "style=",
        "=",         "\"",  "'",        " ",         "\r\n",    "a",        "{",
        "}",         ":",   "/*",       "*/",        "//",      "@media",   "<!DOCTYPE html>",
        "&<!--",     "&<!", "x",
    };
    // A fixed seed gives the same pages and edits on every run, so a failure can be repeated.
    // Changing the pieces or the order of the random calls changes the whole sequence.
    QRandomGenerator random(2024);
    auto soup = [&random](int pieces) {
        QByteArray text;
        for (int i = 0; i < pieces; ++i)
            text += kPieces[random.bounded(int(std::size(kPieces)))];
        return QString::fromUtf8(text);
    };
    EditorDocument &document = *m_fixture->document;
    for (int round = 0; round < 40; ++round) {
        document.SetDocumentText(soup(200));
        colourAll();
        for (int edit = 0; edit < 10; ++edit) {
            const qsizetype length = document.GetDocumentText().size();
            // The upper bound of bounded is left out of its range, so the added 1 lets an edit
            // fall at the very end of the text.
            document.SetSelectionStart(random.bounded(int(length + 1)));
            // Between 0 and 3 characters are replaced; with 0 the edit is a pure insertion.
            document.SetSelectionLength(random.bounded(4));
            document.ReplaceSelection(soup(1 + random.bounded(3)));
            // Coloured after each edit and not just once per round, so that every edit starts from
            // styles and line states left by the one before. Leftovers of a wrong restart can then
            // show in the comparison.
            colourAll();
        }
        const QByteArray bytes = editorBytes();
        QByteArray expected(bytes.size(), '\0');
        // The core reads the same bytes, display breaks included, in one pass from the
        // start-of-page state and writes one style per byte into the buffer, which must therefore
        // be as long as the text.
        MC::styleLines(bytes, MC::kStartOfPage, expected.data());
        QCOMPARE(editorStyles(), expected);
    }
}

// The macro and the moc output need only the class declaration above, so a method body may still
// follow them.
QTEST_MAIN(TestMarkupLexer)
#include "tst_markuplexer.moc"

// Turned off on a page already coloured, the style sheets take the colours of
// the text and values they stand in as the view is coloured again; on again,
// they are CSS once more.
void TestMarkupLexer::styleSheetsColouringTurnedOff()
{
    const QByteArray page = "<STYLE>\r\nH1 { font-size: 12pt }\r\n</STYLE>\r\n<P STYLE=\"margin-left: 2em\">x</P>\r\n";
    m_fixture->document->SetDocumentText(QString::fromUtf8(page));
    colourAll();
    auto *lexer = qobject_cast<MarkupLexer *>(text1()->lexer());
    // The cast gives null if the editor holds another kind of lexer, and the calls below would
    // then have no object.
    QVERIFY(lexer);
    QCOMPARE(styleAt(page.indexOf("font-size")), long(MC::CssProperty));
    // Off first, since the page has just been coloured as CSS, then on again to show that the
    // switch works both ways on the same text.
    for (const bool on : {false, true}) {
        lexer->setCssColouring(on);
        colourAll();
        QCOMPARE(styleAt(page.indexOf("H1")), long(on ? MC::CssSelector : MC::Text));
        QCOMPARE(styleAt(page.indexOf("12pt")), long(on ? MC::CssValue : MC::Text));
        // Inside the attribute the fallback is the quoted value's style, while the contents of the
        // STYLE element fall back to plain text.
        QCOMPARE(styleAt(page.indexOf("margin-left")), long(on ? MC::CssProperty : MC::QuotedValue));
        QCOMPARE(styleAt(page.indexOf("x</P>")), long(MC::Text));
        // This first matches in the closing tag of the paragraph. Text and tags around the style
        // sheets must look the same with the switch on or off.
        QCOMPARE(styleAt(page.indexOf("P>\r\n")), long(MC::Tag));
    }
}
