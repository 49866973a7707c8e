#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

class EditorDocument;

// The addresses the file panel put into a page that has no file yet. Made
// relative to the panel's folder (nothing else was known), they would break
// once the page is saved in another one; so each is remembered with the file
// it names and its place in the text, which an indicator of its own keeps
// through the edits around it. At the first save, rewriteFor() makes each
// address the user has left as it was relative to the page's new file.
class InsertedAddresses
{
public:
    explicit InsertedAddresses(EditorDocument &document);

    // The indicator's number: after the spelling check's underline.
    static constexpr int kIndicator = 11;

    // The address the text holds at [start, start + length) (UTF-16 indexes),
    // written by the panel for the file fileName (its bytes) in folder.
    void remember(qsizetype start, qsizetype length, const QString &folder, const QByteArray &fileName);
    // Every remembered address whose text is still as it was written, between
    // its quotes, rewritten relative to pageFile, all in one undo step; the
    // caret and selection stay on the same text. How many were rewritten.
    int rewriteFor(const QString &pageFile, bool utf8);
    // The page has a file now (or a new one was started): nothing is remembered.
    void forget();
    qsizetype count() const { return m_entries.size(); }

private:
    struct Entry
    {
        QString folder;
        QByteArray fileName;
        QString text; // the address as the text holds it now
    };

    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;
    void mark(qsizetype start, qsizetype length, long value);

    EditorDocument &m_document;
    QHash<long, Entry> m_entries;
    long m_next = 1;
};
