#pragma once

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

// '"', '<' and '>' written as character references so the tag stays a tag;
// everything else as it stands.
QString escapeName(const QString &text);

// CR LF <IMG SRC="address"> CR LF
QString imagePiece(const QString &address);
// CR LF <A HREF="address">text</A> CR LF
QString linkPiece(const QString &address, const QString &text);

// How the page refers to a picked file: the name alone when the page has no
// file yet or lives in the file's folder, otherwise the path relative to the
// page's folder with forward slashes ("images/me.jpg", "../other/page.html").
QString addressFor(const QString &filePath, const QString &pageFileName);

// The whole piece a double-click on filePath inserts while tab `index` (from 1)
// is selected. A link's text is the file's name alone.
QString pieceFor(int index, const QString &filePath, const QString &pageFileName);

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
