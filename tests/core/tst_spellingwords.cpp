// Which words of a page the spelling check reads, where they stand, the
// page's language and the dictionaries tried for it.
#include "core/writing/spellingwords.h"

#include <QStandardPaths>
#include <QTest>

// Runs small pieces of HTML and locale names through SpellingWords and compares the results with
// expected values. Three of the tests are driven by tables: Qt Test calls the method ending in
// _data first, then runs the method of the same name once per row. QFETCH finds a column by its
// name, so column and variable names must stay the same. The one test without a table first has
// MarkupColouring work out the state at each line's end, then starts the word reader in the middle
// of the page from such a state.
class TestSpellingWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Points QStandardPaths at test locations, so that the user's own directories stay out of the
    // run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void readerWords_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArrayList>("words"); // each as the text spells it, in order
        QTest::newRow("text between tags") << QByteArray("<P>Hello wrld</P>") << QByteArrayList{"Hello", "wrld"};
        QTest::newRow("tag and attribute names are not words")
            << QByteArray("<TABEL BORDRE=1 CLASS=\"big box\">x</TABEL>") << QByteArrayList{"x"};
        QTest::newRow("alt, title and placeholder values")
            << QByteArray("<IMG SRC=\"pic.png\" ALT=\"A rde fox\"><a title='Go hom' href=\"lnk.html\">t</a>"
                          "<input placeholder=Nme>")
            << QByteArrayList{"A", "rde", "fox", "Go", "hom", "t", "Nme"};
        QTest::newRow("other values are not words")
            << QByteArray("<div id=\"mian\" class=\"waht\" style=\"colr: red\">ok</div>") << QByteArrayList{"ok"};
        QTest::newRow("script, style and comments")
            << QByteArray("<SCRIPT>var wrod = 'txet';</SCRIPT><STYLE>p { colr: red }</STYLE><!-- nte -->"
                          "<!DOCTYPE html>end")
            << QByteArrayList{"end"};
        // A word touching an entity is dropped whole: "caf" is not reported as a misspelling, nor
        // is the "b" between &lt; and &gt;. The &amp; has spaces around it, so its neighbours
        // survive.
        QTest::newRow("entities split and spoil words")
            << QByteArray("caf&eacute; one &amp; two &lt;b&gt;") << QByteArrayList{"one", "two"};
        // A dot, slash or @ inside a run of text drops the whole run, not just a part of it. The
        // full stop ending "Done." does not count as inside.
        QTest::newRow("addresses in text")
            << QByteArray("See http://exmple.org/pg or www.exmple.org, mail me@hre.org, pics/a.png, "
                          "index.html. Done.")
            << QByteArrayList{"See", "or", "mail", "Done"};
        // Apostrophes, plain or curly (the bytes E2 80 99), stay inside a word but are cut from
        // its edges. A digit anywhere drops the word, as in 4th and H2O.
        QTest::newRow("apostrophes and digits")
            << QByteArray("don't \xE2\x80\x99quoted\xE2\x80\x99 it\xE2\x80\x99s 4th H2O rock'n")
            << QByteArrayList{"don't", "quoted", "it\xE2\x80\x99s", "rock'n"};
        // The literal is broken before the "e" because a hex escape takes in every hex digit after
        // it.
        QTest::newRow("letters beyond ASCII, punctuation between")
            << QByteArray("na\xC3\xAFve \xE2\x80\x9Cstra\xC3\x9F"
                          "e\xE2\x80\x9D, \xD0\xBC\xD0\xB8\xD1\x80")
            << QByteArrayList{"na\xC3\xAFve",
                              "stra\xC3\x9F"
                              "e",
                              "\xD0\xBC\xD0\xB8\xD1\x80"};
        QTest::newRow("hyphen splits") << QByteArray("well-knwn") << QByteArrayList{"well", "knwn"};
        QTest::newRow("title element text")
            << QByteArray("<HEAD><TITLE>My pge</TITLE></HEAD>") << QByteArrayList{"My", "pge"};
        QTest::newRow("value over two lines") << QByteArray("<img alt=\"one\r\ntwo\">") << QByteArrayList{"one", "two"};
        QTest::newRow("broken bytes are no letters") << QByteArray("ab\xFF"
                                                                   "cd \xC3")
                                                     << QByteArrayList{"ab", "cd"};
        QTest::newRow("empty") << QByteArray() << QByteArrayList{};
    }
    void readerWords()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArrayList, words);
        QByteArrayList found;
        qsizetype last = -1;
        for (const SpellingWords::Word &word : SpellingWords::readerWords(text)) {
            // Starting last at -1 lets the first word begin at 0. Starts must rise strictly and
            // end is exclusive. QVERIFY leaves the test on failure, so sliced() below only gets
            // ranges inside the text.
            QVERIFY(word.start > last && word.end > word.start && word.end <= text.size());
            last = word.start;
            found.append(text.sliced(word.start, word.end - word.start));
        }
        QCOMPARE(found, words);
    }

    // A stretch read from the middle of a page goes on from the state the
    // line before it ended in, as the editor's colouring does.
    void readerWordsFromAState()
    {
        const QByteArray page("<SCRIPT>\r\nvar wrod;\r\n</SCRIPT>tail\r\n<IMG ALT=\"frst\r\nsecnd\">\r\n");
        QByteArray styles(page.size(), 0);
        QList<MarkupColouring::LineState> states;
        // One state is appended per line, in page order: states[0] holds after the opening SCRIPT
        // line, states[3] after the line that ends inside the ALT value.
        MarkupColouring::styleLines(page, MarkupColouring::kStartOfPage, styles.data(),
                                    [&](MarkupColouring::LineState s) { states.append(s); });
        const qsizetype secondLine = page.indexOf("var");
        const QByteArrayView fromSecond = QByteArrayView(page).sliced(secondLine);
        // Word positions count from the start of the stretch that was read, so the same stretch
        // has to be passed here, not the page.
        auto texts = [](QByteArrayView text, const std::vector<SpellingWords::Word> &words) {
            QByteArrayList list;
            for (const auto &word : words)
                list.append(text.sliced(word.start, word.end - word.start).toByteArray());
            return list;
        };
        // The brackets around the list keep the macro from splitting it at its commas.
        QCOMPARE(texts(fromSecond, SpellingWords::readerWords(fromSecond, states[0])),
                 (QByteArrayList{"tail", "frst", "secnd"}));
        // From plain text the script's words would be read.
        QVERIFY(texts(fromSecond, SpellingWords::readerWords(fromSecond)).contains("wrod"));
        // A value whose attribute's name stands before the stretch is not
        // known to be an ALT: it is left out, and the rest read on.
        const qsizetype lastLine = page.indexOf("secnd");
        // The added paragraph gives the reader a word to find once the open value and its tag have
        // closed.
        const QByteArray fromLast = page.sliced(lastLine) + "<p>ok";
        QCOMPARE(texts(fromLast, SpellingWords::readerWords(fromLast, states[3])), QByteArrayList{"ok"});
    }

    void pageLanguage_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("on HTML") << QByteArray("<!DOCTYPE html>\r\n<HTML LANG=\"de-AT\"><BODY>") << QByteArray("de-AT");
        QTest::newRow("unquoted, lower case") << QByteArray("<html lang=fr dir=ltr>") << QByteArray("fr");
        // Only the html element counts, so a lang on BODY leaves the result empty.
        QTest::newRow("none") << QByteArray("<HTML><BODY lang=fr>") << QByteArray();
        QTest::newRow("other elements' lang") << QByteArray("<p lang=fr><html lang=it>") << QByteArray("it");
        QTest::newRow("in a comment") << QByteArray("<!-- <html lang=fr> --><html>") << QByteArray();
        QTest::newRow("spaces around") << QByteArray("<html lang=\" en \">") << QByteArray("en");
        // The padding puts the tag at offset kLanguageBytes, the first byte beyond the limit.
        QTest::newRow("past the bytes read")
            << QByteArray(SpellingWords::kLanguageBytes, ' ') + "<html lang=fr>" << QByteArray();
    }
    void pageLanguage()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, language);
        QCOMPARE(SpellingWords::pageLanguage(text), language);
    }

    void dictionaryNames_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("names");
        // The hyphen becomes an underscore and the region upper case, and the bare language
        // follows each full name. The locale's encoding is cut off.
        QTest::newRow("page, desktop, English") << QByteArray("de-at") << QStringLiteral("pt_BR.UTF-8")
                                                << QStringList{"de_AT", "de", "pt_BR", "pt", "en_US", "en"};
        QTest::newRow("no page language, C locale")
            << QByteArray() << QStringLiteral("C") << QStringList{"en_US", "en"};
        // The page gives en and the locale en_US; the later repeats, the English fallback among
        // them, are dropped, so the first place a name takes is kept.
        QTest::newRow("no name twice") << QByteArray("en") << QStringLiteral("en_US.UTF-8@x")
                                       << QStringList{"en", "en_US"};
        QTest::newRow("nonsense is no language")
            << QByteArray("12-3") << QStringLiteral("POSIX") << QStringList{"en_US", "en"};
    }
    void dictionaryNames()
    {
        QFETCH(QByteArray, page);
        QFETCH(QString, locale);
        QFETCH(QStringList, names);
        // The comparison covers order as well, the page's language coming before the desktop's and
        // English last.
        QCOMPARE(SpellingWords::dictionaryNames(page, locale), names);
    }
};

// Needs no display, as it creates only a QCoreApplication. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSpellingWords)
#include "tst_spellingwords.moc"
