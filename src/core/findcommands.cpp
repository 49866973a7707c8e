#include "core/findcommands.h"

namespace Search {

namespace {

// Selects the match SearchPos names, as long as the find text.
void selectMatch(const State &state, Editor &editor, const Press &press)
{
    editor.select(state.SearchPos - 1, press.findText.size());
}

void notFound(Dialog &dialog)
{
    dialog.showMessage(Texts::notFound());
    dialog.setReplaceButtonsEnabled(false);
}

} // namespace

void FindButton_Click(State &state, Editor &editor, Dialog &dialog, const Press &press)
{
    state.SearchPos = 0;
    state.SearchPos = editor.search(state.SearchPos + 1, press.findText, press.cs);
    if (state.SearchPos == 0) {
        notFound(dialog);
        return;
    }
    dialog.setReplaceButtonsEnabled(true);
    selectMatch(state, editor, press);
    editor.focusEditor();
    dialog.hideDialog();
}

void FindNextButton_Click(State &state, Editor &editor, Dialog &dialog, const Press &press)
{
    state.SearchPos = editor.search(state.SearchPos + 1, press.findText, press.cs);
    if (state.SearchPos == 0) {
        notFound(dialog);
        return;
    }
    selectMatch(state, editor, press);
    editor.activateMainWindow();
    dialog.hideDialog();
}

void ReplaceButton_Click(State &state, Editor &editor, Dialog &dialog, const Press &press)
{
    // After the replacement the search goes on exactly as Find Again's does,
    // from the second character of the inserted text.
    editor.replaceSelection(press.replacement);
    FindNextButton_Click(state, editor, dialog, press);
}

void ReplaceAllButton_Click(State &state, Editor &editor, Dialog &dialog, const Press &press)
{
    const std::optional<TextEdit> edit = replaceAllEdit(
        editor.text(), editor.selectionStart(), editor.selectionLength(), state.SearchPos, press.findText,
        press.replacement, press.cs, [&editor](const ReplaceAllSize &size) { return editor.canHold(size); });
    if (!edit) {
        // Nothing changes, not even the buttons or SearchPos.
        dialog.showMessage(Texts::replaceAllTooLarge());
        return;
    }
    editor.applyEdit(*edit);
    // The loop ends only when a search finds nothing.
    state.SearchPos = 0;
    dialog.setReplaceButtonsEnabled(false);
    dialog.showMessage(Texts::doneReplacing());
}

} // namespace Search
