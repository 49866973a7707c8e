#pragma once

#include "core/check/pagecheck.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// What the program and its page-check helper say to each other over a pipe:
// each message is one frame, a 4-byte little-endian length and that many
// bytes. The program sends a page (its UTF-8 as the frame's bytes) and the
// helper answers with one result. Nothing else goes down the pipe.
namespace PageCheckWire {

// Larger frames are not read: no page sent is this large, and a result that
// claims to be came from a helper gone wrong.
inline constexpr qsizetype kMaxFrameBytes = 64 * 1024 * 1024;

// The helper's file name, and where it stands from the program's folder:
// beside it, or in libexec as installed (<prefix>/bin, <prefix>/libexec/quillmere).
inline constexpr char kHelperName[] = "quillmere-pagecheck";
inline constexpr char kHelperFolder[] = "../libexec/quillmere";

// What HTML Tidy may hold in the helper (a 2 MB page takes it about 10 MB);
// past this the helper ends with kExitOutOfMemory, as it does when anything
// else in it runs out of memory.
inline constexpr qsizetype kTidyMemoryBytes = 256 * 1024 * 1024;
inline constexpr int kExitOutOfMemory = 3;

QByteArray frame(QByteArrayView payload);

// Takes in bytes as they arrive and hands out whole frames.
class FrameReader
{
public:
    void append(QByteArrayView bytes);
    // The next whole frame, if one has arrived.
    std::optional<QByteArray> next();
    // A length over kMaxFrameBytes arrived: nothing more is read.
    bool failed() const { return m_failed; }
    // Bytes held that are not yet a whole frame.
    qsizetype pending() const { return m_buffer.size() - m_read; }

private:
    QByteArray m_buffer;
    qsizetype m_read = 0;
    bool m_failed = false;
};

QByteArray encodeResult(const PageCheck::Result &result);
// Empty for bytes that are not exactly one encoded result (cut short, with
// bytes left over, an unknown status or kind, a negative position).
std::optional<PageCheck::Result> decodeResult(QByteArrayView bytes);

} // namespace PageCheckWire
