#pragma once

#include "core/filepanel/volumesource.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

// The drives the panel offers and the folder it last showed on each, the way
// the system the panel comes from keeps a current directory per drive. The
// volume holding the home directory plays drive C:, and the home directory
// is its first current folder.
class Volumes
{
public:
    enum class OpenError {
        None,
        DeviceUnavailable, // gone, not ready, not mounted any more
        Other,             // such as permission denied
    };
    struct Opened
    {
        OpenError error = OpenError::None;
        QString folder;
    };

    explicit Volumes(std::unique_ptr<VolumeSource> source);

    // Reads the mounted volumes again; the folders remembered stay.
    void refresh();
    const QList<Volume> &list() const { return m_list; }
    // The text of a drive list entry: the root path, then the label if any.
    static QString entryText(const Volume &volume);

    QString homeFolder() const;
    QString homeRoot() const;
    // The listed volume a folder lies on (the longest root above it), or empty.
    QString rootOf(const QString &folder) const;

    // The folder last shown on that volume: the home directory for the home
    // volume and the root for any other before it was visited.
    QString currentFolder(const QString &rootPath) const;
    void remember(const QString &folder);

    // Opens a volume at its current folder (or the nearest folder above it
    // that still exists) or tells why it cannot be opened.
    Opened open(const QString &rootPath) const;

private:
    std::unique_ptr<VolumeSource> m_source;
    QList<Volume> m_list;
    QHash<QString, QString> m_currentFolders;
};
