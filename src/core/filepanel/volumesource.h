#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One mounted volume as the drive list shows it.
struct Volume
{
    QString rootPath; // cleaned, no trailing slash except for "/"
    QString label;    // the file system's name, or the share of a network mount; may be empty
};

// Where the file panel learns about volumes. The system's one reads the
// mounted volumes; tests give their own folders as volumes.
class VolumeSource
{
public:
    virtual ~VolumeSource() = default;

    virtual QList<Volume> volumes() const = 0;
    virtual QString homeFolder() const = 0;
    // Whether the volume is there to be opened: still mounted and ready.
    virtual bool isAvailable(const QString &rootPath) const = 0;
    // Whether a folder may be entered and read by this user.
    virtual bool canOpenFolder(const QString &folder) const;
};

// The volumes a user would recognise as drives, from QStorageInfo.
class SystemVolumeSource : public VolumeSource
{
public:
    QList<Volume> volumes() const override;
    QString homeFolder() const override;
    bool isAvailable(const QString &rootPath) const override;

    // The root volume, local disks and removable media, network shares; not
    // the pseudo and system file systems of the running system.
    static bool isUserVolume(const QString &rootPath, const QByteArray &fileSystemType, const QByteArray &device);
};
