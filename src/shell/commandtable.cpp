/*
 * Holds the fixed tables behind the main window's menus, toolbar and keys, and the look-ups into
 * them. A command is one row that ties an Operation to an FrmCode member function and to what
 * shows it: a menu entry, a toolbar position with its picture, or keys alone. Rows refer to the
 * other tables by value: menu repeats a name from menus(), image is a picture number in
 * imageList(). Nothing here checks these links, so a renamed menu or renumbered picture must be
 * changed on both sides. The tables are built on first use and stay unchanged, so references and
 * pointers into them remain valid while the program runs.
 */
#include "shell/commandtable.h"

#include "shell/frmcode.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace CommandTable {

// Row order counts: the entries of a menu follow the order of their rows, and the look-ups below
// take the first row that matches. No two rows share an operation or a non-zero button; a new row
// must keep to that, or the later of the two would not be found. Within a row the fields must
// follow the order of Command's declaration, as C++ requires of designated initializers.
const std::vector<Command> &commands()
{
    using O = Operation;
    using F = FrmCode;
    // Built at the first call and shared by later ones. Being const it never reallocates, which
    // lets command() and buttonCommand() return pointers into it. The handlers are pointers to
    // members, so the caller supplies the FrmCode object to run them on.
    static const std::vector<Command> table{
        // The window shortcuts are the keys every desktop editor has; the window
        // answers them without showing them in any menu.
        {.operation = O::NewDocument,
         .handler = &F::NewDocument,
         .menu = u"MnuFile"_s,
         .entry = u"MnuFileNew"_s,
         .caption = u"&New"_s,
         .button = 1,
         .toolTip = u"New"_s,
         .image = 1,
         .windowShortcut = u"Ctrl+N"_s},
        {.operation = O::OpenDocument,
         .handler = &F::OpenDocument,
         .menu = u"MnuFile"_s,
         .entry = u"MnuFileOpen"_s,
         .caption = u"&Open"_s,
         .button = 2,
         .toolTip = u"Open"_s,
         .image = 2,
         .windowShortcut = u"Ctrl+O"_s},
        {.operation = O::SaveDocument,
         .handler = &F::SaveDocument,
         .menu = u"MnuFile"_s,
         .entry = u"MnuFileSave"_s,
         .caption = u"&Save"_s,
         .button = 3,
         .toolTip = u"Save"_s,
         .image = 3,
         .windowShortcut = u"Ctrl+S"_s},
        {.operation = O::SaveDocumentAs,
         .handler = &F::SaveDocumentAs,
         .menu = u"MnuFile"_s,
         .entry = u"MnuFileSaveAs"_s,
         .caption = u"S&ave As"_s},
        {.operation = O::CloseDocument,
         .handler = &F::CloseDocument,
         .menu = u"MnuFile"_s,
         .entry = u"MnuFileClose"_s,
         .caption = u"&Close"_s},
        {.operation = O::PrintDocument,
         .handler = &F::PrintDocument,
         .menu = u"MnuFile"_s,
         .entry = u"MnuFilePrint"_s,
         .caption = u"&Print"_s,
         .separatorAbove = u"MnuFileBreak"_s,
         .button = 4,
         .toolTip = u"Print"_s,
         .image = 4,
         .windowShortcut = u"Ctrl+P"_s},
        {.operation = O::Exit,
         .handler = &F::MnuFileExit_Click,
         .menu = u"MnuFile"_s,
         .entry = u"MnuFileExit"_s,
         .caption = u"E&xit"_s,
         .separatorAbove = u"MnuFileBreak2"_s,
         .windowShortcut = u"Ctrl+Q"_s},
        {.operation = O::CutText,
         .handler = &F::CutText,
         .menu = u"MnuEdit"_s,
         .entry = u"MnuEditCut"_s,
         .caption = u"&Cut"_s,
         .shortcut = u"Ctrl+X"_s,
         .button = 9,
         .toolTip = u"Cut"_s,
         .image = 5},
        {.operation = O::CopyText,
         .handler = &F::CopyText,
         .menu = u"MnuEdit"_s,
         .entry = u"MnuEditCopy"_s,
         .caption = u"Co&py"_s,
         .shortcut = u"Ctrl+C"_s,
         .button = 10,
         .toolTip = u"Copy"_s,
         .image = 6},
        {.operation = O::PasteText,
         .handler = &F::PasteText,
         .menu = u"MnuEdit"_s,
         .entry = u"MnuEditPaste"_s,
         .caption = u"&Paste"_s,
         .shortcut = u"Ctrl+V"_s,
         .button = 11,
         .toolTip = u"Paste"_s,
         .image = 7},
        {.operation = O::DeleteText,
         .handler = &F::DeleteText,
         .menu = u"MnuEdit"_s,
         .entry = u"MnuEditDelete"_s,
         .caption = u"&Delete"_s,
         .separatorAbove = u"MnuEditSep"_s,
         .button = 14,
         .toolTip = u"Delete"_s,
         .image = 11},
        {.operation = O::ShowFind,
         .handler = &F::ShowFind,
         .menu = u"MnuEdit"_s,
         .entry = u"MnuEditFind"_s,
         .caption = u"&Find/Replace"_s,
         .button = 12,
         .toolTip = u"Find"_s,
         .image = 8,
         .windowShortcut = u"Ctrl+F"_s},
        // No menu entry: F3 does what the Find dialog's Find Again button does.
        {.operation = O::FindAgain, .handler = &F::FindAgain, .windowShortcut = u"F3"_s},
        {.operation = O::SelectAll,
         .handler = &F::MnuEditSelect_Click,
         .menu = u"MnuEdit"_s,
         .entry = u"MnuEditSelect"_s,
         .caption = u"&Select All"_s},
        {.operation = O::ViewAsWebpage,
         .handler = &F::ViewAsWebpage,
         .menu = u"MnuView"_s,
         .entry = u"MnuViewView"_s,
         .caption = u"&View As Webpage"_s,
         .button = 7,
         .toolTip = u"View as webpage"_s,
         .image = 21},
        {.operation = O::InsertBold,
         .handler = &F::InsertBold,
         .menu = u"MnuInsert"_s,
         .entry = u"MnuInsertBold"_s,
         .caption = u"&Bold"_s,
         .button = 16,
         .toolTip = u"Bold"_s,
         .image = 12},
        {.operation = O::InsertItalics,
         .handler = &F::InsertItalics,
         .menu = u"MnuInsert"_s,
         .entry = u"MnuInsertItalics"_s,
         .caption = u"&Italics"_s,
         .button = 17,
         .toolTip = u"Italics"_s,
         .image = 13},
        {.operation = O::InsertCentre,
         .handler = &F::InsertCentre,
         .menu = u"MnuInsert"_s,
         .entry = u"MnuInsertCentre"_s,
         .caption = u"&Centre"_s,
         .button = 18,
         .toolTip = u"Center"_s,
         .image = 14},
        {.operation = O::ShowWizard,
         .handler = &F::ShowWizard,
         .menu = u"MnuHelp"_s,
         .entry = u"MnuHelpWizard"_s,
         .caption = u"&HTML Wizard"_s,
         .button = 6,
         .toolTip = u"HTML Wizard"_s,
         .image = 19},
        // The Help entry is hidden; toolbar button 20 runs it.
        {.operation = O::ShowHelp,
         .handler = &F::ShowHelp,
         .menu = u"MnuHelp"_s,
         .entry = u"MnuHelpHelp"_s,
         .caption = u"&Help"_s,
         .separatorAbove = u"MnuHelpSep"_s,
         .visible = false,
         .button = 20,
         .toolTip = u"Help!"_s,
         .image = 18},
        {.operation = O::About,
         .handler = &F::MnuHelpAbout_Click,
         .menu = u"MnuHelp"_s,
         .entry = u"MnuHelpAbout"_s,
         .caption = u"&About"_s},
        // Keys alone: the caret to the next and previous mistake the page check found.
        {.operation = O::NextProblem, .handler = &F::NextProblem, .windowShortcut = u"F8"_s},
        {.operation = O::PreviousProblem, .handler = &F::PreviousProblem, .windowShortcut = u"Shift+F8"_s},
        // The desktop's zoom keys for the page; the wheel's Ctrl zoom does the same steps.
        {.operation = O::ZoomIn, .handler = &F::ZoomIn, .windowShortcut = u"Ctrl+=; Ctrl++"_s},
        {.operation = O::ZoomOut, .handler = &F::ZoomOut, .windowShortcut = u"Ctrl+-"_s},
        {.operation = O::ZoomReset, .handler = &F::ZoomReset, .windowShortcut = u"Ctrl+0"_s},
    };
    return table;
}

const std::vector<Menu> &menus()
{
    // The names are what the menu field of a command repeats: "MnuEdit" on the CutText row leads
    // to "&Edit" here. Commands with an empty menu, such as FindAgain, match none of these.
    static const std::vector<Menu> table{
        {u"MnuFile"_s, u"&File"_s},     {u"MnuEdit"_s, u"&Edit"_s}, {u"MnuView"_s, u"&View"_s},
        {u"MnuInsert"_s, u"&Insert"_s}, {u"MnuHelp"_s, u"&Help"_s},
    };
    return table;
}

// Gives null for Operation::None, which no row holds, so the result has to be tested before use.
// The row still belongs to the table and must not be deleted.
const Command *command(Operation operation)
{
    const auto &table = commands();
    // The operation is searched for, not used as an index: None takes value 0 in the enum but has
    // no row, so SaveDocument, value 3, stands at index 2. The search also keeps working when rows
    // are reordered for the menus.
    const auto it =
        std::find_if(table.begin(), table.end(), [operation](const Command &c) { return c.operation == operation; });
    return it == table.end() ? nullptr : &*it;
}

// Positions 5, 8, 13, 15 and 19 are held by no row and give null, the same answer as a number out
// of range; position 9 gives the CutText row.
const Command *buttonCommand(int number)
{
    // The lower bound matters: rows without a button carry 0, so a search for 0 would stop at
    // SaveDocumentAs, the first such row, instead of finding nothing.
    if (number < 1 || number > kToolbarButtons)
        return nullptr;
    const auto &table = commands();
    const auto it = std::find_if(table.begin(), table.end(), [number](const Command &c) { return c.button == number; });
    return it == table.end() ? nullptr : &*it;
}

// Picture n stands at index n - 1, so a command's image 19 is element 18, "tools-wizard". An image
// of 0 means no picture and has no element here. The empty slots keep the later numbers in place;
// they hold empty strings, not null pointers.
const std::array<Image, 21> &imageList()
{
    // Pictures the toolbar does not show keep an empty slot.
    static const std::array<Image, 21> images{{
        {1, "document-new", ":/icons/new.svg"},
        {2, "document-open", ":/icons/open.svg"},
        {3, "document-save", ":/icons/save.svg"},
        {4, "document-print", ":/icons/print.svg"},
        {5, "edit-cut", ":/icons/cut.svg"},
        {6, "edit-copy", ":/icons/copy.svg"},
        {7, "edit-paste", ":/icons/paste.svg"},
        {8, "edit-find", ":/icons/find.svg"},
        {9, "", ""},
        {10, "", ""},
        {11, "edit-delete", ":/icons/delete.svg"},
        {12, "format-text-bold", ":/icons/bold.svg"},
        {13, "format-text-italic", ":/icons/italics.svg"},
        {14, "format-justify-center", ":/icons/center.svg"},
        {15, "", ""},
        {16, "", ""},
        {17, "", ""},
        {18, "help-contents", ":/icons/help.svg"},
        {19, "tools-wizard", ":/icons/wizard.svg"},
        {20, "", ""},
        {21, "text-html", ":/icons/view-webpage.svg"},
    }};
    return images;
}

} // namespace CommandTable
