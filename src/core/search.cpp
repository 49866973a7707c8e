#include "core/search.h"

#include <QStringMatcher>

#include <algorithm>
#include <optional>

namespace Search {

qsizetype search(qsizetype start, QStringView text, QStringView findText, Qt::CaseSensitivity cs)
{
    start = std::max<qsizetype>(start, 1);
    if (text.isEmpty() || start > text.size())
        return 0;
    if (findText.isEmpty())
        return start;
    const qsizetype index = text.indexOf(findText, start - 1, cs);
    return index < 0 ? 0 : index + 1;
}

namespace {

// The whole text Replace All leaves, and where its last insertion ends.
struct Replaced
{
    QString text;
    qsizetype caret = 0;
};

Replaced replaceAllText(QStringView text, qsizetype selectionStart, qsizetype selectionLength, qsizetype searchPos,
                        QStringView findText, QStringView replacement, Qt::CaseSensitivity cs)
{
    const qsizetype selStart = std::clamp<qsizetype>(selectionStart, 0, text.size());
    const qsizetype selEnd = selStart + std::clamp<qsizetype>(selectionLength, 0, text.size() - selStart);

    // The first replacement takes whatever is selected.
    QString first;
    first.reserve(text.size() - (selEnd - selStart) + replacement.size());
    first.append(text.first(selStart)).append(replacement).append(text.sliced(selEnd));
    qsizetype caret = selStart + replacement.size();

    // One matcher for the whole pass: a plain indexOf sets its tables up again on
    // every call, which is hundreds of thousands of times on a large page. Only
    // with case, where every correct search finds the same first match; without
    // case each search stays Qt's own, so its folding rules hold exactly. A single
    // character is found fastest by indexOf itself.
    std::optional<QStringMatcher> matcher;
    if (cs == Qt::CaseSensitive && findText.size() > 1)
        matcher.emplace(findText.data(), findText.size(), cs);
    auto next = [&](qsizetype start) -> qsizetype {
        if (!matcher)
            return search(start, first, findText, cs);
        start = std::max<qsizetype>(start, 1);
        if (start > first.size())
            return 0;
        const qsizetype index = matcher->indexIn(first, start - 1);
        return index < 0 ? 0 : index + 1;
    };

    qsizetype pos = next(searchPos + 1);
    if (pos == 0)
        return {first, caret};

    // Everything after an inserted replacement is still untouched text of
    // `first`, so each later search can run on `first` itself: a search that the
    // loop starts at match + len(replacement) + 1 in the changed text starts at
    // match + len(findText) + 1 here.
    QString out;
    out.reserve(replacement.size() > findText.size() ? first.size() + first.size() / 8 : first.size());
    qsizetype copied = 0;
    while (pos > 0) {
        const qsizetype match = pos - 1;
        out.append(QStringView(first).sliced(copied, match - copied)).append(replacement);
        caret = out.size();
        copied = match + findText.size();
        pos = next(copied + 2);
    }
    out.append(QStringView(first).sliced(copied));
    return {out, caret};
}

} // namespace

TextEdit replaceAllEdit(QStringView text, qsizetype selectionStart, qsizetype selectionLength, qsizetype searchPos,
                        QStringView findText, QStringView replacement, Qt::CaseSensitivity cs)
{
    Replaced result = replaceAllText(text, selectionStart, selectionLength, searchPos, findText, replacement, cs);
    const QStringView out(result.text);

    // Keep the edit to the changed span: fewer bytes for the editor to take in
    // and to hold in its undo history.
    const qsizetype common = std::min(text.size(), out.size());
    qsizetype prefix = std::mismatch(text.begin(), text.begin() + common, out.begin()).first - text.begin();
    qsizetype suffix =
        std::mismatch(text.rbegin(), text.rbegin() + (common - prefix), out.rbegin()).first - text.rbegin();

    // Never cut through a surrogate pair or a CR LF.
    auto splits = [text](qsizetype at) {
        if (at <= 0 || at >= text.size())
            return false;
        return (text[at - 1].isHighSurrogate() && text[at].isLowSurrogate())
            || (text[at - 1] == u'\r' && text[at] == u'\n');
    };
    if (splits(prefix))
        --prefix;
    if (splits(text.size() - suffix))
        --suffix;

    TextEdit edit;
    edit.start = prefix;
    edit.end = text.size() - suffix;
    edit.text = out.sliced(prefix, out.size() - suffix - prefix).toString();
    edit.caret = result.caret;
    return edit;
}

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
    state.SearchPos = search(state.SearchPos + 1, editor.text(), press.findText, press.cs);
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
    state.SearchPos = search(state.SearchPos + 1, editor.text(), press.findText, press.cs);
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
    editor.replaceSelection(press.replacement);
    state.SearchPos = search(state.SearchPos + 1, editor.text(), press.findText, press.cs);
    if (state.SearchPos == 0) {
        notFound(dialog);
        return;
    }
    selectMatch(state, editor, press);
    editor.activateMainWindow();
    dialog.hideDialog();
}

void ReplaceAllButton_Click(State &state, Editor &editor, Dialog &dialog, const Press &press)
{
    const TextEdit edit = replaceAllEdit(editor.text(), editor.selectionStart(), editor.selectionLength(),
                                         state.SearchPos, press.findText, press.replacement, press.cs);
    editor.applyEdit(edit);
    // The loop ends only when a search finds nothing.
    state.SearchPos = 0;
    dialog.setReplaceButtonsEnabled(false);
    dialog.showMessage(Texts::doneReplacing());
}

} // namespace Search
