#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringView>
#include <QUrl>

// File paths as the program holds them. The system's paths are bytes, which
// need not be UTF-8 (a name from an older system, an archive, a camera);
// QFile's own conversion turns each stray byte into U+FFFD and so names
// another file. Held here, a path's UTF-8 is its characters and each byte
// that is not part of valid UTF-8 is the lone surrogate U+DC80 + (byte -
// 0x80), which UTF-8 never gives, so the bytes come back exactly. Whatever
// opens, lists or stats a file by its path goes through toBytes().
namespace NativePath {

// A path from its bytes (an argument, a name read from a folder).
QString fromBytes(QByteArrayView bytes);
// The bytes of a path held so; for a path of valid characters, its UTF-8.
QByteArray toBytes(QStringView path);
// The path made absolute from the current folder and cleaned, as
// QFileInfo::absoluteFilePath() does, without the detour through QFile's
// conversion that a relative path takes there.
QString absolute(const QString &path);
// A local file's address from the path's bytes (QUrl::fromLocalFile would
// take a stray byte's surrogate for a character), and the path a local file's
// address names, its percent-encoded bytes as they are.
QUrl toUrl(const QString &path);
QString fromUrl(const QUrl &url);
// Opens `file` for reading the file the path names, by its bytes.
bool openForReading(QFile &file, const QString &path);
// Whether the path names a folder (through links).
bool isFolder(const QString &path);
// Whether the path holds bytes that are not UTF-8.
bool hasStrayBytes(QStringView path);
// The path as shown to the user: each stray byte as U+FFFD, as file
// managers show such names.
QString shown(QStringView path);

} // namespace NativePath
