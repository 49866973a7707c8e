#pragma once

#include "core/filepanel/volumes.h"

#include <QSet>

// Volumes rooted in folders of a temporary tree, with volumes that cannot be
// opened and folders that cannot be entered chosen by the test.
class FolderVolumes : public VolumeSource
{
public:
    QList<Volume> list;
    QString home;
    QSet<QString> unavailable;
    QSet<QString> denied;

    QList<Volume> volumes() const override { return list; }
    QString homeFolder() const override { return home; }
    bool isAvailable(const QString &rootPath) const override { return !unavailable.contains(rootPath); }
    bool canOpenFolder(const QString &folder) const override
    {
        return !denied.contains(folder) && VolumeSource::canOpenFolder(folder);
    }
};
