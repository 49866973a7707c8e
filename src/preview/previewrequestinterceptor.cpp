#include "preview/previewrequestinterceptor.h"

#include <QDir>
#include <QFileInfo>

namespace {

using Type = QWebEngineUrlRequestInfo::ResourceType;

bool hasSuffix(const QFileInfo &file, std::initializer_list<QLatin1StringView> suffixes)
{
    const QString suffix = file.suffix();
    for (QLatin1StringView candidate : suffixes) {
        if (suffix.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// What the engine shows as a document of its own.
bool isPage(const QFileInfo &file)
{
    using namespace Qt::StringLiterals;
    return hasSuffix(file, {"htm"_L1, "html"_L1, "shtml"_L1, "xht"_L1, "xhtml"_L1, "svg"_L1});
}

// The engine runs any file as a script; one that is not tells its first words
// to the page's script in the error it raises.
bool isScript(const QFileInfo &file)
{
    using namespace Qt::StringLiterals;
    return hasSuffix(file, {"js"_L1, "mjs"_L1});
}

// Inside folder or one of the folders below it, after following links, so a
// link inside the page's folder cannot lead the page out of it.
bool isInside(const QFileInfo &file, const QString &folder)
{
    const QString path = file.canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (path.isEmpty() || root.isEmpty())
        return false;
    return path.startsWith(root.endsWith(u'/') ? root : root + u'/');
}

} // namespace

void PreviewRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!allows(info.resourceType(), info.requestUrl(), info.firstPartyUrl()))
        info.block(true);
}

bool PreviewRequestInterceptor::allows(Type type, const QUrl &url, const QUrl &pageUrl)
{
    // Only local files: no web address, WebSocket or other scheme, whatever the
    // page asks for. Addresses the page makes itself (data:, blob:) never come here.
    if (!url.isLocalFile())
        return false;
    if (type == Type::ResourceTypeMainFrame)
        return true; // the page itself, or one its links lead to
    const QFileInfo file(url.toLocalFile());
    // A folder comes as a listing the page's script could read.
    if (file.isDir())
        return false;

    switch (type) {
    case Type::ResourceTypeSubFrame:
    case Type::ResourceTypeObject:
        // A frame's document is open to the page's script, as all local files
        // share one origin: only the site's own pages, in the page's folder
        // or below it.
        return pageUrl.isLocalFile() && isPage(file) && isInside(file, QFileInfo(pageUrl.toLocalFile()).absolutePath());
    case Type::ResourceTypeScript:
    case Type::ResourceTypeWorker: return isScript(file);
    case Type::ResourceTypeStylesheet:
    case Type::ResourceTypeImage:
    case Type::ResourceTypeFontResource:
    case Type::ResourceTypeMedia:
    case Type::ResourceTypeFavicon:
        // Shown, not read: the engine takes only real style sheets, pictures,
        // fonts and sound, from wherever the page keeps them.
        return true;
    default:
        // fetch, XMLHttpRequest, beacons, pings, prefetches, shared and service
        // workers, reports, the files an XSLT sheet pulls in: script reading
        // files, or nothing a page needs.
        return false;
    }
}
