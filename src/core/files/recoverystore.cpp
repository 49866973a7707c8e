/*
 * Names, claims and reads back the recovery copies in one folder, and makes the header each copy
 * starts with. A copy's name carries the boot, process id and start time of its owner, so
 * leftCopies() can list those whose owner no longer runs. A caller takes one over with claim(),
 * rebuilds its text with read(), and may give it back with release(). read() parses the header
 * line, finds the base text behind it or in the page's own file, and replays the journal on that
 * base.
 */
#include "core/files/recoverystore.h"

#include "core/files/nativepath.h"
#include "core/files/recoveryjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 1: the whole text after the first line; 2: a base and a journal.
constexpr int kWholeText = 1;
// The format header() writes; read() takes both.
constexpr int kFormat = 2;
const QLatin1String kFormatKey("quillmere-recovery");
// Which of these two keys a base carries tells read() how its hash was made.
const QLatin1String kHashKey("xxh3_128");
const QLatin1String kOlderHashKey("blake2b256");
const QLatin1String kSuffix(".recovery");
// A copy this program took over at start-up while it asks what to do with it.
const QLatin1String kClaimed("offered");

// Files under /proc report a size of 0, so the read asks for a fixed limit instead. A file that
// cannot be opened gives the same empty array as an empty one.
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096);
}

QString currentBoot()
{
    // Process ids and start times begin again with every boot.
    static const QString boot = [] {
        // The dashes go because "-" separates the parts of a copy's name. The "0" used when the id
        // cannot be read still fits the hexadecimal part of namePattern().
        QString id = QString::fromLatin1(readSmallFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed());
        id.remove(u'-');
        return id.isEmpty() ? QStringLiteral("0") : id.left(12).toLower();
    }();
    return boot;
}

// <boot>-<pid>-<start>[.<kind>].recovery
const QRegularExpression &namePattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9a-f]+)-([0-9]+)-([0-9]+)(?:\\.([a-z]+))?\\.recovery$"));
    return pattern;
}

// Reads back what fileOf() puts in a name. The kind is dropped, so a claimed copy counts as
// belonging to the process that claimed it.
std::optional<RecoveryStore::Owner> ownerOfName(const QString &name)
{
    const QRegularExpressionMatch match = namePattern().match(name);
    if (!match.hasMatch())
        return std::nullopt;
    RecoveryStore::Owner owner;
    owner.boot = match.captured(1);
    bool pidOk = false;
    bool startOk = false;
    owner.pid = match.captured(2).toLongLong(&pidOk);
    owner.started = match.captured(3).toULongLong(&startOk);
    // The pattern sets no limit on the digits, so a number too large for its type is turned away
    // here.
    if (!pidOk || !startOk)
        return std::nullopt;
    return owner;
}

QString number(quint64 value) { return QString::number(value); }

} // namespace

RecoveryStore::RecoveryStore(QString folder, Owner self)
    : m_folder(std::move(folder))
    , m_self(std::move(self))
{ }

QString RecoveryStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quillmere/recovery");
}

std::optional<RecoveryStore::Owner> RecoveryStore::processOf(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QByteArray stat = readSmallFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // "pid (name) state ppid ...": the name may hold spaces and parentheses,
    // so the fields are counted from the last ')'. The start time is field 22.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // Two characters on from the parenthesis the list begins with field 3, so field 22 is at index
    // 19.
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    constexpr int kStartTime = 22 - 3;
    if (fields.size() <= kStartTime)
        return std::nullopt;
    bool ok = false;
    const quint64 started = fields.at(kStartTime).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return Owner{currentBoot(), pid, started};
}

RecoveryStore::Owner RecoveryStore::currentProcess()
{
    // Without a readable /proc entry the start time is 0, so that the process still has an owner
    // to name its file by.
    static const Owner self = processOf(::getpid()).value_or(Owner{currentBoot(), ::getpid(), 0});
    return self;
}

bool RecoveryStore::isRunning(const Owner &owner)
{
    // Process ids of another boot say nothing about this one, so /proc is asked only when the
    // boots agree.
    if (owner.boot != currentBoot())
        return false;
    const std::optional<Owner> now = processOf(owner.pid);
    // The same id with another start time is a later process that was given the number again.
    return now && *now == owner;
}

// With boot 1a2b, pid 345 and start 6789 the name is 1a2b-345-6789.recovery, or
// 1a2b-345-6789.offered.recovery for the kind "offered". A kind has to consist of lower-case
// letters, or ownerOfName() will not recognise the file.
QString RecoveryStore::fileOf(const Owner &owner, const QString &kind) const
{
    QString name = owner.boot + u'-' + QString::number(owner.pid) + u'-' + number(owner.started);
    if (!kind.isEmpty())
        name += u'.' + kind;
    return m_folder + u'/' + name + kSuffix;
}

QString RecoveryStore::ownFile() const { return fileOf(m_self, {}); }

// Creates the folder if needed, then checks its owner, narrows its mode and tests that it can be
// written, in that order. On failure the text for the user goes to reason, which may be null.
bool RecoveryStore::makeFolder(QString *reason) const
{
    const QString native = QDir::toNativeSeparators(m_folder);
    auto fail = [&](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    auto cannotWrite = [&](int error) {
        return fail(QStringLiteral("the folder %1 cannot be written (%2).")
                        .arg(native, QString::fromLocal8Bit(std::strerror(error))));
    };
    if (!QFileInfo(m_folder).isDir() && !QDir().mkpath(m_folder)) {
        // errno is taken before another call can change it. A 0 would make strerror() describe a
        // success, so EACCES takes its place.
        const int error = errno;
        return cannotWrite(error != 0 ? error : EACCES);
    }
    const QByteArray name = QFile::encodeName(m_folder);
    struct stat st = {};
    if (::stat(name.constData(), &st) != 0)
        return cannotWrite(errno);
    // Comes before the mode is changed: for another user's folder chmod() would fail, or, when run
    // as root, alter what is not ours.
    if (st.st_uid != ::geteuid())
        return fail(QStringLiteral("the folder %1 belongs to another user.").arg(native));
    // The copies hold what the user typed: nobody else's business, even in a
    // folder someone made readable beforehand.
    if ((st.st_mode & 07777) != S_IRWXU && ::chmod(name.constData(), S_IRWXU) != 0)
        return cannotWrite(errno);
    // The mode bits do not settle it: on a file system mounted read-only they can be right and
    // writing still fail.
    if (::access(name.constData(), W_OK | X_OK) != 0)
        return cannotWrite(errno);
    return true;
}

QList<RecoveryStore::Entry> RecoveryStore::leftCopies() const
{
    QList<Entry> entries;
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : files) {
        const std::optional<Owner> owner = ownerOfName(info.fileName());
        // A running program still needs its copy. One that was claimed by a process which has
        // since ended turns up here again, under the claimant's name.
        if (!owner || *owner == m_self || isRunning(*owner))
            continue;
        entries.append({info.absoluteFilePath(), *owner, info.lastModified()});
    }
    // Newest first.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.modified > b.modified; });
    // A new base a kill caught before it took its copy's name: never a copy.
    const QString fresh = kSuffix + QStringLiteral(".new");
    for (const QFileInfo &info : QDir(m_folder).entryInfoList({QStringLiteral("*") + fresh}, QDir::Files)) {
        // Without the four characters of ".new" the rest is a copy's ordinary name. The owner
        // matters here too, since a running program may be about to rename its new base.
        const std::optional<Owner> owner = ownerOfName(info.fileName().chopped(4));
        if (owner && *owner != m_self && !isRunning(*owner))
            QFile::remove(info.absoluteFilePath());
    }
    return entries;
}

std::optional<QString> RecoveryStore::claim(const Entry &entry) const
{
    // The new name carries this process, so other programs pass over the copy while this one runs.
    // There is one such name per process and rename() replaces a file already there, so a claimed
    // copy must be dealt with before the next is claimed.
    const QString claimed = fileOf(m_self, kClaimed);
    // rename() is atomic: of two programs starting at once, one gets the copy
    // and the other finds it gone.
    if (std::rename(QFile::encodeName(entry.file).constData(), QFile::encodeName(claimed).constData()) != 0)
        return std::nullopt;
    return claimed;
}

// A failed rename is not reported: the copy then stays under its claimed name, where leftCopies()
// of another process finds it after this one has ended.
void RecoveryStore::release(const QString &claimed, const Entry &entry) const
{
    (void)std::rename(QFile::encodeName(claimed).constData(), QFile::encodeName(entry.file).constData());
}

// Makes the line read() parses, so keys and number formats must stay the same in both. A page
// without a file gets an empty "file" object, which read() takes as exists being false.
QByteArray RecoveryStore::header(const Page &page, const Base &base)
{
    QJsonObject file;
    if (page.file.exists) {
        // As text: JSON numbers would round 64-bit values.
        file.insert(QStringLiteral("device"), number(page.file.device));
        file.insert(QStringLiteral("inode"), number(page.file.inode));
        file.insert(QStringLiteral("size"), QString::number(page.file.size));
        file.insert(QStringLiteral("mtimeNs"), QString::number(page.file.mtimeNs));
    }
    QJsonObject baseObject;
    baseObject.insert(QStringLiteral("inFile"), base.inFile);
    baseObject.insert(base.olderHash ? kOlderHashKey : kHashKey, QString::fromLatin1(base.hash.toHex()));
    baseObject.insert(QStringLiteral("size"), QString::number(base.size));
    baseObject.insert(QStringLiteral("textSize"), QString::number(base.textSize));
    QJsonObject object;
    object.insert(kFormatKey, kFormat);
    object.insert(QStringLiteral("path"), page.path);
    object.insert(QStringLiteral("encoding"), page.encoding);
    object.insert(QStringLiteral("bom"), page.bom);
    object.insert(QStringLiteral("lineBreaks"), page.lineBreaks);
    object.insert(QStringLiteral("file"), file);
    object.insert(QStringLiteral("base"), baseObject);
    // Compact JSON has no line break of its own: the base starts after the first.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray RecoveryStore::copyOf(const Page &page, QByteArrayView text)
{
    // The text is stored just as the editor holds it, so both sizes are the same. With no records
    // behind it the journal is empty.
    const Base base{false, FileIdentity::contentHash(text), text.size(), text.size()};
    return header(page, base) + text.toByteArray();
}

// Gives the editor's UTF-8 for a file's bytes, directly where asEditorBytes() can and otherwise by
// decoding. The array passed in may be emptied, so callers have to finish with it first.
QByteArray RecoveryStore::editorText(QByteArray &fileBytes, PageFile::Format *format)
{
    if (std::optional<PageFile::EditorBytes> page = PageFile::asEditorBytes(fileBytes)) {
        if (format)
            *format = page->format;
        return std::move(page->utf8);
    }
    PageFile::Decoded page = PageFile::decode(fileBytes);
    // Dropped before the conversion below, so that this array does not add to the decoded string
    // and its UTF-8 in memory.
    fileBytes = QByteArray();
    if (format)
        *format = page.format;
    return page.text.toUtf8();
}

namespace {

// A missing or malformed value gives 0.
qint64 numberIn(const QJsonObject &object, const QString &key) { return object.value(key).toString().toLongLong(); }

bool baseHashMatches(const RecoveryStore::Base &base, QByteArrayView bytes)
{
    return (base.olderHash ? FileIdentity::olderContentHash(bytes) : FileIdentity::contentHash(bytes)) == base.hash;
}

// The base of a copy in the page's file: its bytes as they were, or nothing.
std::optional<QByteArray> baseInFile(const QString &path, const RecoveryStore::Base &base)
{
    QFile file;
    // Comparing sizes first turns away a file of another length without reading or hashing it.
    if (path.isEmpty() || !NativePath::openForReading(file, path) || file.size() != base.size)
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // The size is compared again because the file may have changed since it was opened. The hash
    // has to come before editorText(), which may empty the array.
    if (bytes.size() != base.size || !baseHashMatches(base, bytes))
        return std::nullopt;
    QByteArray text = RecoveryStore::editorText(bytes);
    // Read otherwise than when the copy was made (another version's rules).
    if (text.size() != base.textSize)
        return std::nullopt;
    return text;
}

} // namespace

// Gives nothing when the copy itself is unusable. When its base was in the page's file and that
// file no longer matches, it gives the page's details with the state FileChanged and no text, so
// the caller can still tell which page it was.
std::optional<RecoveryStore::Copy> RecoveryStore::read(const QString &file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = input.readAll();
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(bytes.first(end)).object();
    // A line that is not valid JSON gives an empty object and so format 0, which is refused below.
    const int format = object.value(kFormatKey).toInt();
    if (format != kFormat && format != kWholeText)
        return std::nullopt;
    Copy copy;
    copy.page.path = object.value(QStringLiteral("path")).toString();
    copy.page.encoding = object.value(QStringLiteral("encoding")).toString();
    copy.page.bom = object.value(QStringLiteral("bom")).toBool();
    copy.page.lineBreaks = object.value(QStringLiteral("lineBreaks")).toString();
    const QJsonObject identity = object.value(QStringLiteral("file")).toObject();
    if (!identity.isEmpty()) {
        copy.page.file.exists = true;
        copy.page.file.device = identity.value(QStringLiteral("device")).toString().toULongLong();
        copy.page.file.inode = identity.value(QStringLiteral("inode")).toString().toULongLong();
        copy.page.file.size = numberIn(identity, QStringLiteral("size"));
        copy.page.file.mtimeNs = numberIn(identity, QStringLiteral("mtimeNs"));
    }
    // From here bytes starts with the stored text, or with the journal when the base is in the
    // page's file.
    bytes.remove(0, end + 1);
    // This format has neither hash nor journal, so the rest is taken as it stands.
    if (format == kWholeText) {
        copy.text = std::move(bytes);
        return copy;
    }

    const QJsonObject baseObject = object.value(QStringLiteral("base")).toObject();
    Base base;
    base.inFile = baseObject.value(QStringLiteral("inFile")).toBool();
    // A copy an earlier version wrote names its hash otherwise.
    base.olderHash = !baseObject.contains(kHashKey);
    base.hash = QByteArray::fromHex(baseObject.value(base.olderHash ? kOlderHashKey : kHashKey).toString().toLatin1());
    base.size = numberIn(baseObject, QStringLiteral("size"));
    base.textSize = numberIn(baseObject, QStringLiteral("textSize"));
    // A view into bytes, which must therefore stay unchanged until the records are read.
    QByteArrayView journal = bytes;
    if (base.inFile) {
        std::optional<QByteArray> text = baseInFile(copy.page.path, base);
        if (!text) {
            copy.state = Copy::State::FileChanged;
            return copy;
        }
        copy.text = std::move(*text);
        // Compared later with the hash of the file as this version reads it.
        if (!base.olderHash)
            copy.page.fileHash = base.hash;
    } else {
        // The range is tested first because first() needs a size within the bytes. A damaged base
        // here ends the reading, as the text has no other source.
        if (base.size < 0 || base.size > bytes.size() || !baseHashMatches(base, journal.first(base.size)))
            return std::nullopt;
        copy.text = bytes.first(base.size);
        // With a base of 100 bytes and 130 behind the header line, the last 30 are the journal:
        // one record that inserts 6 bytes.
        journal = journal.sliced(base.size);
    }
    // A record that does not fit its text ends the journal as a damaged one would.
    for (const RecoveryJournal::Edit &edit : RecoveryJournal::readRecords(journal).edits) {
        // apply() leaves the text alone when it refuses, so the edits before this one are kept.
        // Later ones are dropped, since their offsets count on it.
        if (!RecoveryJournal::apply(copy.text, edit))
            break;
    }
    return copy;
}
