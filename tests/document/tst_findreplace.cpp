// Find and Find Again search the editor's own bytes: the answer is the text
// search's, whatever the characters, the lines and the edits in between.
#include "document/editordocument.h"
#include "document/findreplace.h"

#include "core/findcommands.h"

#include <Qsci/qsciscintilla.h>

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

class TestFindReplace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void searchAgreesWithTheTextSearch();
    void replaceAllAgreesWithTheTextReplaceAll();
};

void TestFindReplace::searchAgreesWithTheTextSearch()
{
    QWidget host;
    EditorDocument document(&host);
    FindReplace find(document, [](Search::State &, Search::Editor &) { return nullptr; }, {});

    // Characters of every UTF-8 length, pairs, line breaks, and letters whose
    // case partners differ in length (Kelvin sign, long s).
    const QStringList pieces = {QStringLiteral("a"),      QStringLiteral("A"),      QStringLiteral("\u00E9"),
                                QStringLiteral("\u00C9"), QStringLiteral("\u20AC"), QStringLiteral("\U0001F33B"),
                                QStringLiteral("\r\n"),   QStringLiteral("k"),      QStringLiteral("\u212A"),
                                QStringLiteral("s"),      QStringLiteral("\u017F"), QStringLiteral("<P>"),
                                QStringLiteral("garden"), QStringLiteral("GARDEN"), QStringLiteral(" ")};
    QRandomGenerator random(20261222);
    auto randomText = [&](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += pieces[random.bounded(int(pieces.size()))];
        return text;
    };
    int found = 0;
    for (int round = 0; round < 150; ++round) {
        QString text = randomText(int(random.bounded(1, 120)));
        document.StartDocumentText(text);
        for (int edit = 0; edit < 2; ++edit) {
            for (int search = 0; search < 20; ++search) {
                QString findText;
                if (random.bounded(4) != 0) {
                    findText = text.mid(random.bounded(int(text.size())), random.bounded(1, 6));
                    if (random.bounded(2))
                        findText = findText.toUpper();
                } else {
                    findText = randomText(int(random.bounded(0, 3)));
                }
                const qsizetype start = random.bounded(-1, int(text.size()) + 3);
                for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                    const qsizetype expected = Search::search(start, text, findText, cs);
                    QCOMPARE(find.search(start, findText, cs), expected);
                    found += expected > 0 ? 1 : 0;
                }
            }
            // An edit anywhere (between a CR and its LF too), as a Find Again
            // right after typing meets it.
            const qsizetype at = random.bounded(int(text.size()) + 1);
            const QString inserted = randomText(2);
            document.SetSelectionStart(at);
            document.ReplaceSelection(inserted);
            text = document.GetDocumentText();
        }
    }
    QVERIFY(found > 2000);
}

namespace {

struct QuietDialog : Search::Dialog
{
    QStringList messages;
    void showMessage(const QString &text) override { messages.append(text); }
    void setReplaceButtonsEnabled(bool) override { }
    void hideDialog() override { }
};

// The text with every line break made CR LF: a lone CR or LF is one.
QString crLfOnly(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\r', u'\n')
        .replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

// Where `index` of `text` lands in crLfOnly(text): between a CR and its LF
// it stays there.
qsizetype crLfIndex(const QString &text, qsizetype index)
{
    const qsizetype at = crLfOnly(text.first(index)).size();
    return index > 0 && index < text.size() && text[index - 1] == u'\r' && text[index] == u'\n' ? at - 1 : at;
}

} // namespace

// Replace All runs on the editor's bytes where it can: the page, the caret and
// the one undo step are what the text's own Replace All gives, whatever the
// selection, SearchPos and characters.
void TestFindReplace::replaceAllAgreesWithTheTextReplaceAll()
{
    QWidget host;
    EditorDocument document(&host);
    Search::Editor *buttons = nullptr;
    // The buttons' side of FindReplace is what its dialog is made with.
    FindReplace find(document,
                     [&](Search::State &, Search::Editor &editor) {
                         buttons = &editor;
                         return new QWidget;
                     },
                     {});
    find.ShowFind();
    find.dialog()->hide();
    QVERIFY(buttons);

    const QStringList pieces = {QStringLiteral("a"),      QStringLiteral("A"),      QStringLiteral("\u00E9"),
                                QStringLiteral("\u00C9"), QStringLiteral("\u20AC"), QStringLiteral("\U0001F33B"),
                                QStringLiteral("\r\n"),   QStringLiteral("\u212A"), QStringLiteral("k"),
                                QStringLiteral("\u017F"), QStringLiteral("s"),      QStringLiteral(" ")};
    QRandomGenerator random(20261223);
    auto randomText = [&](int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += pieces[random.bounded(int(pieces.size()))];
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        const QString text = randomText(int(random.bounded(1, 60)));
        document.StartDocumentText(text);
        const qsizetype selStart = random.bounded(int(text.size()) + 1);
        document.SetSelectionStart(selStart);
        document.SetSelectionLength(random.bounded(int(text.size() - selStart) + 1));
        Search::Press press;
        press.findText =
            random.bounded(3) != 0 ? text.mid(random.bounded(int(text.size())), random.bounded(1, 4)) : randomText(1);
        // Half a pair cannot be typed, and a page cannot hold what replacing it leaves.
        if (QString::fromUtf8(press.findText.toUtf8()) != press.findText)
            continue;
        press.replacement = randomText(int(random.bounded(3)));
        press.cs = random.bounded(2) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        Search::State state{qsizetype(random.bounded(int(text.size()) + 3))};
        const Search::TextEdit expected =
            Search::replaceAllEdit(text, document.SelectionStart(), document.SelectionLength(), state.SearchPos,
                                   press.findText, press.replacement, press.cs);
        QuietDialog dialog;
        Search::ReplaceAllButton_Click(state, *buttons, dialog, press);
        const QString context =
            QStringLiteral("text \"%1\" find \"%2\" replacement \"%3\"").arg(text, press.findText, press.replacement);
        // A find text may start or end between a CR and its LF: the editor
        // keeps every line break whole, as CR LF.
        const QString replaced = QString(text).replace(expected.start, expected.end - expected.start, expected.text);
        QVERIFY2(document.GetDocumentText() == crLfOnly(replaced), qPrintable(context));
        QVERIFY2(document.SelectionStart() == crLfIndex(replaced, expected.caret), qPrintable(context));
        QCOMPARE(dialog.messages, QStringList{Search::Texts::doneReplacing()});
        document.Text1()->undo();
        QVERIFY2(document.GetDocumentText() == text, qPrintable(context));
    }
}

QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
