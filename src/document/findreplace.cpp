#include "document/findreplace.h"

#include "document/editordocument.h"

#include "core/systemmemory.h"

#include <QWidget>

#include <algorithm>

FindReplace::FindReplace(EditorDocument &document, DialogFactory createDialog, std::function<void()> activateMainWindow)
    : m_document(document)
    , m_createDialog(std::move(createDialog))
    , m_activateMainWindow(std::move(activateMainWindow))
    , m_memoryAvailable(&SystemMemory::available)
{ }

FindReplace::~FindReplace() { closeDialog(); }

void FindReplace::ShowFind()
{
    if (!m_dialog)
        m_dialog = m_createDialog(m_state, *this);
    m_dialog->show();
    // Already shown but behind the main window: bring it forward.
    m_dialog->raise();
    m_dialog->activateWindow();
}

void FindReplace::closeDialog() { delete m_dialog.data(); }

QWidget *FindReplace::dialog() const { return m_dialog.data(); }

QStringView FindReplace::text()
{
    const quint64 count = m_document.textChangeCount();
    if (!m_textValid || count != m_textCount) {
        m_text = m_document.GetDocumentText();
        m_textCount = count;
        m_textValid = true;
    }
    return m_text;
}

qsizetype FindReplace::search(qsizetype start, QStringView findText, Qt::CaseSensitivity cs)
{
    const Search::Finder finder(findText, cs);
    if (!findText.isEmpty() && !finder.searchesUtf8())
        return Search::search(start, text(), findText, cs);
    start = std::max<qsizetype>(start, 1);
    const qsizetype length = m_document.TextLength();
    if (length == 0 || start > length)
        return 0;
    if (findText.isEmpty())
        return start;
    const qsizetype at = finder.indexInUtf8(m_document.utf8Text(), m_document.utf8Offset(start - 1));
    return at < 0 ? 0 : m_document.indexOfUtf8Offset(at) + 1;
}

qsizetype FindReplace::selectionStart() { return m_document.SelectionStart(); }

qsizetype FindReplace::selectionLength() { return m_document.SelectionLength(); }

void FindReplace::replaceSelection(const QString &text) { m_document.ReplaceSelection(text); }

void FindReplace::applyEdit(const Search::TextEdit &edit)
{
    m_document.replaceRange(edit.start, edit.end, edit.text);
    m_document.SetSelectionStart(edit.caret);
}

void FindReplace::select(qsizetype start, qsizetype length)
{
    m_document.SetSelectionStart(start);
    m_document.SetSelectionLength(length);
}

void FindReplace::focusEditor()
{
    // The editor lives in the main window, which has to come forward for the
    // focus to land there.
    m_document.FocusEditor();
    if (m_activateMainWindow)
        m_activateMainWindow();
}

void FindReplace::activateMainWindow()
{
    if (m_activateMainWindow)
        m_activateMainWindow();
}

bool FindReplace::canHold(const Search::ReplaceAllSize &size)
{
    if (size.units == Search::kTooLarge)
        return false;
    // The result's UTF-8 size, at the page's present bytes per character.
    const double units = double(size.units);
    const double pageUnits = double(std::max<qsizetype>(m_document.TextLength(), 1));
    const double pageBytes = double(m_document.byteLength());
    const double bytes = units * std::clamp(pageBytes / pageUnits, 1.0, 3.0);
    // Held at once: the result as UTF-16, its UTF-8 for the editor, the
    // editor's text and style buffers grown to take it, its undo copy; and
    // the undo copy of the old text the edit replaces.
    const double needed = 2 * units + 5 * bytes + pageBytes;
    return needed < double(m_memoryAvailable());
}

void FindReplace::outOfMemory()
{
    if (m_outOfMemory)
        m_outOfMemory();
}
