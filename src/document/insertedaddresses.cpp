/*
 * Lets addresses written into a page be corrected once the page's file is known. Each address gets
 * a number, which is both its key in a hash and the value of a hidden indicator laid over its
 * text, so the editor moves the place along with edits while the hash holds folder, file and
 * wording. The rewrite walks the indicator's runs, compares text with entry, and only then edits.
 * The editor counts in bytes, the strings in UTF-16 units, so places are converted between them.
 */
#include "document/insertedaddresses.h"

#include "core/filepanel/filepanelpieces.h"
#include "document/editordocument.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <vector>

using B = QsciScintillaBase;

InsertedAddresses::InsertedAddresses(EditorDocument &document)
    : m_document(document)
{
    // Seen by nobody: it only keeps the ranges.
    send(B::SCI_INDICSETSTYLE, kIndicator, B::INDIC_HIDDEN);
}

long InsertedAddresses::send(unsigned int message, unsigned long wParam, long lParam) const
{
    return m_document.Text1()->SendScintilla(message, wParam, lParam);
}

void InsertedAddresses::mark(qsizetype start, qsizetype length, long value)
{
    const long from = long(m_document.bytePosition(start));
    const long to = long(m_document.bytePosition(start + length));
    send(B::SCI_SETINDICATORCURRENT, kIndicator);
    send(B::SCI_SETINDICATORVALUE, value);
    send(B::SCI_INDICATORFILLRANGE, from, to - from);
}

void InsertedAddresses::remember(qsizetype start, qsizetype length, const QString &folder, const QByteArray &fileName)
{
    // An empty range would leave an entry with no marked text to find it by.
    if (length <= 0)
        return;
    const long value = m_next++;
    // The wording is read back from the page, so the address must already be in it when this is
    // called.
    m_entries.insert(value, {folder, fileName, m_document.GetDocumentText().mid(start, length)});
    mark(start, length, value);
}

void InsertedAddresses::forget()
{
    // Entries and marks go together; m_next runs on, so a number is not used twice.
    m_entries.clear();
    send(B::SCI_SETINDICATORCURRENT, kIndicator);
    send(B::SCI_INDICATORCLEARRANGE, 0, send(B::SCI_GETLENGTH));
}

int InsertedAddresses::rewriteFor(const QString &pageFile, bool utf8)
{
    if (m_entries.isEmpty())
        return 0;
    struct Rewrite
    {
        qsizetype start;
        qsizetype end;
        QString text;
        long value;
    };
    std::vector<Rewrite> rewrites;
    const QString text = m_document.GetDocumentText();
    const long length = send(B::SCI_GETLENGTH);
    long position = 0;
    // Runs without the indicator are walked too: their value is 0, which no entry has, as
    // numbering starts at 1.
    while (position < length) {
        const long end = send(B::SCI_INDICATOREND, kIndicator, position);
        const long value = send(B::SCI_INDICATORVALUEAT, kIndicator, position);
        const auto entry = m_entries.find(value);
        if (value != 0 && entry != m_entries.end()) {
            const qsizetype start = m_document.indexOfBytePosition(position);
            const qsizetype stop = m_document.indexOfBytePosition(end);
            // Still the whole address as written: what the user typed into it
            // or at either end of it makes it theirs.
            const bool untouched = QStringView(text).sliced(start, stop - start) == entry->text && start > 0 &&
                                   stop < text.size() && text[start - 1] == u'"' && text[stop] == u'"';
            if (untouched) {
                const QString address = FilePanelPieces::escapeHtml(
                    FilePanelPieces::addressFor(entry->folder, entry->fileName, FilePanelPieces::Page{pageFile, utf8}));
                // An address that comes out the same is neither edited nor counted.
                if (address != entry->text)
                    rewrites.push_back({start, stop, address, value});
            }
        }
        // An end that does not move forward would loop forever.
        if (end <= position)
            break;
        position = end;
    }
    if (rewrites.empty())
        return 0;

    qsizetype selectionStart = m_document.selectionStart();
    const qsizetype selectionLength = m_document.selectionLength();
    send(B::SCI_BEGINUNDOACTION);
    // From the end, so the places still to change stay where they were.
    for (auto rewrite = rewrites.rbegin(); rewrite != rewrites.rend(); ++rewrite) {
        m_document.replaceRange(rewrite->start, rewrite->end, rewrite->text);
        // The new text is marked under its old number and its wording stored, so a later call
        // still recognises it.
        mark(rewrite->start, rewrite->text.size(), rewrite->value);
        m_entries[rewrite->value].text = rewrite->text;
        // With the selection at 50, an address at 10 to 20 rewritten as 14 units moves it to 54.
        if (rewrite->end <= selectionStart)
            selectionStart += rewrite->text.size() - (rewrite->end - rewrite->start);
    }
    send(B::SCI_ENDUNDOACTION);
    m_document.SetSelectionStart(selectionStart);
    m_document.SetSelectionLength(selectionLength);
    return int(rewrites.size());
}
