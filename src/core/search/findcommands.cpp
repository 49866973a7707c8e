#include "core/search/findcommands.h"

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

bool Editor::replaceAll(qsizetype searchPos, const Press &press)
{
    const std::optional<TextEdit> edit =
        replaceAllEdit(text(), selectionStart(), selectionLength(), searchPos, press.findText, press.replacement,
                       press.cs, [this](const ReplaceAllSize &size) { return canHold(size); });
    if (!edit)
        return false;
    applyEdit(*edit);
    return true;
}

void ReplaceAllButton_Click(State &state, Editor &editor, Dialog &dialog, const Press &press)
{
    if (!editor.replaceAll(state.SearchPos, press)) {
        // Nothing changes, not even the buttons or SearchPos.
        dialog.showMessage(Texts::replaceAllTooLarge());
        return;
    }
    // The loop ends only when a search finds nothing.
    state.SearchPos = 0;
    dialog.setReplaceButtonsEnabled(false);
    dialog.showMessage(Texts::doneReplacing());
}

} // namespace Search
