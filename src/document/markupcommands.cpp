/*
 * Carries out the edit, insert and message commands on the document, clipboard and prompts handed
 * in, keeping no state of its own. Cut, copy, paste and delete first ask blockSelection: a block
 * goes to the editor component's own command, while a plain selection is read and replaced through
 * EditorDocument. The insert commands skip that test and replace the selection with a fixed tag
 * pair.
 */
#include "document/markupcommands.h"

#include "core/appidentity.h"
#include "document/editordocument.h"
#include "document/userprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QClipboard>

namespace {

// One arg call fills both %1 places, so the opening and closing tags cannot differ.
QString tagPair(const QString &tag) { return QStringLiteral("<%1>\r\n</%1>\r\n").arg(tag); }

// A rectangle (Alt+drag) or several selections, which the component alone
// knows: the text's selection would be everything between their ends.
bool blockSelection(const EditorDocument &document)
{
    using B = QsciScintillaBase;
    QsciScintilla *editor = document.Text1();
    // The component counts a lone caret as one selection, so only a count above 1 means several.
    return editor->SendScintilla(B::SCI_SELECTIONISRECTANGLE) != 0 || editor->SendScintilla(B::SCI_GETSELECTIONS) > 1;
}

} // namespace

QString MarkupCommands::boldPiece() { return tagPair(QStringLiteral("B")); }
QString MarkupCommands::italicsPiece() { return tagPair(QStringLiteral("I")); }
QString MarkupCommands::centrePiece() { return tagPair(QStringLiteral("CENTER")); }

void MarkupCommands::CutText(EditorDocument &document, QClipboard &clipboard)
{
    if (blockSelection(document)) {
        document.Text1()->cut();
        return;
    }
    const QString selected = document.GetSelectedText();
    // With nothing selected this leaves before the clipboard is set, so what it held stays.
    if (selected.isEmpty())
        return;
    clipboard.setText(selected, QClipboard::Clipboard);
    document.ReplaceSelection(QString());
}

void MarkupCommands::CopyText(EditorDocument &document, QClipboard &clipboard)
{
    if (blockSelection(document)) {
        document.Text1()->copy();
        return;
    }
    const QString selected = document.GetSelectedText();
    if (selected.isEmpty())
        return;
    clipboard.setText(selected, QClipboard::Clipboard);
}

void MarkupCommands::PasteText(EditorDocument &document, const QClipboard &clipboard)
{
    if (blockSelection(document)) {
        document.Text1()->paste();
        return;
    }
    // Line breaks from other programs become the page's CR LF.
    QString text = clipboard.text(QClipboard::Clipboard);
    // CR LF has to shrink to LF first: if lone CRs were turned first, one CR LF would end as two
    // breaks. Text with a CR LF and a lone CR then holds two LFs, and the last step makes each a
    // CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    document.ReplaceSelection(text);
}

void MarkupCommands::DeleteText(EditorDocument &document)
{
    if (blockSelection(document))
        document.Text1()->SendScintilla(QsciScintillaBase::SCI_CLEAR);
    else
        document.ReplaceSelection(QString());
}
void MarkupCommands::InsertBold(EditorDocument &document) { document.ReplaceSelection(boldPiece()); }
void MarkupCommands::InsertItalics(EditorDocument &document) { document.ReplaceSelection(italicsPiece()); }
void MarkupCommands::InsertCentre(EditorDocument &document) { document.ReplaceSelection(centrePiece()); }

void MarkupCommands::SelectAllMessage(UserPrompts &prompts) { prompts.showMessage(Texts::selectAll()); }
void MarkupCommands::ShowHelp(UserPrompts &prompts) { prompts.showMessage(Texts::help(), Texts::helpTitle()); }
void MarkupCommands::AboutMessage(UserPrompts &prompts) { prompts.showMessage(Texts::about()); }

QString MarkupCommands::Texts::about() { return AppIdentity::title() + QStringLiteral("\r\n") + AppIdentity::notice(); }
