// The editor's light and dark colour sets: every colour of text readable on
// what it stands on, and the contrast figure itself.
#include "core/writing/editorcolours.h"

#include <QStandardPaths>
#include <QTest>

namespace EC = EditorColours;

// Checks the contrast calculation first, then measures the light and dark sets with that same
// calculation, so a wrong ratio would make the readability results meaningless. contrastRatio
// compares it with known figures, everyColourReads runs once per set and demands at least 4.5 for
// each pair it measures, and setForTheBackground checks which set a given background picks. The
// tests share no state.
class TestEditorColours : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Figures from the guidelines' own examples.
    void contrastRatio_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << "000000"
                                        << "ffffff" << 21.0;
        QTest::newRow("equal") << "777777"
                               << "777777" << 1.0;
        QTest::newRow("either order") << "ffffff"
                                      << "000000" << 21.0;
        QTest::newRow("grey 767676 on white") << "767676"
                                              << "ffffff" << 4.54;
        QTest::newRow("olive 808000 on white") << "808000"
                                               << "ffffff" << 4.2;
        QTest::newRow("red on white") << "ff0000"
                                      << "ffffff" << 4.0;
    }
    void contrastRatio()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, ratio);
        auto rgb = [](const QString &hex) {
            // One number holds all three channels, and narrowing to quint8 keeps the low byte:
            // 808000 gives 0x80, 0x80 and 0x00.
            const uint v = hex.toUInt(nullptr, 16);
            return EC::Rgb{quint8(v >> 16), quint8(v >> 8), quint8(v)};
        };
        // The figures are rounded, hence the tolerance: red on white comes to 1.05 / 0.2626, about
        // 3.998, and passes as 4.0.
        QVERIFY2(qAbs(EC::contrastRatio(rgb(a), rgb(b)) - ratio) < 0.01,
                 qPrintable(QString::number(EC::contrastRatio(rgb(a), rgb(b)))));
    }

    void everyColourReads_data()
    {
        QTest::addColumn<bool>("darkSet");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void everyColourReads()
    {
        QFETCH(bool, darkSet);
        const EC::Set &set = darkSet ? EC::dark() : EC::light();
        // A failing QVERIFY2 returns from the lambda alone, so the remaining pairs are still
        // measured and one run can report several bad colours by name.
        auto check = [](EC::Rgb fore, EC::Rgb back, const char *what) {
            const double ratio = EC::contrastRatio(fore, back);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(what)).arg(ratio)));
        };
        for (int s = 0; s < MarkupColouring::StyleCount; ++s) {
            const EC::Pair &style = set.styles[size_t(s)];
            check(style.fore, style.back, MarkupColouring::styleName(MarkupColouring::Style(s)));
            QCOMPARE(EC::isDark(style.back), darkSet);
        }
        const EC::Rgb paper = set.styles[MarkupColouring::Text].back;
        check(set.lineNumbers.fore, set.lineNumbers.back, "line numbers");
        check(set.caret, paper, "caret");
        check(set.problemUnderline, paper, "problem underline");
        // The marker's own back colour is what must stand out here, so it takes the place of the
        // text colour against the line numbers' background.
        check(set.problemMarker.back, set.lineNumbers.back, "problem marker");
        // Tag names stand on the tag box.
        const EC::Rgb box = EC::blend(paper, set.tagBox, set.tagBoxAlpha);
        check(set.styles[MarkupColouring::Tag].fore, box, "tag on its box");
        check(set.styles[MarkupColouring::UnknownTag].fore, box, "unknown tag on its box");
        check(set.matchedBracket.fore, set.matchedBracket.back, "matched bracket");
    }

    void setForTheBackground()
    {
        // Addresses are compared, not colours: forBackground must return a reference to one of the
        // two shared sets, not a copy.
        QCOMPARE(&EC::forBackground({0xef, 0xef, 0xef}), &EC::light());
        QCOMPARE(&EC::forBackground({0xff, 0xff, 0xff}), &EC::light());
        QCOMPARE(&EC::forBackground({0x35, 0x35, 0x35}), &EC::dark());
        QCOMPARE(&EC::forBackground({0x24, 0x24, 0x24}), &EC::dark());
        QCOMPARE(&EC::forBackground({0, 0, 0}), &EC::dark());
    }
};

QTEST_GUILESS_MAIN(TestEditorColours)
#include "tst_editorcolours.moc"
