// Leaks on purpose from a test slot, with the widgets and the event loop up as
// in every other test. CTest passes it only when LeakSanitizer reports this
// very leak: suppressions that hid it would hide ours too.
#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

struct Forgotten
{
    char bytes[48] = {};
};

[[gnu::noinline]] Forgotten *leakOnPurpose()
{
    auto *forgotten = new Forgotten;
    forgotten->bytes[0] = 1;
    return forgotten;
}

} // namespace

class TestLeakCanary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leaks()
    {
        QTimer::singleShot(0, [] {
            // Only the sanitizer sees the pointer go.
            volatile Forgotten *lost = leakOnPurpose();
            (void)lost;
        });
        QTest::qWait(10);
    }
};

QTEST_MAIN(TestLeakCanary)
#include "tst_leakcanary.moc"
