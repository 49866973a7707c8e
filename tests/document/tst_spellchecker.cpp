// The spelling check on the real editor: which words are underlined, the
// context menu's suggestions, Add to Dictionary and Ignore, the dictionary
// chosen for the page's language and the note when there is none, and only
// the lines near the view on a large page.
#include "core/writing/spellingwords.h"
#include "document/editordocument.h"
#include "document/pagechecker.h"
#include "document/spellchecker.h"
#include "document/spellingdictionary.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using B = QsciScintillaBase;

namespace {

// Enchant keeps the user's word lists under $XDG_CONFIG_HOME/enchant; the
// tests' own, made before anything reads it.
QTemporaryDir &configHome()
{
    static QTemporaryDir dir;
    return dir;
}

const QString kPage =
    QStringLiteral("<HTML LANG=\"en\"><HEAD><TITLE>T</TITLE></HEAD><BODY>\r\n"
                   "<P>Thiss is teh text.</P>\r\n"
                   "<IMG SRC=\"qxzpic.png\" ALT=\"A brwn fox\">\r\n"
                   "<TABEL>x</TABEL> <A HREF=\"http://qxzexample.org/pagge\">link</A> http://www.qxzpage.org/\r\n"
                   "<SCRIPT>var wrongg = 'mispeled';</SCRIPT><!-- commnt -->&nbsp;\r\n"
                   "</BODY></HTML>\r\n");

} // namespace

class TstSpellChecker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(SpellingDictionary().use({QStringLiteral("en_US")})); }
    void init()
    {
        // Each test starts with no words of the user's own.
        QVERIFY(QDir(configHome().filePath(QStringLiteral("enchant"))).removeRecursively());
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        m_document = new EditorDocument(m_window.get());
        m_document->Text1()->setGeometry(0, 0, 900, 600);
        m_checker = new SpellChecker(*m_document);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void underlinesOnlyWhatTheReaderSees_data()
    {
        QTest::addColumn<bool>("breaks");
        QTest::newRow("plain") << false;
        QTest::newRow("display breaks") << true;
    }
    void underlinesOnlyWhatTheReaderSees()
    {
        QFETCH(bool, breaks);
        QString page = kPage;
        if (breaks) {
            // One long line, broken for display all through the words.
            page.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            page.prepend(QString(200, QLatin1Char(' ')));
            m_document->setDisplayLimits({7, 20});
        }
        QVERIFY(show(page));
        QCOMPARE(breaks, m_document->displayBreakCount() > 0);
        QCOMPARE(underlined(), (QStringList{"Thiss", "teh", "brwn"}));
        // No dictionary called just "en" here: the first that is.
        QCOMPARE(m_checker->language(), QStringLiteral("en_US"));
        // The mask of every indicator at a position has this one's bit.
        const long at = long(m_document->bytePosition(page.indexOf(QStringLiteral("teh")) + 1));
        QVERIFY(send(B::SCI_INDICATORALLONFOR, at) & (1 << SpellChecker::kIndicator));
        QCOMPARE(m_document->isModified(), false);
    }

    // F8 walks the page check's problems, never the misspelt words.
    void nextProblemPassesSpelling()
    {
        PageChecker pageCheck(*m_document);
        QSignalSpy pageChecked(&pageCheck, &PageChecker::checked);
        const QString page = QStringLiteral("<HTML><HEAD><TITLE>T</TITLE></HEAD><BODY>\r\n"
                                            "<P>Thiss is teh text.</P>\r\n</BODY></HTML>\r\n");
        QVERIFY(show(page));
        QVERIFY(pageChecked.wait(10000));
        QCOMPARE(pageCheck.problems().size(), 0);
        QCOMPARE(underlined(), (QStringList{"Thiss", "teh"}));
        m_document->SetSelectionStart(0);
        pageCheck.NextProblem();
        QCOMPARE(m_document->selectionStart(), 0);
    }

    void suggestionReplacesTheWord()
    {
        QVERIFY(show(kPage));
        QMenu *menu = rightClick(QStringLiteral("teh"));
        QVERIFY(menu);
        const QStringList texts = actionTexts(menu);
        const qsizetype add = texts.indexOf(QStringLiteral("Add to Dictionary"));
        QVERIFY(add >= 1 && add <= 1 + SpellChecker::kMostSuggestions);
        QCOMPARE(texts.value(add + 1), QStringLiteral("Ignore"));
        // The editor's own entries follow.
        QVERIFY(texts.mid(add).contains(QStringLiteral("&Undo")) || texts.mid(add).contains(QStringLiteral("Undo")));
        QVERIFY(texts.first(add).contains(QStringLiteral("the")));
        action(menu, QStringLiteral("the"))->trigger();
        menu->close();
        QVERIFY(m_document->GetDocumentText().contains(QStringLiteral("Thiss is the text.")));
        m_document->Text1()->undo();
        QCOMPARE(m_document->GetDocumentText(), kPage);
    }

    void addToDictionaryAndIgnore()
    {
        QVERIFY(show(kPage));
        QSignalSpy checked(m_checker, &SpellChecker::checked);
        QMenu *menu = rightClick(QStringLiteral("Thiss"));
        QVERIFY(menu);
        action(menu, QStringLiteral("Add to Dictionary"))->trigger();
        menu->close();
        QVERIFY(checked.wait(5000));
        QCOMPARE(underlined(), (QStringList{"teh", "brwn"}));
        menu = rightClick(QStringLiteral("brwn"));
        QVERIFY(menu);
        action(menu, QStringLiteral("Ignore"))->trigger();
        menu->close();
        QVERIFY(checked.wait(5000));
        QCOMPARE(underlined(), QStringList{"teh"});

        // Added for later runs, in the user's own list; ignored only for this one.
        QFile list(configHome().filePath(QStringLiteral("enchant/en_US.dic")));
        QVERIFY2(list.open(QIODevice::ReadOnly), qPrintable(list.fileName()));
        const QByteArray words = list.readAll();
        QVERIFY(words.contains("Thiss"));
        QVERIFY(!words.contains("brwn"));
        SpellingDictionary later;
        QVERIFY(later.use({QStringLiteral("en_US")}));
        QVERIFY(later.isKnown("Thiss"));
        QVERIFY(!later.isKnown("brwn"));
    }

    void menuElsewhereIsTheEditorsOwn()
    {
        QVERIFY(show(kPage));
        QVERIFY(!rightClick(QStringLiteral("TABEL")));
        QVERIFY(!rightClick(QStringLiteral("text")));
        // The standard menu then, from the editor itself.
        QMenu *menu = m_document->Text1()->findChild<QMenu *>();
        QVERIFY(menu && menu->isVisible());
        QVERIFY(!actionTexts(menu).contains(QStringLiteral("Ignore")));
        menu->close();
    }

    void dictionaryForTheLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("language"); // empty: none, the note shown
        QTest::newRow("the page's") << QStringLiteral("en-US") << QStringLiteral("zz_ZZ") << QStringLiteral("en_US");
        QTest::newRow("none for the page's: the desktop's")
            << QStringLiteral("xx-YY") << QStringLiteral("en_US.UTF-8") << QStringLiteral("en_US");
        QTest::newRow("none for either: English")
            << QStringLiteral("xx-YY") << QStringLiteral("zz_ZZ") << QStringLiteral("en_US");
        QTest::newRow("none at all") << QStringLiteral("xx-YY") << QString() << QString();
    }
    void dictionaryForTheLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, locale);
        QFETCH(QString, language);
        m_checker->setDictionaryNames([locale](QByteArrayView page) {
            // No locale stands for a desktop with no English either.
            return locale.isEmpty() ? QStringList{QString::fromUtf8(page)}
                                    : SpellingWords::dictionaryNames(page, locale);
        });
        QString page = kPage;
        page.replace(QStringLiteral("LANG=\"en\""), QStringLiteral("LANG=\"%1\"").arg(lang));
        QVERIFY(show(page));
        QCOMPARE(m_checker->language(), language);
        QsciScintilla *editor = m_document->Text1();
        if (language.isEmpty()) {
            QCOMPARE(underlined(), QStringList());
            QVERIFY(m_checker->note().contains(lang));
            QVERIFY(editor->marginWidth(SpellChecker::kNoteMargin) > 0);
            QCOMPARE(send(B::SCI_MARKERGET, 0) != 0, true);
            // Said once: the first line only, and gone once a dictionary is there.
            QCOMPARE(send(B::SCI_MARKERGET, 1), 0L);
            m_checker->setDictionaryNames([](QByteArrayView) { return QStringList{QStringLiteral("en_US")}; });
            QVERIFY(check());
            QCOMPARE(m_checker->note(), QString());
            QCOMPARE(editor->marginWidth(SpellChecker::kNoteMargin), 0);
            QCOMPARE(send(B::SCI_MARKERGET, 0), 0L);
        } else {
            QCOMPARE(underlined(), (QStringList{"Thiss", "teh", "brwn"}));
            QCOMPARE(m_checker->note(), QString());
            QCOMPARE(editor->marginWidth(SpellChecker::kNoteMargin), 0);
        }
    }

    // On a large page the lines near the view are checked, and others once
    // they are scrolled to.
    void largePageNearTheView()
    {
        QString page = QStringLiteral("<HTML><BODY>\r\n<P>Frst wrd.</P>\r\n");
        const QString line = QStringLiteral("<P>Some good words are written here, line after line.</P>\r\n");
        while (page.size() < EditorDocument::kLargeTextBytes + 1000)
            page += line;
        page += QStringLiteral("<P>Lst wrd.</P>\r\n</BODY></HTML>\r\n");
        QVERIFY(show(page));
        QVERIFY(m_document->isLargeText());
        QCOMPARE(underlined(), (QStringList{"Frst", "wrd"}));
        QSignalSpy checked(m_checker, &SpellChecker::checked);
        m_document->Text1()->SendScintilla(B::SCI_DOCUMENTEND);
        QVERIFY(checked.wait(5000));
        QCOMPARE(underlined(), (QStringList{"Lst", "wrd"}));
    }

    // A jump into lines not checked yet starts their check at once (also
    // right after an edit, whose pause would hold it up); a scroll of a few
    // lines, as typing at the foot of the view makes, waits for the pause.
    void largePageViewMoves_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("jump");
        QTest::newRow("jump to the end") << false << true;
        QTest::newRow("jump right after an edit") << true << true;
        QTest::newRow("a few lines on") << false << false;
    }
    void largePageViewMoves()
    {
        QFETCH(bool, edited);
        QFETCH(bool, jump);
        QString page = QStringLiteral("<HTML><BODY>\r\n<P>Frst wrd.</P>\r\n");
        const QString line = QStringLiteral("<P>Some good words are written here, line after line.</P>\r\n");
        while (page.size() < EditorDocument::kLargeTextBytes + 1000)
            page += line;
        page += QStringLiteral("<P>Lst wrd.</P>\r\n</BODY></HTML>\r\n");
        QVERIFY(show(page));
        QCOMPARE(underlined(), (QStringList{"Frst", "wrd"}));
        if (edited)
            m_document->ReplaceSelection(QStringLiteral(" "));
        QSignalSpy checked(m_checker, &SpellChecker::checked);
        if (jump)
            send(B::SCI_DOCUMENTEND);
        else
            send(B::SCI_LINESCROLL, 0, 3);
        // What the scroll posted (its repaint) is handled; no timer is due yet.
        QCoreApplication::processEvents();
        QCOMPARE(m_checker->isChecking() || !checked.isEmpty(), jump);
        QVERIFY(!checked.isEmpty() || checked.wait(5000));
        QCOMPARE(underlined(), jump ? QStringList({"Lst", "wrd"}) : QStringList({"Frst", "wrd"}));
    }

private:
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const
    {
        return m_document->Text1()->SendScintilla(message, wParam, lParam);
    }

    // Checked at once; false when no result came.
    bool check()
    {
        QSignalSpy checked(m_checker, &SpellChecker::checked);
        m_checker->checkNow();
        return checked.wait(5000);
    }
    bool show(const QString &page)
    {
        m_document->startDocumentText(page);
        return check();
    }

    // The texts under the underline, in order.
    QStringList underlined() const
    {
        QStringList words;
        const long length = send(B::SCI_GETLENGTH);
        long at = 0;
        while (at < length) {
            const long end = send(B::SCI_INDICATOREND, SpellChecker::kIndicator, at);
            if (send(B::SCI_INDICATORVALUEAT, SpellChecker::kIndicator, at)) {
                const qsizetype from = m_document->indexOfBytePosition(at);
                const qsizetype to = m_document->indexOfBytePosition(end);
                words.append(m_document->GetDocumentText().mid(from, to - from));
            }
            if (end <= at)
                break;
            at = end;
        }
        return words;
    }

    // Right-clicks the middle of the first `word`; the spelling menu shown, or null.
    QMenu *rightClick(const QString &word)
    {
        QsciScintilla *editor = m_document->Text1();
        for (QMenu *old : editor->findChildren<QMenu *>())
            delete old;
        const long at = long(m_document->bytePosition(m_document->GetDocumentText().indexOf(word) + 1));
        send(B::SCI_SCROLLRANGE, at, at);
        const QPoint point(int(send(B::SCI_POINTXFROMPOSITION, 0, at)),
                           int(send(B::SCI_POINTYFROMPOSITION, 0, at)) + 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, editor->viewport()->mapToGlobal(point));
        QApplication::sendEvent(editor->viewport(), &event);
        for (QMenu *menu : editor->findChildren<QMenu *>()) {
            if (menu->isVisible() && actionTexts(menu).contains(QStringLiteral("Ignore")))
                return menu;
        }
        return nullptr;
    }
    static QStringList actionTexts(const QMenu *menu)
    {
        QStringList texts;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                texts.append(action->text());
        }
        return texts;
    }
    static QAction *action(const QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    std::unique_ptr<QWidget> m_window;
    EditorDocument *m_document = nullptr;
    SpellChecker *m_checker = nullptr;
};

int main(int argc, char **argv)
{
    qputenv("XDG_CONFIG_HOME", configHome().path().toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    TstSpellChecker test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_spellchecker.moc"
