#pragma once

#include "core/search.h"

#include <QPointer>
#include <QString>

#include <functional>

class EditorDocument;
class FrmFind;
class UserPrompts;

// Owns the "Search & Replace" dialog: keeps SearchPos for the whole run, creates
// the dialog window on demand (again after its close box destroyed it), and is
// the editor side the dialog's buttons work on.
class FindReplace : private Search::Editor
{
public:
    FindReplace(EditorDocument &document, UserPrompts &prompts, std::function<void()> activateMainWindow);
    ~FindReplace() override;

    // Shows the dialog modeless and without an owner; creates it first when it
    // does not exist, otherwise shows it as it was left.
    void ShowFind();
    // The main window is ending: the dialog goes with it.
    void closeDialog();

    // The dialog window while it exists (shown or hidden), else null.
    FrmFind *dialog() const;
    qsizetype SearchPos() const { return m_state.SearchPos; }

private:
    QStringView text() override;
    qsizetype selectionStart() override;
    qsizetype selectionLength() override;
    void replaceSelection(const QString &text) override;
    void applyEdit(const Search::TextEdit &edit) override;
    void select(qsizetype start, qsizetype length) override;
    void focusEditor() override;
    void activateMainWindow() override;

    EditorDocument &m_document;
    UserPrompts &m_prompts;
    std::function<void()> m_activateMainWindow;
    Search::State m_state;
    QPointer<FrmFind> m_dialog;

    // A copy of the editor text for searching, good while the editor's change
    // count stays the same, so repeated Find Again presses copy nothing.
    QString m_text;
    quint64 m_textCount = 0;
    bool m_textValid = false;
};
