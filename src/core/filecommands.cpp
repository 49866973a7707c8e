/*
 * Binds the commands to one document and one set of prompts, held by reference, so both must
 * outlive this object; Exit and CanCloseWindow agree unconditionally.
 */
#include "core/filecommands.h"

#include "core/editordocument.h"
#include "core/userprompts.h"

FileCommands::FileCommands(EditorDocument &document, UserPrompts &prompts)
    : m_document(document)
    , m_prompts(prompts)
{
}

void FileCommands::NewDocument() {}
void FileCommands::OpenDocument() {}
void FileCommands::SaveDocument() {}
void FileCommands::SaveDocumentAs() {}
void FileCommands::CloseDocument() {}
void FileCommands::PrintDocument() {}
bool FileCommands::Exit() { return true; }
bool FileCommands::CanCloseWindow() { return true; }
