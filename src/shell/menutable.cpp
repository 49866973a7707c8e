/*
 * Holds the main window's menus as one constant table, with the menus in bar order and their
 * entries from top to bottom. The table is built on the first call and the same object is returned
 * afterwards, so references to it stay valid until the program's statics are destroyed. Entries
 * hold no code: the Operation in an entry tells the caller which command it stands for.
 */
#include "shell/menutable.h"

const std::vector<Menu> &menuTable()
{
    using O = Operation;
    // A separator pairs the caption "-" with O::None. The "&" stands before the access key: "S&ave
    // As" uses A and leaves S to "&Save". MnuHelpHelp alone gives a fifth value, false, which
    // overrides the default visible = true.
    static const std::vector<Menu> table{
        {"MnuFile",
         "&File",
         {
             {"MnuFileNew", "&New", "", O::NewDocument},
             {"MnuFileOpen", "&Open", "", O::OpenDocument},
             {"MnuFileSave", "&Save", "", O::SaveDocument},
             {"MnuFileSaveAs", "S&ave As", "", O::SaveDocumentAs},
             {"MnuFileClose", "&Close", "", O::CloseDocument},
             {"MnuFileBreak", "-", "", O::None},
             {"MnuFilePrint", "&Print", "", O::PrintDocument},
             {"MnuFileBreak2", "-", "", O::None},
             {"MnuFileExit", "E&xit", "", O::Exit},
         }},
        {"MnuEdit",
         "&Edit",
         {
             {"MnuEditCut", "&Cut", "Ctrl+X", O::CutText},
             {"MnuEditCopy", "Co&py", "Ctrl+C", O::CopyText},
             {"MnuEditPaste", "&Paste", "Ctrl+V", O::PasteText},
             {"MnuEditSep", "-", "", O::None},
             {"MnuEditDelete", "&Delete", "", O::DeleteText},
             {"MnuEditFind", "&Find/Replace", "", O::ShowFind},
             {"MnuEditSelect", "&Select All", "", O::SelectAll},
         }},
        {"MnuView",
         "&View",
         {
             {"MnuViewView", "&View As Webpage", "", O::ViewAsWebpage},
         }},
        {"MnuInsert",
         "&Insert",
         {
             {"MnuInsertBold", "&Bold", "", O::InsertBold},
             {"MnuInsertItalics", "&Italics", "", O::InsertItalics},
             {"MnuInsertCentre", "&Centre", "", O::InsertCentre},
         }},
        {"MnuHelp",
         "&Help",
         {
             {"MnuHelpWizard", "&HTML Wizard", "", O::ShowWizard},
             {"MnuHelpSep", "-", "", O::None},
             {"MnuHelpHelp", "&Help", "", O::ShowHelp, false},
             {"MnuHelpAbout", "&About", "", O::About},
         }},
    };
    return table;
}
