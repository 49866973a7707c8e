// Leaks on purpose inside the preview's request interceptor, which the browser
// engine calls back from its own code, with the engine started as in the
// preview's tests. CTest passes it only when LeakSanitizer reports this very
// leak: the engine's suppressions must not hide a leak of ours just because
// the engine's frames lie further down its stack.
#include "preview/enginetest.h"

#include "preview/previewrequestinterceptor.h"
#include "preview/previewsandbox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

struct Forgotten
{
    char bytes[48] = {};
};

[[gnu::noinline]] Forgotten *leakOnPurposeInTheEngine()
{
    auto *forgotten = new Forgotten;
    forgotten->bytes[0] = 1;
    return forgotten;
}

// The preview's own rules, with a leak on every request first.
class LeakingInterceptor : public PreviewRequestInterceptor
{
public:
    int requests = 0;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        ++requests;
        // Only the sanitizer sees the pointer go.
        volatile Forgotten *lost = leakOnPurposeInTheEngine();
        (void)lost;
        PreviewRequestInterceptor::interceptRequest(info);
    }
};

} // namespace

class TestEngineLeakCanary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leaksInsideTheEngine()
    {
        QTemporaryDir dir;
        QFile page(dir.filePath(QStringLiteral("page.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<HTML><BODY><P>canary</P></BODY></HTML>\r\n");
        page.close();

        LeakingInterceptor interceptor;
        PreviewSandbox sandbox;
        sandbox.profile()->setUrlRequestInterceptor(&interceptor);
        {
            QWebEnginePage view(sandbox.profile());
            bool loaded = false;
            connect(&view, &QWebEnginePage::loadFinished, this, [&loaded] { loaded = true; });
            view.setUrl(QUrl::fromLocalFile(page.fileName()));
            QVERIFY(EngineTest::waitUntil([&loaded] { return loaded; }));
        }
        sandbox.profile()->setUrlRequestInterceptor(nullptr);
        QVERIFY(interceptor.requests > 0);
    }
};

int main(int argc, char *argv[]) { return EngineTest::main<TestEngineLeakCanary>(argc, argv); }
#include "tst_engineleakcanary.moc"
