/*
 * Matches file names against pattern lists and turns a picked file into the mark-up to insert. For
 * an insertion, pieceFor gets the address from addressFor, lets the tab's piece choose between
 * image and link, and hands the address to imagePiece or linkPiece for wrapping. A PatternList
 * compiles its patterns once in the constructor, and matching afterwards only reads them.
 */
#include "core/filepanelpieces.h"

#include <QDir>
#include <QFileInfo>

namespace FilePanelPieces {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QRegularExpression wildcard(const QString &pattern)
{
    // The converted expression is anchored at both ends, so "*.htm" does not match "page.html".
    QRegularExpression expression(QRegularExpression::wildcardToRegularExpression(pattern),
                                  QRegularExpression::CaseInsensitiveOption);
    expression.optimize();
    return expression;
}

QString cleanFolder(const QString &folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

// Two spellings of one folder (through a symbolic link, say) count as the
// same folder.
bool sameFolder(const QString &a, const QString &b)
{
    if (cleanFolder(a) == cleanFolder(b))
        return true;
    // The canonical path is empty for a folder that does not exist; without the check, two
    // different missing folders would compare as equal.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

const std::array<Tab, 3> &tabs()
{
    static const std::array<Tab, 3> table{{
        {"Images", "*.jpg;*.gif;*.tif", Piece::Image},
        {" HTML Files", "*.htm;*.html", Piece::Link},
        {"Other Files", "*.*", Piece::Link},
    }};
    return table;
}

const Tab &tabAt(int index)
{
    // Index 2 gives table position 1, while 0, 4 or a negative index falls through to the last
    // tab.
    if (index >= 1 && index <= int(tabs().size()))
        return tabs()[std::size_t(index - 1)];
    return tabs().back();
}

// The list "*.jpg; ;*.*" becomes three entries: "*.jpg", "*.*" and the shortened "*", which is
// tried only on names without a dot. The blank part is skipped after trimming.
PatternList::PatternList(const QString &patternList)
{
    const QStringList patterns = patternList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString pattern : patterns) {
        pattern = pattern.trimmed();
        if (pattern.isEmpty())
            continue;
        m_patterns.append({wildcard(pattern), false});
        // A name without an extension still matches "name.*", as on the
        // system these patterns come from.
        if (pattern.endsWith(QLatin1String(".*")))
            m_patterns.append({wildcard(pattern.chopped(2)), true});
    }
}

bool PatternList::matches(const QString &fileName) const
{
    const bool withoutDot = !fileName.contains(QLatin1Char('.'));
    for (const Compiled &pattern : m_patterns) {
        // The flag keeps a shortened pattern away from dotted names: "*b.*" also stores "*b",
        // which would otherwise accept "a.b".
        if ((!pattern.onlyWithoutDot || withoutDot) && pattern.expression.match(fileName).hasMatch())
            return true;
    }
    return false;
}

QString escapeName(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            escaped += QLatin1String("&quot;");
        else if (c == QLatin1Char('<'))
            escaped += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QLatin1String("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

QString imagePiece(const QString &address)
{
    return kCrLf + QLatin1String("<IMG SRC=\"") + escapeName(address) + QLatin1String("\">") + kCrLf;
}

QString linkPiece(const QString &address, const QString &text)
{
    return kCrLf + QLatin1String("<A HREF=\"") + escapeName(address) + QLatin1String("\">") + escapeName(text) +
           QLatin1String("</A>") + kCrLf;
}

QString addressFor(const QString &filePath, const QString &pageFileName)
{
    const QFileInfo file(filePath);
    // Without a page file there is no folder to be relative to, so the name stands alone.
    if (pageFileName.isEmpty())
        return file.fileName();
    const QFileInfo page(pageFileName);
    // When the two folders are one reached through a symbolic link, this gives the bare name,
    // where the textual path below would climb out and back in. For differing folders, page
    // /site/a/index.htm and file /site/img/me.gif give "../img/me.gif".
    if (sameFolder(page.absolutePath(), file.absolutePath()))
        return file.fileName();
    // Worked out on the paths as written, not through links: the browser
    // resolves the address from the page's path as it was saved.
    return QDir(cleanFolder(page.absolutePath()))
        .relativeFilePath(cleanFolder(file.absolutePath()) + QLatin1Char('/') + file.fileName());
}

QString pieceFor(int index, const QString &filePath, const QString &pageFileName)
{
    const QString address = addressFor(filePath, pageFileName);
    if (tabAt(index).piece == Piece::Image)
        return imagePiece(address);
    return linkPiece(address, QFileInfo(filePath).fileName());
}

} // namespace FilePanelPieces
