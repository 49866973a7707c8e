#pragma once

#include "core/search/findcommands.h"
#include "core/search/replaceallpieces.h"

#include <QPointer>
#include <QString>

#include <functional>

class EditorDocument;
class TypeAhead;
class QWidget;

// Owns the Find dialog's life: keeps SearchPos for the whole run, has the
// window created on demand (again after its close box destroyed it), and is
// the editor side the dialog's buttons work on. The window itself belongs to
// the shell, which hands in how to make one.
class FindReplace : private Search::Editor
{
public:
    // Makes the dialog window, placed where it first appears, working on the
    // state and the editor given.
    using DialogFactory = std::function<QWidget *(Search::State &, Search::Editor &)>;

    FindReplace(EditorDocument &document, DialogFactory createDialog, std::function<void()> activateMainWindow);
    ~FindReplace() override;

    // Shows the dialog modeless and without an owner; creates it first when it
    // does not exist, otherwise shows it as it was left.
    void ShowFind();
    // The main window is ending: the dialog goes with it.
    void closeDialog();

    // What a press that ran out of memory does (keep the page safe, tell the user).
    void setOutOfMemoryHandler(std::function<void()> handler) { m_outOfMemory = std::move(handler); }
    // The memory a Replace All may still take; the system's by default.
    void setMemoryAvailable(std::function<qint64()> available) { m_memoryAvailable = std::move(available); }
    // How large the pieces are that a Replace All goes in by, and that a page
    // with display breaks is searched in (tests make them small).
    void setPieceLimits(const Search::Utf8PieceLimits &limits) { m_pieceLimits = limits; }

    // The dialog window while it exists (shown or hidden), else null.
    QWidget *dialog() const;
    qsizetype SearchPos() const { return m_state.SearchPos; }

    // Search::search over the editor's text as it is now (1-based start and
    // result), run over the editor's own UTF-8 bytes: no copy of the text.
    qsizetype search(qsizetype start, QStringView findText, Qt::CaseSensitivity cs) override;

private:
    QStringView text() override;
    void forgetText();
    qsizetype selectionStart() override;
    qsizetype selectionLength() override;
    void replaceSelection(const QString &text) override;
    void applyEdit(const Search::TextEdit &edit) override;
    void select(qsizetype start, qsizetype length) override;
    void focusEditor() override;
    void activateMainWindow() override;
    bool canHold(const Search::ReplaceAllSize &size) override;
    bool replaceAll(qsizetype searchPos, const Search::Press &press) override;
    bool canHold(const Search::ReplaceAllSize &size, qsizetype textUnits, qsizetype textBytes) const;
    qsizetype searchInPieces(const Search::Finder &finder, qsizetype from, qsizetype findUnits) const;
    bool canHoldPieces(const Search::ReplaceAllSize &size, qsizetype textUnits, qsizetype textBytes) const;
    void outOfMemory() override;

    EditorDocument &m_document;
    DialogFactory m_createDialog;
    std::function<void()> m_activateMainWindow;
    std::function<void()> m_outOfMemory;
    Search::Utf8PieceLimits m_pieceLimits;
    // Input kept while a long Replace All lets the window paint.
    std::unique_ptr<TypeAhead> m_typeAhead;
    // How long a Replace All runs between two paints of the window.
    static constexpr qint64 kYieldMs = 50;
    std::function<qint64()> m_memoryAvailable;
    Search::State m_state;
    QPointer<QWidget> m_dialog;

    // A copy of the editor text for searching, good while the editor's change
    // count stays the same, so repeated Find Again presses copy nothing.
    QString m_text;
    quint64 m_textCount = 0;
    bool m_textValid = false;
};
