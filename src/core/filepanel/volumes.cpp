/*
 * Keeps the list of volumes and, for each volume root, the folder last shown there. The
 * constructor fills the list and refresh replaces it; rootOf matches folders against it, so
 * homeRoot and remember depend on how fresh it is. Opening asks the source about the volume's
 * present state, starts from currentFolder and climbs while that folder is missing. It stores
 * nothing: only remember records a folder.
 */
#include "core/filepanel/volumes.h"

#include "core/files/nativepath.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool lies(const QString &folder, const QString &root)
{
    // Equality is settled first because folder.at(root.size()) below would then be past the end.
    // The slash test keeps /media/usb2 from counting as part of /media/usb.
    if (folder == root || root == QDir::rootPath())
        return folder.startsWith(root);
    return folder.startsWith(root) && folder.at(root.size()) == QLatin1Char('/');
}

} // namespace

Volumes::Volumes(std::unique_ptr<VolumeSource> source)
    : m_source(std::move(source))
{
    refresh();
}

void Volumes::refresh() { m_list = m_source->volumes(); }

QString Volumes::entryText(const Volume &volume)
{
    if (volume.label.isEmpty())
        return volume.rootPath;
    return volume.rootPath + QLatin1String("  [") + volume.label + QLatin1Char(']');
}

QString Volumes::homeFolder() const { return QDir::cleanPath(m_source->homeFolder()); }

QString Volumes::homeRoot() const { return rootOf(homeFolder()); }

QString Volumes::rootOf(const QString &folder) const
{
    const QString clean = QDir::cleanPath(folder);
    QString best;
    for (const Volume &volume : m_list) {
        if (lies(clean, volume.rootPath) && volume.rootPath.size() > best.size())
            best = volume.rootPath;
    }
    return best;
}

QString Volumes::currentFolder(const QString &rootPath) const
{
    const auto found = m_currentFolders.constFind(rootPath);
    if (found != m_currentFolders.constEnd())
        return *found;
    if (rootPath == homeRoot())
        return homeFolder();
    return rootPath;
}

void Volumes::remember(const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    const QString root = rootOf(clean);
    // A folder on no listed volume has no key to be stored under, so it is dropped.
    if (!root.isEmpty())
        m_currentFolders.insert(root, clean);
}

Volumes::Opened Volumes::open(const QString &rootPath) const
{
    if (!m_source->isAvailable(rootPath) || !NativePath::isFolder(rootPath))
        return {OpenError::DeviceUnavailable, {}};
    QString folder = currentFolder(rootPath);
    // A folder removed since it was shown gives way to the nearest one above it.
    while (folder != rootPath && !NativePath::isFolder(folder))
        folder = QFileInfo(folder).path();
    if (!m_source->canOpenFolder(folder))
        return {OpenError::Other, {}};
    return {OpenError::None, folder};
}
