#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <initializer_list>

struct FileIdentity;

// Writes a whole file so that a failure never destroys the file that was
// there. Usually the bytes go to a new file beside it, which replaces the old
// one only after every byte was written and synced; the old file's permission
// bits, owner and group are carried over. Where a new file could not be the
// same file (more than one hard link, setuid/setgid/sticky bits, an owner or
// group the new file could not get, a folder that takes no new file while the
// file itself is writable), the file is written in place instead, after a
// synced backup copy of its old bytes that restores it on any failure.
// Anything that is not a regular file (folder, FIFO, device, socket) is
// refused and left alone.
namespace SafeSave {

// True when path now holds exactly bytes. On failure the old file keeps its
// bytes, no file of ours is left (except a backup that could not be put
// back, which errorText then names), and errorText says why in the system's
// words. written, when given, receives what the file is on disk afterwards,
// for noticing later writers.
bool writeFile(const QString &path, const QByteArray &bytes, QString *errorText = nullptr,
               FileIdentity *written = nullptr);

// The same for a file made of several pieces, written one after the other
// without first being joined into one copy.
bool writeParts(const QString &path, std::initializer_list<QByteArrayView> parts, QString *errorText = nullptr);

// The marks in the names of this program's files beside a page while it is
// saved: ".page.html.quillmere-save-<pid>-<random>" (the new text before it
// takes the page's name) and ".page.html.quillmere-backup-<pid>-<random>"
// (the old bytes during a write in place). A save removes the temporary files
// of saves whose process is gone from the folder it writes to; backups are
// never removed but by the save that made them.
inline constexpr char kTemporaryMark[] = ".quillmere-save-";
inline constexpr char kBackupMark[] = ".quillmere-backup-";

} // namespace SafeSave
