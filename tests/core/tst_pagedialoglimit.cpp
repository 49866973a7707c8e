// How many of a page's script dialogs the preview shows.
#include "core/layout/pagedialoglimit.h"

#include <QStandardPaths>
#include <QTest>

// One dialog asked for: when it is asked (ms), whether it is shown, and, if it
// is, how long the user takes to answer it (ms).
struct Request
{
    qint64 at;
    bool shown;
    qint64 answerAfter = 100;
};
using Requests = QList<Request>;
Q_DECLARE_METATYPE(Requests)

class TstPageDialogLimit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void run_data()
    {
        QTest::addColumn<Requests>("requests");
        constexpr qint64 quick = PageDialogLimit::kQuickMs - 1;
        QTest::newRow("three in a row are shown") << Requests{{0, true}, {150, true}, {300, true}};
        QTest::newRow("the fourth in a row is left out, and all after it")
            << Requests{{0, true}, {100, true}, {200, true}, {300, false}, {60000, false}};
        QTest::newRow("a pause starts a new run")
            << Requests{{0, true}, {100, true}, {200, true}, {300 + quick + 1, true}, {400 + 2 * quick, true}};
        // A loop asks again as soon as it is answered, however long the user reads.
        QTest::newRow("a loop is cut off however slowly it is answered")
            << Requests{{0, true, 5000}, {5000, true, 8000}, {13000, true, 5000}, {18000, false}};
        QTest::newRow("just inside the run's time")
            << Requests{{0, true}, {100 + quick, true}, {200 + 2 * quick, true}, {300 + 3 * quick, false}};
        QTest::newRow("just outside it") << Requests{
            {0, true}, {100, true}, {200, true}, {300 + PageDialogLimit::kQuickMs, true}};
    }
    void run()
    {
        QFETCH(Requests, requests);
        PageDialogLimit limit;
        for (const Request &request : requests) {
            QCOMPARE(limit.mayShow(request.at), request.shown);
            if (request.shown)
                limit.answered(request.at + request.answerAfter);
        }
    }

    // Loading the page again shows its dialogs again.
    void resetAfterSuppression()
    {
        PageDialogLimit limit;
        for (qint64 at = 0; at < 4; ++at) {
            if (limit.mayShow(at))
                limit.answered(at);
        }
        QVERIFY(limit.suppressed());
        limit.reset();
        QVERIFY(!limit.suppressed());
        QVERIFY(limit.mayShow(5));
    }
};

QTEST_MAIN(TstPageDialogLimit)
#include "tst_pagedialoglimit.moc"
