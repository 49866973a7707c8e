#pragma once

#include "core/search/search.h"

#include <QString>

// What the Find dialog's four buttons do, over two small ports (the editor and
// the dialog) so that tables of cases drive them without a window.
namespace Search {

// The dialog's texts, in one place.
namespace Texts {
inline QString title() { return QStringLiteral("Search & Replace"); }
inline QString findWhat() { return QStringLiteral("Find What"); }
inline QString replaceWith() { return QStringLiteral("Replace with"); }
inline QString find() { return QStringLiteral("Find"); }
inline QString findAgain() { return QStringLiteral("Find Again"); }
inline QString replace() { return QStringLiteral("Replace"); }
inline QString replaceAll() { return QStringLiteral("Replace All"); }
inline QString cancel() { return QStringLiteral("Cancel"); }
inline QString caseSensitive() { return QStringLiteral("Case sensitive"); }
inline QString notFound() { return QStringLiteral("String not found"); }
inline QString doneReplacing() { return QStringLiteral("Done replacing"); }
inline QString replaceAllTooLarge()
{
    return QStringLiteral("Replace All would make the page too large to hold in memory. Nothing was replaced.");
}
} // namespace Texts

struct Press;

// The editor as the buttons see it.
class Editor
{
public:
    virtual ~Editor() = default;
    // The whole text, read afresh; the view stays valid until the text changes.
    virtual QStringView text() = 0;
    // search() over the text as it is now; an editor that can search its own
    // storage gives the same answer without handing out the whole text.
    virtual qsizetype search(qsizetype start, QStringView findText, Qt::CaseSensitivity cs)
    {
        return Search::search(start, text(), findText, cs);
    }
    virtual qsizetype selectionStart() = 0;
    virtual qsizetype selectionLength() = 0;
    // Replaces the selection (inserts at the caret when there is none).
    virtual void replaceSelection(const QString &text) = 0;
    // Applies an edit as one undoable step and puts the caret at edit.caret.
    virtual void applyEdit(const TextEdit &edit) = 0;
    virtual void select(qsizetype start, qsizetype length) = 0;
    virtual void focusEditor() = 0;
    virtual void activateMainWindow() = 0;
    // Whether a Replace All result of this size can be held, with the copies
    // the editor makes of it; asked before any of it is built.
    virtual bool canHold(const ReplaceAllSize &size)
    {
        (void)size;
        return true;
    }
    // A press ran out of memory: the page is to be kept safe and the user told.
    virtual void outOfMemory() { }
    // Replace All as replaceAllEdit computes it over text(), applied through
    // applyEdit; false, with nothing changed, when canHold refuses the result.
    // An editor that holds its text as UTF-8 may compute it there instead.
    virtual bool replaceAll(qsizetype searchPos, const Press &press);
};

// The dialog as the buttons see it.
class Dialog
{
public:
    virtual ~Dialog() = default;
    // An OK box with no title of its own.
    virtual void showMessage(const QString &text) = 0;
    virtual void setReplaceButtonsEnabled(bool enabled) = 0;
    virtual void hideDialog() = 0;
};

// What one press of a button reads from the dialog.
struct Press
{
    QString findText;
    QString replacement;
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
};

// Outlives the dialog window: closing the window keeps SearchPos.
struct State
{
    qsizetype SearchPos = 0; // 1-based position of the last match, 0 for none
};

void FindButton_Click(State &state, Editor &editor, Dialog &dialog, const Press &press);
void FindNextButton_Click(State &state, Editor &editor, Dialog &dialog, const Press &press);
void ReplaceButton_Click(State &state, Editor &editor, Dialog &dialog, const Press &press);
void ReplaceAllButton_Click(State &state, Editor &editor, Dialog &dialog, const Press &press);

} // namespace Search
