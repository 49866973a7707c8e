#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <initializer_list>

struct FileIdentity;

// Writes a whole file so that a failure never destroys the file that was
// there: the bytes go to a temporary file beside it, which replaces the old
// one only after every byte was written and synced. The old file's permission
// bits are kept.
namespace SafeSave {

// True when path now holds exactly bytes. On failure the old file (if any) is
// untouched, no temporary file is left, and errorText says why. written, when
// given, receives what the new file is on disk, for noticing later writers.
bool writeFile(const QString &path, const QByteArray &bytes, QString *errorText = nullptr,
               FileIdentity *written = nullptr);

// The same for a file made of several pieces, written one after the other
// without first being joined into one copy.
bool writeParts(const QString &path, std::initializer_list<QByteArrayView> parts, QString *errorText = nullptr);

} // namespace SafeSave
