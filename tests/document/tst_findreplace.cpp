// Find and Find Again search the editor's own bytes: the answer is the text
// search's, whatever the characters, the lines and the edits in between.
#include "document/editordocument.h"
#include "document/findreplace.h"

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

QTEST_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
