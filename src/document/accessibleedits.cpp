#include "document/accessibleedits.h"

#include "document/editoraccessibility.h"
#include "document/editordocument.h"
#include "document/pageeditor.h"

#include <cstring>
#include <utility>

namespace {
using B = QsciScintillaBase;
}

AccessibleEdits::AccessibleEdits(PageEditor *editor)
    : QObject(editor)
    , m_editor(editor)
    , m_document(&editor->document())
{
    setObjectName(QStringLiteral("AccessibleEdits"));
    connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length) { aboutToChange(position, type, length); });
}

AccessibleEdits *AccessibleEdits::of(QObject *editor)
{
    return editor->findChild<AccessibleEdits *>(QString(), Qt::FindDirectChildrenOnly);
}

QByteArray AccessibleEdits::pageBytes(const PageEditor *editor, long start, long end)
{
    if (end <= start)
        return {};
    // The component writes a terminating NUL; the copy leaves its buffer as it is.
    QByteArray bytes(end - start + 1, '\0');
    editor->SendScintilla(B::SCI_GETTEXTRANGE, start, end, bytes.data());
    bytes.chop(1);
    // A lone LF is a display break; an LF after a CR ends a line of the page.
    const char before =
        start > 0 ? char(editor->SendScintilla(B::SCI_GETCHARAT, static_cast<unsigned long>(start - 1))) : '\0';
    char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype kept = 0;
    qsizetype from = 0;
    while (from < size) {
        const auto *lf = static_cast<const char *>(std::memchr(data + from, '\n', size_t(size - from)));
        const qsizetype at = lf ? lf - data : size;
        const bool lone = lf && (at > 0 ? data[at - 1] : before) != '\r';
        // Up to the LF, and the LF itself where it ends a line.
        const qsizetype end = lone || !lf ? at : at + 1;
        if (kept != from)
            std::memmove(data + kept, data + from, size_t(end - from));
        kept += end - from;
        from = at + 1;
    }
    bytes.truncate(kept);
    return bytes;
}

// Called as the component announces a change, before the document takes it
// into its record of the breaks: the document's positions are those of the
// text as it is, the last insertion is complete, and what a removal takes is
// still in the buffer.
void AccessibleEdits::aboutToChange(int position, int type, int length)
{
    if (!(type & (B::SC_MOD_BEFOREINSERT | B::SC_MOD_BEFOREDELETE)) || !m_listened ||
        !EditorAccessibility::assistiveTechnologyActive() || !m_document)
        return;
    readInsertion();
    Pending edit;
    edit.position = int(m_document->indexOfBytePosition(position));
    if (type & B::SC_MOD_BEFOREINSERT) {
        edit.insertedFrom = position;
        edit.insertedBytes = length;
    } else {
        edit.removed = QString::fromUtf8(pageBytes(m_editor, position, long(position) + length));
        if (edit.removed.isEmpty())
            return; // only display breaks
    }
    const bool first = m_edits.empty();
    m_edits.push_back(std::move(edit));
    if (first)
        Q_EMIT edited();
}

void AccessibleEdits::readInsertion()
{
    if (m_edits.empty() || m_edits.back().insertedFrom < 0)
        return;
    Pending &edit = m_edits.back();
    edit.inserted = QString::fromUtf8(pageBytes(m_editor, edit.insertedFrom, edit.insertedFrom + edit.insertedBytes));
    edit.insertedFrom = -1;
    if (edit.inserted.isEmpty())
        m_edits.pop_back(); // a display break
}

std::vector<AccessibleEdits::Edit> AccessibleEdits::take()
{
    readInsertion();
    std::vector<Edit> edits;
    edits.reserve(m_edits.size());
    for (Pending &edit : m_edits)
        edits.push_back(std::move(edit));
    m_edits.clear();
    return edits;
}

void AccessibleEdits::clear() { m_edits.clear(); }

void AccessibleEdits::setListened(bool listened)
{
    m_listened = listened;
    if (!listened)
        clear();
}
