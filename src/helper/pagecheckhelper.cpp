// quillmere-pagecheck: checks pages for the program in a process of its own,
// so that HTML Tidy running away on a page (recursing without end, or
// allocating without end) costs this process and never the editor. Reads
// pages from standard input and writes one result for each to standard
// output, in PageCheckWire frames, until standard input ends.
//
// Its limits: Tidy may hold at most PageCheckWire::kTidyMemoryBytes (more
// ends the process with kExitOutOfMemory), the whole process at most
// kAddressSpaceBytes of address space, and each check runs on a thread with
// the stack PageCheck::kStackBytes that Tidy's depth needs. The program
// watches the time and kills the process when a check takes too long.
#include "core/check/pagecheck.h"
#include "core/check/pagecheckwire.h"

#include <tidy.h>
#include <tidybuffio.h>

#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <malloc.h>
#include <new>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// The Tidy budget and a margin for the check's own copies, the thread's
// stack and the libraries.
constexpr rlim_t kAddressSpaceBytes = rlim_t(PageCheckWire::kTidyMemoryBytes) + 256u * 1024 * 1024;

std::atomic<size_t> tidyBytes{0};

[[noreturn]] void outOfMemory() { _exit(PageCheckWire::kExitOutOfMemory); }

void TIDY_CALL tidyPanic(ctmbstr) { outOfMemory(); }

void *TIDY_CALL tidyMalloc(size_t bytes)
{
    if (tidyBytes.load() + bytes > size_t(PageCheckWire::kTidyMemoryBytes))
        outOfMemory();
    void *block = std::malloc(bytes);
    if (block)
        tidyBytes += malloc_usable_size(block);
    return block;
}

void TIDY_CALL tidyFree(void *block)
{
    if (block)
        tidyBytes -= malloc_usable_size(block);
    std::free(block);
}

void *TIDY_CALL tidyRealloc(void *block, size_t bytes)
{
    const size_t before = block ? malloc_usable_size(block) : 0;
    if (bytes > before && tidyBytes.load() + (bytes - before) > size_t(PageCheckWire::kTidyMemoryBytes))
        outOfMemory();
    void *moved = std::realloc(block, bytes);
    if (moved) {
        tidyBytes -= before;
        tidyBytes += malloc_usable_size(moved);
    }
    return moved;
}

void applyLimits()
{
    // Gone with the program, whatever it is doing.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The sanitizers reserve terabytes of address space for themselves.
    if (!kSanitized) {
        const rlimit limit{kAddressSpaceBytes, kAddressSpaceBytes};
        setrlimit(RLIMIT_AS, &limit);
    }
    std::set_new_handler(outOfMemory);
    tidySetMallocCall(tidyMalloc);
    tidySetReallocCall(tidyRealloc);
    tidySetFreeCall(tidyFree);
    tidySetPanicCall(tidyPanic);
}

#ifdef QUILLMERE_UNGUARDED_TIDY
// A build for the tests only: HTML Tidy on the page as it comes, without the
// check and what it keeps from Tidy, so that the tests can make this process
// fail as Tidy does (recursing to a crash, allocating without end) and watch
// the limits and the program take it. The answer is an empty result.
PageCheck::Result check(const QByteArray &page)
{
    TidyDoc doc = tidyCreate();
    TidyBuffer errors;
    tidyBufInit(&errors);
    tidySetErrorBuffer(doc, &errors);
    tidyParseString(doc, page.constData());
    tidyBufFree(&errors);
    tidyRelease(doc);
    return {};
}
#else
PageCheck::Result check(const QByteArray &page) { return PageCheck::check(page); }
#endif

PageCheck::Result checkOnDeepStack(const QByteArray &page)
{
    PageCheck::Result result;
    std::unique_ptr<QThread> thread(QThread::create([&result, &page] { result = check(page); }));
    thread->setStackSize(uint(PageCheck::kStackBytes));
    thread->start();
    thread->wait();
    return result;
}

bool writeAll(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

int main()
{
    applyLimits();
    PageCheckWire::FrameReader reader;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return 0;
        reader.append(QByteArrayView(buffer, got));
        while (std::optional<QByteArray> page = reader.next()) {
            if (!writeAll(PageCheckWire::frame(PageCheckWire::encodeResult(checkOnDeepStack(*page)))))
                return 1;
        }
        if (reader.failed())
            return 1;
    }
}
