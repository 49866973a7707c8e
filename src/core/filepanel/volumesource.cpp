/*
 * Decides which mounted file systems count as drives and whether a volume or folder can be opened
 * now. The volume list comes from QStorageInfo, filtered by isUserVolume, then freed of repeated
 * mount points, labelled and sorted. Availability is looked up afresh for each call, so it can
 * notice a volume that was unmounted after the list was made.
 */
#include "core/filepanel/volumesource.h"

#include "core/files/nativepath.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <unistd.h>

bool VolumeSource::canOpenFolder(const QString &folder) const
{
    // Listing a folder's entries takes read permission and entering it takes execute permission,
    // so both are required.
    return NativePath::isFolder(folder) && ::access(NativePath::toBytes(folder).constData(), R_OK | X_OK) == 0;
}

QList<Volume> SystemVolumeSource::volumes() const
{
    QList<Volume> result;
    const QList<QStorageInfo> mounted = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &storage : mounted) {
        if (!storage.isValid())
            continue;
        const QString root = QDir::cleanPath(storage.rootPath());
        if (!isUserVolume(root, storage.fileSystemType(), storage.device()) || !QFileInfo(root).isDir())
            continue;
        // The first entry for a mount point is kept, so each root path appears once in the result.
        bool known = false;
        for (const Volume &volume : result)
            known = known || volume.rootPath == root;
        if (known)
            continue;
        QString label = storage.name();
        const QByteArray device = storage.device();
        if (label.isEmpty() && !device.startsWith('/'))
            label = QString::fromLocal8Bit(device); // a network share: server:/path or //server/share
        result.append({root, label});
    }
    std::sort(result.begin(), result.end(), [](const Volume &a, const Volume &b) { return a.rootPath < b.rootPath; });
    // "/" sorts before every other absolute path, so looking at the first entry is enough to tell
    // whether the root is missing.
    if (result.isEmpty() || result.first().rootPath != QDir::rootPath())
        result.prepend({QDir::rootPath(), {}});
    return result;
}

QString SystemVolumeSource::homeFolder() const { return QDir::cleanPath(QDir::homePath()); }

bool SystemVolumeSource::isAvailable(const QString &rootPath) const
{
    const QStorageInfo storage(rootPath);
    // A folder left behind by an unmounted volume belongs to the volume above it.
    return storage.isValid() && storage.isReady() && QDir::cleanPath(storage.rootPath()) == rootPath;
}

bool SystemVolumeSource::isUserVolume(const QString &rootPath, const QByteArray &fileSystemType,
                                      const QByteArray &device)
{
    if (rootPath == QDir::rootPath())
        return true;
    static const char *const systemFolders[] = {"/proc", "/sys",     "/dev",      "/run", "/boot",   "/snap",
                                                "/efi",  "/var/lib", "/var/snap", "/tmp", "/var/tmp"};
    // Media mounted below /run/media/ are exempt from the /run entry, but still have to pass the
    // type and device tests further down.
    const bool removableMedia = rootPath.startsWith(QLatin1String("/run/media/"));
    for (const char *folder : systemFolders) {
        const QLatin1String prefix(folder);
        // The added slash limits the match to whole path parts: /boot/efi is excluded, /bootstrap
        // is not.
        if (!removableMedia && (rootPath == prefix || rootPath.startsWith(prefix + QLatin1Char('/'))))
            return false;
    }
    static const char *const networkTypes[] = {"nfs",        "nfs4",      "cifs",  "smb3",       "smbfs",
                                               "fuse.sshfs", "9p",        "davfs", "fuse.davfs", "fuse.rclone",
                                               "ceph",       "glusterfs", "afs"};
    // This has to come before the "fuse." test below, which would otherwise turn away fuse.sshfs
    // and the other network types with that prefix.
    for (const char *type : networkTypes) {
        if (fileSystemType == type)
            return true;
    }
    // Snap packages and other images mounted from squashfs are not drives.
    if (fileSystemType == "squashfs" || fileSystemType.startsWith("fuse.") || fileSystemType == "overlay")
        return false;
    return device.startsWith("/dev/");
}
