// The page generator against golden pages stored byte for byte (CR LF, no
// final line break).
#include "core/wizard/pagegenerator.h"

#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <functional>

// Turns wizard answers into pages and compares the result byte for byte with stored golden files.
// Each data row starts from default answers, changes a few fields through with(), and names the
// golden file and, where it is pinned, the page length. buildPage() then runs the generator on the
// row and checks line breaks and ending apart from the golden bytes. The golden files are found
// through QUILLMERE_SOURCE_DIR, so initTestCase() has to pass before a row can run.
Q_DECLARE_METATYPE(WizardAnswers)

namespace {

// The file is opened without text mode, so its CR LF bytes arrive untranslated. A file that cannot
// be opened ends the whole test program, so it is never taken for an empty page.
QByteArray golden(const QString &name)
{
    const QString path = qEnvironmentVariable("QUILLMERE_SOURCE_DIR") + QStringLiteral("/tests/wizard/golden/") + name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read golden file %s", qPrintable(path));
    return file.readAll();
}

// Fields the callback does not touch keep their default-constructed values, so a change to those
// defaults alters what most rows feed the generator.
WizardAnswers with(const std::function<void(WizardAnswers &)> &change)
{
    WizardAnswers answers;
    change(answers);
    return answers;
}

} // namespace

class TstPageGenerator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode points QStandardPaths at separate locations, away from the user's own settings
        // and data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(!qEnvironmentVariableIsEmpty("QUILLMERE_SOURCE_DIR"));
    }

    void buildPage_data()
    {
        QTest::addColumn<WizardAnswers>("answers");
        QTest::addColumn<QString>("goldenFile");
        // Counted in UTF-16 units, as QString::size() does; -1 means the row does not pin a
        // length.
        QTest::addColumn<int>("length");

        QTest::newRow("worked example") << with([](WizardAnswers &a) {
            a.TxtName = QStringLiteral("Ann");
            a.CboBkColour = QStringLiteral("White");
            a.TxtBkImg = QStringLiteral("paper.gif");
            a.TxtPic = QStringLiteral("me.jpg");
            a.TxtAge = QStringLiteral("30");
            a.TxtCity = QStringLiteral("Leeds");
            a.TxtCountry = QStringLiteral("England");
            a.TxtHobbies = QStringLiteral("chess and running");
            a.TxtLink1 = QStringLiteral("pets.html");
            a.TxtLink3 = QStringLiteral("garden.html");
            a.TxtEmail = QStringLiteral("ann.lee");
        }) << "worked-example.html" << 605;
        QTest::newRow("all initial values") << WizardAnswers() << "initial-values.html" << 133;
        QTest::newRow("typed colour") << with([](WizardAnswers &a) {
            a.CboBkColour = QStringLiteral("navy");
            a.CboLinkColour = QStringLiteral("Yellow");
        }) << "typed-colour.html" << -1;
        QTest::newRow("prompt typed back, and with a trailing space") << with([](WizardAnswers &a) {
            a.CboBkColour = QStringLiteral("Please select a colour");
            a.CboLinkColour = QStringLiteral("Please select a colour ");
        }) << "prompt-typed-back.html" << -1;
        QTest::newRow("address boxes cleared") << with([](WizardAnswers &a) {
            a.TxtBkImg.clear();
            a.TxtPic.clear();
            a.TxtLink1.clear();
        }) << "cleared-addresses.html" << -1;
        QTest::newRow("address marker in other letter case") << with([](WizardAnswers &a) {
            a.TxtBkImg = QStringLiteral("Http://");
            a.TxtPic = QStringLiteral("HTTP://");
        }) << "address-other-case.html" << -1;
        QTest::newRow("age without name")
            << with([](WizardAnswers &a) { a.TxtAge = QStringLiteral("30"); }) << "age-without-name.html" << -1;
        QTest::newRow("city empty, province and country set") << with([](WizardAnswers &a) {
            a.TxtPro = QStringLiteral("Yorkshire");
            a.TxtCountry = QStringLiteral("England");
        }) << "city-empty.html" << -1;
        // The length is 133, the same as for untouched answers: filling links 2 to 4 adds nothing
        // while link 1 keeps its initial value.
        QTest::newRow("link 1 unset, links 2 to 4 filled") << with([](WizardAnswers &a) {
            a.TxtLink2 = QStringLiteral("two.html");
            a.TxtLink3 = QStringLiteral("three.html");
            a.TxtLink4 = QStringLiteral("four.html");
        }) << "link1-unset.html" << 133;
        QTest::newRow("links 1 and 3 only") << with([](WizardAnswers &a) {
            a.TxtLink1 = QStringLiteral("one.html");
            a.TxtLink3 = QStringLiteral("three.html");
        }) << "links-1-and-3.html" << -1;
        // The line break typed into the hobbies is already CR LF. A lone LF copied into the page
        // would fail the line break counts in buildPage().
        QTest::newRow("mark-up unescaped, multi-line hobbies") << with([](WizardAnswers &a) {
            a.TxtName = QStringLiteral("<B>\"Ann\" & co</B>");
            a.TxtHobbies = QStringLiteral("chess\r\n running ");
        }) << "markup-and-lines.html" << -1;
    }

    void buildPage()
    {
        QFETCH(WizardAnswers, answers);
        QFETCH(QString, goldenFile);
        QFETCH(int, length);

        const QString page = PageGenerator::buildPage(answers);
        // The golden files hold UTF-8, so a character outside ASCII takes several bytes here but
        // not in the length below.
        QCOMPARE(page.toUtf8(), golden(goldenFile));
        if (length >= 0)
            QCOMPARE(page.size(), length);
        QVERIFY(page.endsWith(QStringLiteral("</BODY>\r\n</HTML>")));
        // Every line break is CR LF.
        QCOMPARE(page.count(u'\n'), page.count(QStringLiteral("\r\n")));
        // The LF count above rules out a lone LF, this one a lone CR. "a\r\n\n" has two LFs but
        // one pair and fails the first; "a\r\r\n" fails the second.
        QCOMPARE(page.count(u'\r'), page.count(QStringLiteral("\r\n")));
    }

    void workedExampleHasThirtyFourLines()
    {
        // split() gives one piece more than there are LFs, so 34 pieces mean 33 line breaks; a
        // final line break would add an empty piece.
        QCOMPARE(golden(QStringLiteral("worked-example.html")).split('\n').size(), 34);
    }
};

QTEST_MAIN(TstPageGenerator)
#include "tst_pagegenerator.moc"
