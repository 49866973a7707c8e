/*
 * Converts paths between the system's bytes and QString without loss, by holding each byte outside
 * valid UTF-8 as a lone low surrogate. fromBytes() writes these surrogates, and toBytes(), shown()
 * and hasStrayBytes() all find them through isStrayAt(). isFolder() and openForReading() turn the
 * string back into bytes before they call the system.
 */
#include "core/files/nativepath.h"

#include "core/page/pagefile.h"

#include <QDir>

#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace NativePath {

namespace {

constexpr char16_t kFirstStray = 0xDC80;
constexpr char16_t kLastStray = 0xDCFF;

// How long the UTF-8 sequence a lead byte starts is, 0 for no lead byte.
int sequenceLength(uchar lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could start only overlong forms, so they count as no lead byte.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool isStrayAt(QStringView path, qsizetype i)
{
    const char16_t unit = path[i].unicode();
    // A low surrogate after a high one is half of an ordinary character, such as an emoji.
    return unit >= kFirstStray && unit <= kLastStray && (i == 0 || !path[i - 1].isHighSurrogate());
}

} // namespace

QString fromBytes(QByteArrayView bytes)
{
    if (PageFile::isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    QString path;
    path.reserve(bytes.size());
    qsizetype run = 0; // where the valid bytes not yet taken start
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = sequenceLength(uchar(bytes[i]));
        // The length is checked first so that sliced() stays in range. In the bytes 61 E9 62, E9
        // asks for three bytes where two are left, so it is stray and the path becomes "a",
        // U+DCE9, "b".
        if (length > 0 && i + length <= bytes.size() && PageFile::isValidUtf8(bytes.sliced(i, length))) {
            i += length;
            continue;
        }
        path += QString::fromUtf8(bytes.sliced(run, i - run));
        path += QChar(char16_t(kFirstStray + (uchar(bytes[i]) - 0x80)));
        run = ++i;
    }
    path += QString::fromUtf8(bytes.sliced(run));
    return path;
}

QString absolute(const QString &path)
{
    if (QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    // getcwd() allocates the buffer itself when given null, hence free() as the deleter.
    const std::unique_ptr<char, decltype(&std::free)> current(::getcwd(nullptr, 0), &std::free);
    const QString folder = current ? fromBytes(current.get()) : QDir::currentPath();
    return QDir::cleanPath(folder + u'/' + path);
}

QUrl toUrl(const QString &path)
{
    if (!hasStrayBytes(path))
        return QUrl::fromLocalFile(path);
    return QUrl::fromEncoded("file://" + toBytes(absolute(path)).toPercentEncoding("/"));
}

QString fromUrl(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    // The escapes must become bytes before any text decoding, or %E9 would already be lost when
    // fromBytes() looks for it.
    return fromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

bool isFolder(const QString &path)
{
    struct stat info = {};
    return !path.isEmpty() && ::stat(toBytes(path).constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool hasStrayBytes(QStringView path)
{
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (isStrayAt(path, i))
            return true;
    }
    return false;
}

QByteArray toBytes(QStringView path)
{
    if (!hasStrayBytes(path))
        return path.toUtf8();
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype run = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isStrayAt(path, i))
            continue;
        bytes += path.sliced(run, i - run).toUtf8();
        bytes += char(0x80 + (path[i].unicode() - kFirstStray));
        run = i + 1;
    }
    bytes += path.sliced(run).toUtf8();
    return bytes;
}

QString shown(QStringView path)
{
    if (!hasStrayBytes(path))
        return path.toString();
    QString text = path.toString();
    // One unit replaces one unit, so the indexes of text and path stay in step.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isStrayAt(path, i))
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

bool openForReading(QFile &file, const QString &path)
{
    const int descriptor = ::open(toBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // The descriptor belongs to the QFile only once this open succeeds; until then it has to be
    // closed here.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

} // namespace NativePath
