// libFuzzer target for the page check, run in this process so that a fault
// in it or in HTML Tidy is found, not hidden behind the helper program. It
// runs the check as the helper does (a thread with PageCheck::kStackBytes of
// stack) under the helper's budget, which run-fuzz.sh gives libFuzzer: the
// helper's time limit as -timeout and its memory as -rss_limit_mb. An input
// that crashes, hangs or runs away within that budget is a finding; the
// check's pre-scan keeps the shapes Tidy cannot take away from it, and each
// one found is kept in seeds-pagecheck/.
//
// Properties: the problems come in text order, each inside the text, with
// a line and column, a kind and a message; and the result survives the
// helper's wire format unchanged.
#include "core/check/pagecheck.h"
#include "core/check/pagecheckwire.h"

#include <QThread>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

void fail(int line)
{
    std::fprintf(stderr, "fuzz_pagecheck.cpp:%d: property does not hold\n", line);
    std::abort();
}
#define require(ok) ((ok) ? void() : fail(__LINE__))

bool same(const PageCheck::Result &a, const PageCheck::Result &b)
{
    if (a.status != b.status || a.problems.size() != b.problems.size())
        return false;
    for (qsizetype i = 0; i < a.problems.size(); ++i) {
        const PageProblem &p = a.problems[i];
        const PageProblem &q = b.problems[i];
        if (p.start != q.start || p.length != q.length || p.line != q.line || p.column != q.column ||
            p.kind != q.kind || p.message != q.message)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The editor holds valid UTF-8 only: bytes that are not become U+FFFD, as on Open.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArray page = text.toUtf8();
    PageCheck::Result result;
    std::unique_ptr<QThread> thread(QThread::create([&result, &page] { result = PageCheck::check(page); }));
    thread->setStackSize(uint(PageCheck::kStackBytes));
    thread->start();
    thread->wait();

    const qsizetype length = text.size();
    qsizetype previous = 0;
    for (const PageProblem &problem : result.problems) {
        require(problem.start >= previous);
        require(problem.length >= 1);
        require(problem.start + problem.length <= std::max<qsizetype>(length, 1));
        require(problem.line >= 1 && problem.column >= 1);
        require(!problem.message.isEmpty());
        previous = problem.start;
    }
    const QByteArray wire = PageCheckWire::encodeResult(result);
    const std::optional<PageCheck::Result> back = PageCheckWire::decodeResult(wire);
    require(back && same(*back, result));
    // Any part of an answer, cut short, is refused.
    if (wire.size() > 8)
        require(!PageCheckWire::decodeResult(QByteArrayView(wire).first(wire.size() - 1)));
    return 0;
}
