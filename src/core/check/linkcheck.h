#pragma once

#include "core/check/pageproblem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Checks the page's local addresses against the disk: every SRC, HREF,
// BACKGROUND, FORM ACTION and CSS url() (in <STYLE> and in style=) that names
// a file, resolved from the page's own file as a browser resolves it (HTML
// character references, percent-encoded bytes, "..", <BASE HREF>, the query
// and fragment cut off), and every fragment into the page against its IDs
// and NAMEs. Remote addresses are never looked at and nothing goes onto the
// network. Pure apart from reading the file system (stat and folder
// listings); safe on any thread, one page per call.
namespace LinkCheck {

struct Result
{
    QList<PageProblem> problems; // ordered by start
    // The folders the addresses name (each target's folder, or the nearest
    // folder that is there for a target that is not), at most
    // kMaxWatchedFolders, in the order the page names them: a change there
    // can change the result.
    QStringList folders;
    // The page has no file, and relative addresses were left unchecked.
    bool unsaved = false;
};

inline constexpr int kMaxWatchedFolders = 64;
inline constexpr int kMaxProblems = 10000;

// text: the whole page; pageFile: its file as NativePath holds it, empty
// while it has none.
Result check(QStringView text, const QString &pageFile);

// What the user is told. address is the address as the page writes it (its
// query and fragment cut off), path a path as NativePath holds it.
QString missingText(const QString &address, const QString &lookedFor);
QString caseText(const QString &written, const QString &onDisk);
QString localOnlyText(const QString &address);
QString missingFragmentText(const QString &name);
// The margin's note for a page that has no file yet.
inline QString unsavedText() { return QStringLiteral("Save the page to check its links"); }

} // namespace LinkCheck
