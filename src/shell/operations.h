#pragma once

#include <QString>

// Every command the main window's menus and toolbar can run.
enum class Operation {
    None,
    NewDocument,
    OpenDocument,
    SaveDocument,
    SaveDocumentAs,
    CloseDocument,
    PrintDocument,
    Exit,
    CutText,
    CopyText,
    PasteText,
    DeleteText,
    ShowFind,
    SelectAll,
    ViewAsWebpage,
    InsertBold,
    InsertItalics,
    InsertCentre,
    ShowWizard,
    ShowHelp,
    About,
};

// The operation's name as the code calls it, for tests and diagnostics.
QString operationName(Operation operation);
