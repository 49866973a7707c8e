/*
 * Turns an Operation into the spelling of its enumerator through a single switch.
 */
#include "shell/operations.h"

QString operationName(Operation operation)
{
    // There is no default label, so a compiler that checks switches over enums can warn when a new
    // enumerator has no case here.
    switch (operation) {
    case Operation::None: return QStringLiteral("None");
    case Operation::NewDocument: return QStringLiteral("NewDocument");
    case Operation::OpenDocument: return QStringLiteral("OpenDocument");
    case Operation::SaveDocument: return QStringLiteral("SaveDocument");
    case Operation::SaveDocumentAs: return QStringLiteral("SaveDocumentAs");
    case Operation::CloseDocument: return QStringLiteral("CloseDocument");
    case Operation::PrintDocument: return QStringLiteral("PrintDocument");
    case Operation::Exit: return QStringLiteral("Exit");
    case Operation::CutText: return QStringLiteral("CutText");
    case Operation::CopyText: return QStringLiteral("CopyText");
    case Operation::PasteText: return QStringLiteral("PasteText");
    case Operation::DeleteText: return QStringLiteral("DeleteText");
    case Operation::ShowFind: return QStringLiteral("ShowFind");
    case Operation::SelectAll: return QStringLiteral("SelectAll");
    case Operation::ViewAsWebpage: return QStringLiteral("ViewAsWebpage");
    case Operation::InsertBold: return QStringLiteral("InsertBold");
    case Operation::InsertItalics: return QStringLiteral("InsertItalics");
    case Operation::InsertCentre: return QStringLiteral("InsertCentre");
    case Operation::ShowWizard: return QStringLiteral("ShowWizard");
    case Operation::ShowHelp: return QStringLiteral("ShowHelp");
    case Operation::About: return QStringLiteral("About");
    }
    // Reached only by a value that matches no enumerator, such as static_cast<Operation>(99). The
    // null string returned differs from the text "None", which stands for Operation::None.
    return {};
}
