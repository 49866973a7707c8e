/*
 * Describes the toolbar as two constant tables, one for the positions and one for the pictures,
 * joined by the picture number in each button row. Both are function-local statics, built on the
 * first call and returned by const reference, so callers may keep the reference. Numbers count
 * from 1 and array indexes from 0, so row order is part of the data.
 */
#include "shell/toolbartable.h"

const std::array<ToolbarButton, 20> &toolbarTable()
{
    using O = Operation;
    // The row with number n must stand at index n - 1, because toolbarOperation goes by position
    // and does not search. Picture numbers are independent of that: position 6 shows picture 19.
    static const std::array<ToolbarButton, 20> table{{
        {1, false, "New", 1, O::NewDocument},
        {2, false, "Open", 2, O::OpenDocument},
        {3, false, "Save", 3, O::SaveDocument},
        {4, false, "Print", 4, O::PrintDocument},
        {5, true, "", 0, O::None},
        {6, false, "HTML Wizard", 19, O::ShowWizard},
        {7, false, "View as webpage", 21, O::ViewAsWebpage},
        {8, true, "", 0, O::None},
        {9, false, "Cut", 5, O::CutText},
        {10, false, "Copy", 6, O::CopyText},
        {11, false, "Paste", 7, O::PasteText},
        {12, false, "Find", 8, O::ShowFind},
        {13, true, "", 0, O::None},
        {14, false, "Delete", 11, O::DeleteText},
        {15, true, "", 0, O::None},
        {16, false, "Bold", 12, O::InsertBold},
        {17, false, "Italics", 13, O::InsertItalics},
        {18, false, "Center", 14, O::InsertCentre},
        {19, true, "", 0, O::None},
        {20, false, "Help!", 18, O::ShowHelp},
    }};
    return table;
}

Operation toolbarOperation(int number)
{
    // Checked before the subtraction, since 0 - 1 turned into size_t would be a huge index. Number
    // 20 reads index 19; 21 gives None.
    if (number < 1 || number > int(toolbarTable().size()))
        return Operation::None;
    return toolbarTable()[std::size_t(number - 1)].operation;
}

// Picture n sits at index n - 1: Find, at toolbar position 12, names picture 8 and so index 7.
// Dropping an empty slot would shift every picture after it.
const std::array<ToolbarImage, 21> &imageList()
{
    // Pictures the toolbar does not show keep an empty slot.
    static const std::array<ToolbarImage, 21> images{{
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
