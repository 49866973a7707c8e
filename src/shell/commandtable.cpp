#include "shell/commandtable.h"

#include "shell/frmcode.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace CommandTable {

const std::vector<Command> &commands()
{
    using O = Operation;
    using F = FrmCode;
    // clang-format off
    static const std::vector<Command> table{
        // The window shortcuts are the keys every desktop editor has; the window
        // answers them without showing them in any menu.
        // operation         handler                  menu          entry               caption               shortcut   separator above  shown  button  tool tip                 image  window shortcut
        {O::NewDocument,    &F::NewDocument,         u"MnuFile"_s, u"MnuFileNew"_s,    u"&New"_s,            {},        {},              true,  1,  u"New"_s,                1, u"Ctrl+N"_s},
        {O::OpenDocument,   &F::OpenDocument,        u"MnuFile"_s, u"MnuFileOpen"_s,   u"&Open"_s,           {},        {},              true,  2,  u"Open"_s,               2, u"Ctrl+O"_s},
        {O::SaveDocument,   &F::SaveDocument,        u"MnuFile"_s, u"MnuFileSave"_s,   u"&Save"_s,           {},        {},              true,  3,  u"Save"_s,               3, u"Ctrl+S"_s},
        {O::SaveDocumentAs, &F::SaveDocumentAs,      u"MnuFile"_s, u"MnuFileSaveAs"_s, u"S&ave As"_s,        {},        {},              true,  0,  {},                      0, {}},
        {O::CloseDocument,  &F::CloseDocument,       u"MnuFile"_s, u"MnuFileClose"_s,  u"&Close"_s,          {},        {},              true,  0,  {},                      0, {}},
        {O::PrintDocument,  &F::PrintDocument,       u"MnuFile"_s, u"MnuFilePrint"_s,  u"&Print"_s,          {},        u"MnuFileBreak"_s, true, 4, u"Print"_s,              4, u"Ctrl+P"_s},
        {O::Exit,           &F::MnuFileExit_Click,   u"MnuFile"_s, u"MnuFileExit"_s,   u"E&xit"_s,           {},        u"MnuFileBreak2"_s, true, 0, {},                     0, u"Ctrl+Q"_s},
        {O::CutText,        &F::CutText,             u"MnuEdit"_s, u"MnuEditCut"_s,    u"&Cut"_s,            u"Ctrl+X"_s, {},            true,  9,  u"Cut"_s,                5, {}},
        {O::CopyText,       &F::CopyText,            u"MnuEdit"_s, u"MnuEditCopy"_s,   u"Co&py"_s,           u"Ctrl+C"_s, {},            true,  10, u"Copy"_s,               6, {}},
        {O::PasteText,      &F::PasteText,           u"MnuEdit"_s, u"MnuEditPaste"_s,  u"&Paste"_s,          u"Ctrl+V"_s, {},            true,  11, u"Paste"_s,              7, {}},
        {O::DeleteText,     &F::DeleteText,          u"MnuEdit"_s, u"MnuEditDelete"_s, u"&Delete"_s,         {},        u"MnuEditSep"_s,  true,  14, u"Delete"_s,             11, {}},
        {O::ShowFind,       &F::ShowFind,            u"MnuEdit"_s, u"MnuEditFind"_s,   u"&Find/Replace"_s,   {},        {},              true,  12, u"Find"_s,               8, u"Ctrl+F"_s},
        // No menu entry: F3 does what the Find dialog's Find Again button does.
        {O::FindAgain,      &F::FindAgain,           {},           {},                 {},                   {},        {},              true,  0,  {},                      0, u"F3"_s},
        {O::SelectAll,      &F::MnuEditSelect_Click, u"MnuEdit"_s, u"MnuEditSelect"_s, u"&Select All"_s,     {},        {},              true,  0,  {},                      0, {}},
        {O::ViewAsWebpage,  &F::ViewAsWebpage,       u"MnuView"_s, u"MnuViewView"_s,   u"&View As Webpage"_s, {},       {},              true,  7,  u"View as webpage"_s,    21, {}},
        {O::InsertBold,     &F::InsertBold,          u"MnuInsert"_s, u"MnuInsertBold"_s, u"&Bold"_s,         {},        {},              true,  16, u"Bold"_s,               12, {}},
        {O::InsertItalics,  &F::InsertItalics,       u"MnuInsert"_s, u"MnuInsertItalics"_s, u"&Italics"_s,   {},        {},              true,  17, u"Italics"_s,            13, {}},
        {O::InsertCentre,   &F::InsertCentre,        u"MnuInsert"_s, u"MnuInsertCentre"_s, u"&Centre"_s,     {},        {},              true,  18, u"Center"_s,             14, {}},
        {O::ShowWizard,     &F::ShowWizard,          u"MnuHelp"_s, u"MnuHelpWizard"_s, u"&HTML Wizard"_s,    {},        {},              true,  6,  u"HTML Wizard"_s,        19, {}},
        // The Help entry is hidden; toolbar button 20 runs it.
        {O::ShowHelp,       &F::ShowHelp,            u"MnuHelp"_s, u"MnuHelpHelp"_s,   u"&Help"_s,           {},        u"MnuHelpSep"_s,  false, 20, u"Help!"_s,              18, {}},
        {O::About,          &F::MnuHelpAbout_Click,  u"MnuHelp"_s, u"MnuHelpAbout"_s,  u"&About"_s,          {},        {},              true,  0,  {},                      0, {}},
        // Keys alone: the caret to the next and previous mistake the page check found.
        {O::NextProblem,    &F::NextProblem,         {},           {},                 {},                   {},        {},              true,  0,  {},                      0, u"F8"_s},
        {O::PreviousProblem, &F::PreviousProblem,    {},           {},                 {},                   {},        {},              true,  0,  {},                      0, u"Shift+F8"_s},
        // The desktop's zoom keys for the page; the wheel's Ctrl zoom does the same steps.
        {O::ZoomIn,         &F::ZoomIn,              {},           {},                 {},                   {},        {},              true,  0,  {},                      0, u"Ctrl+=; Ctrl++"_s},
        {O::ZoomOut,        &F::ZoomOut,             {},           {},                 {},                   {},        {},              true,  0,  {},                      0, u"Ctrl+-"_s},
        {O::ZoomReset,      &F::ZoomReset,           {},           {},                 {},                   {},        {},              true,  0,  {},                      0, u"Ctrl+0"_s},
    };
    // clang-format on
    return table;
}

const std::vector<Menu> &menus()
{
    static const std::vector<Menu> table{
        {u"MnuFile"_s, u"&File"_s}, {u"MnuEdit"_s, u"&Edit"_s},     {u"MnuView"_s, u"&View"_s},
        {u"MnuInsert"_s, u"&Insert"_s}, {u"MnuHelp"_s, u"&Help"_s},
    };
    return table;
}

const Command *command(Operation operation)
{
    const auto &table = commands();
    const auto it = std::find_if(table.begin(), table.end(), [operation](const Command &c) {
        return c.operation == operation;
    });
    return it == table.end() ? nullptr : &*it;
}

const Command *buttonCommand(int number)
{
    if (number < 1 || number > kToolbarButtons)
        return nullptr;
    const auto &table = commands();
    const auto it = std::find_if(table.begin(), table.end(), [number](const Command &c) { return c.button == number; });
    return it == table.end() ? nullptr : &*it;
}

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
