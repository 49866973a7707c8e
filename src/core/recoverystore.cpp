/*
 * Names, finds, takes over and parses recovery copies. A copy's file name carries its owner, so
 * leftCopies can tell from the names and /proc, without opening a copy, whether the owner still
 * runs. An entry from leftCopies goes to claim, which renames the file under this process; the
 * path it returns can be given to read, or to release with the same entry. header and read are two
 * halves of one format and must change together.
 */
#include "core/recoverystore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// Must not be 0: read gets 0 for a missing key, and that has to count as a mismatch.
constexpr int kFormat = 1;
const QLatin1String kFormatKey("quillmere-recovery");
const QLatin1String kSuffix(".recovery");
// A copy this program took over at start-up while it asks what to do with it.
const QLatin1String kClaimed("offered");

// An unreadable file gives an empty array, the same as an empty one; the callers treat both as no
// answer.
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
        QString id = QString::fromLatin1(readSmallFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed());
        // The dashes go because '-' separates the fields of a copy's name: 1a2b3c4d-5e6f-...
        // becomes 1a2b3c4d5e6f. The fallback "0" fits namePattern too.
        id.remove(u'-');
        return id.isEmpty() ? QStringLiteral("0") : id.left(12).toLower();
    }();
    return boot;
}

// <boot>-<pid>-<start>[.<kind>].recovery
const QRegularExpression &namePattern()
{
    // The optional kind lets a claimed name such as 1a2b-4711-98765.offered.recovery match as
    // well, so a copy whose claimant died is found again.
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9a-f]+)-([0-9]+)-([0-9]+)(?:\\.([a-z]+))?\\.recovery$"));
    return pattern;
}

std::optional<RecoveryStore::Owner> ownerOfName(const QString &name)
{
    const QRegularExpressionMatch match = namePattern().match(name);
    if (!match.hasMatch())
        return std::nullopt;
    RecoveryStore::Owner owner;
    owner.boot = match.captured(1);
    // The pattern admits digits of any length, so a number too large for 64 bits is caught here
    // and the name refused.
    bool pidOk = false;
    bool startOk = false;
    owner.pid = match.captured(2).toLongLong(&pidOk);
    owner.started = match.captured(3).toULongLong(&startOk);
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
    // A process that has gone leaves nothing to read, so the search gives -1 and the answer is no
    // process.
    if (close < 0)
        return std::nullopt;
    // Skipping ") " makes index 0 field 3, the state, so field 22 sits at index 22 - 3 = 19 and at
    // least 20 fields are needed.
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
    // When the start time cannot be read, 0 stands in, which still makes a well-formed name.
    static const Owner self = processOf(::getpid()).value_or(Owner{currentBoot(), ::getpid(), 0});
    return self;
}

bool RecoveryStore::isRunning(const Owner &owner)
{
    if (owner.boot != currentBoot())
        return false;
    const std::optional<Owner> now = processOf(owner.pid);
    // The start time exposes a reused id: a copy from 4711 started at 98765 is not running if 4711
    // now shows 120000.
    return now && *now == owner;
}

// The inverse of ownerOfName: the result has to match namePattern, or leftCopies passes the file
// over. A kind must therefore be lowercase letters only.
QString RecoveryStore::fileOf(const Owner &owner, const QString &kind) const
{
    QString name = owner.boot + u'-' + QString::number(owner.pid) + u'-' + number(owner.started);
    if (!kind.isEmpty())
        name += u'.' + kind;
    return m_folder + u'/' + name + kSuffix;
}

QString RecoveryStore::ownFile() const { return fileOf(m_self, {}); }

bool RecoveryStore::makeFolder() const
{
    // A folder already there is accepted with the permissions it has; they are set only after
    // mkpath.
    if (QFileInfo(m_folder).isDir())
        return true;
    if (!QDir().mkpath(m_folder))
        return false;
    // The copies hold what the user typed: nobody else's business.
    return QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<RecoveryStore::Entry> RecoveryStore::leftCopies() const
{
    QList<Entry> entries;
    const QFileInfoList files =
        QDir(m_folder).entryInfoList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : files) {
        const std::optional<Owner> owner = ownerOfName(info.fileName());
        // Leaving out m_self also hides a copy this program has claimed, since its name carries
        // the same owner.
        if (!owner || *owner == m_self || isRunning(*owner))
            continue;
        entries.append({info.absoluteFilePath(), *owner, info.lastModified()});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.modified > b.modified; });
    return entries;
}

std::optional<QString> RecoveryStore::claim(const Entry &entry) const
{
    // Every claim by one process uses this same path, and rename replaces what is there, so an
    // earlier claimed copy must be out of the way first.
    const QString claimed = fileOf(m_self, kClaimed);
    // rename() is atomic: of two programs starting at once, one gets the copy
    // and the other finds it gone.
    if (std::rename(QFile::encodeName(entry.file).constData(), QFile::encodeName(claimed).constData()) != 0)
        return std::nullopt;
    return claimed;
}

// If the rename fails, the copy keeps its claimed name and turns up in leftCopies once this
// process has ended.
void RecoveryStore::release(const QString &claimed, const Entry &entry) const
{
    (void)std::rename(QFile::encodeName(claimed).constData(), QFile::encodeName(entry.file).constData());
}

QByteArray RecoveryStore::header(const Page &page)
{
    QJsonObject file;
    // A file that did not exist is stored as an empty object, which read takes to mean the same.
    if (page.file.exists) {
        // As text: JSON numbers would round 64-bit values.
        file.insert(QStringLiteral("device"), number(page.file.device));
        file.insert(QStringLiteral("inode"), number(page.file.inode));
        file.insert(QStringLiteral("size"), QString::number(page.file.size));
        file.insert(QStringLiteral("mtimeNs"), QString::number(page.file.mtimeNs));
    }
    QJsonObject object;
    object.insert(kFormatKey, kFormat);
    object.insert(QStringLiteral("path"), page.path);
    object.insert(QStringLiteral("encoding"), page.encoding);
    object.insert(QStringLiteral("bom"), page.bom);
    object.insert(QStringLiteral("lineBreaks"), page.lineBreaks);
    object.insert(QStringLiteral("file"), file);
    // Compact JSON has no line break of its own: the text starts after the first.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<RecoveryStore::Copy> RecoveryStore::read(const QString &file)
{
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = input.readAll();
    // Breaks inside JSON strings are escaped, so even a path holding one cannot end the header
    // early.
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    // Broken JSON yields an empty object, which the format check then refuses.
    const QJsonObject object = QJsonDocument::fromJson(bytes.first(end)).object();
    if (object.value(kFormatKey).toInt() != kFormat)
        return std::nullopt;
    Copy copy;
    // Missing fields do not fail the read: they become empty strings or false, and an unreadable
    // number becomes 0.
    copy.page.path = object.value(QStringLiteral("path")).toString();
    copy.page.encoding = object.value(QStringLiteral("encoding")).toString();
    copy.page.bom = object.value(QStringLiteral("bom")).toBool();
    copy.page.lineBreaks = object.value(QStringLiteral("lineBreaks")).toString();
    const QJsonObject identity = object.value(QStringLiteral("file")).toObject();
    if (!identity.isEmpty()) {
        copy.page.file.exists = true;
        copy.page.file.device = identity.value(QStringLiteral("device")).toString().toULongLong();
        copy.page.file.inode = identity.value(QStringLiteral("inode")).toString().toULongLong();
        copy.page.file.size = identity.value(QStringLiteral("size")).toString().toLongLong();
        copy.page.file.mtimeNs = identity.value(QStringLiteral("mtimeNs")).toString().toLongLong();
    }
    // Only the header and its break are cut off; later breaks belong to the text, which may be
    // empty.
    bytes.remove(0, end + 1);
    copy.text = std::move(bytes);
    return copy;
}
