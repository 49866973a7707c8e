#pragma once

#include <QByteArrayView>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <array>

// What the file panel knows without any widget: its tabs and their patterns,
// how a file name is matched against a pattern list, and the mark-up a picked
// file turns into.
namespace FilePanelPieces {

enum class Piece { Image, Link };

struct Tab
{
    const char *caption;
    const char *pattern; // one or more patterns separated by ";"
    Piece piece;
};

// The tabs in order; the tab strip's index from 1 is the position here plus one.
const std::array<Tab, 3> &tabs();
// The tab for an index from 1; an index outside 1..3 is treated like tab 3
// (a link), as every index but 1 inserts a link.
const Tab &tabAt(int index);

// A ";"-separated list of file patterns, read once for matching many names.
// Letters are compared without regard to case. "*" and "?" are wildcards; a
// pattern ending in ".*" also matches a name without any dot, so "*.*"
// matches every file.
class PatternList
{
public:
    explicit PatternList(const QString &patternList);
    bool matches(const QString &fileName) const;

private:
    struct Compiled
    {
        QRegularExpression expression;
        bool onlyWithoutDot;
    };
    QList<Compiled> m_patterns;
};

// The page an inserted address is written into: its own file (empty while it
// has none) and whether it is written as UTF-8, which holds every letter as it
// is; other encodings get the letters of an address percent-encoded.
struct Page
{
    QString fileName;
    bool utf8 = true;
};

// How the file list shows a name given by its bytes, as file managers do: as
// UTF-8, a byte that is not part of valid UTF-8 as U+FFFD; line breaks and
// other control characters as spaces, so the name stays on one line.
QString displayName(QByteArrayView fileName);

// '&', '"', '<' and '>' as character references, for an attribute value or
// the text between tags.
QString escapeHtml(const QString &text);

// CR LF <IMG SRC="address"> CR LF, the address escaped for the attribute.
QString imagePiece(const QString &address);
// CR LF <A HREF="address">text</A> CR LF; the text escaped and on one line.
QString linkPiece(const QString &address, const QString &text);

// How the page refers to the file fileName (its bytes, as the file system
// holds them) in folder (a path as NativePath holds it): the name alone when the page has no file yet or lives
// in that folder, otherwise the path relative to the page's folder with
// forward slashes ("images/me.jpg", "../other/page.html"). Each part is
// percent-encoded where a URL needs it, from its bytes: space, "#", "?", "%",
// control characters, bytes that are not valid UTF-8, and non-ASCII letters
// unless the page is UTF-8. Not yet escaped for HTML.
QString addressFor(const QString &folder, QByteArrayView fileName, const Page &page);

// The whole piece a double-click on a file inserts while tab `index` (from 1)
// is selected. A link's text is the file's name alone, as the list shows it.
QString pieceFor(int index, const QString &folder, QByteArrayView fileName, const Page &page);

namespace Texts {
inline QString driveError() { return QStringLiteral("The drive that you indicated is invaild, please try again"); }
inline QString driveErrorTitle() { return QStringLiteral("Drive Error"); }
inline QString unknownError()
{
    return QStringLiteral("You have done something, but I don't know what it is, please contact the software vendor");
}
inline QString unknownErrorTitle() { return QStringLiteral("Unknown Error"); }
inline QString tabStripName() { return QStringLiteral("File types"); }
inline QString driveListName() { return QStringLiteral("Drive"); }
inline QString folderListName() { return QStringLiteral("Folders"); }
inline QString fileListName() { return QStringLiteral("Files"); }
} // namespace Texts

} // namespace FilePanelPieces
