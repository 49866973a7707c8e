#pragma once

#include <QString>

class EditorDocument;
class QClipboard;
class UserPrompts;

// The Edit, Insert and Help commands that act on the selection or only tell
// the user something. None of them touches Saved or DocumentPath.
namespace MarkupCommands {

// Tag pairs put in place of the selection (the selection is replaced, not wrapped).
QString boldPiece();    // <B> CR LF </B> CR LF
QString italicsPiece(); // <I> CR LF </I> CR LF
QString centrePiece();  // <CENTER> CR LF </CENTER> CR LF

void CutText(EditorDocument &document, QClipboard &clipboard);
void CopyText(EditorDocument &document, QClipboard &clipboard);
void PasteText(EditorDocument &document, const QClipboard &clipboard);
void DeleteText(EditorDocument &document);
void InsertBold(EditorDocument &document);
void InsertItalics(EditorDocument &document);
void InsertCentre(EditorDocument &document);

void SelectAllMessage(UserPrompts &prompts);
void ShowHelp(UserPrompts &prompts);
void AboutMessage(UserPrompts &prompts);

// The texts these commands show.
namespace Texts {
inline QString selectAll() { return QStringLiteral("Don't know"); }
inline QString help() { return QStringLiteral("Still needs to be done"); }
inline QString helpTitle() { return QStringLiteral("Error...."); }
QString about();
} // namespace Texts

} // namespace MarkupCommands
