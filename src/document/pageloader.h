#pragma once

#include "core/page/pagefile.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class EditorDocument;
class QFile;
class LoadProgress;
class TypeAhead;

// Reads a page file and builds the editor's text from it on a worker thread,
// so the window keeps painting and answering while a large page comes in.
// From the caller's side it is one step, as Open has always been: load()
// returns when the page is shown, the reading failed or the user cancelled.
// Meanwhile what the user types is kept and typed into the page that is
// there afterwards; work that lasts more than a moment shows a busy cursor
// and a progress bar with Cancel (Esc too) over the foot of the editor.
//
// Memory stays near the text's own size: the file is read twice in pieces,
// once to tell whether its bytes go to the editor as they are, once into the
// editor's document, made with room for the whole text. Only a page that must
// be decoded is held whole, once, beside it.
class PageLoader : public QObject
{
    Q_OBJECT

public:
    // Told of the file once it is open, before it is read; on the worker.
    using Opened = std::function<void(QFile &file)>;
    // Refused: too large for the memory left (failure() says so, to be shown as it is).
    enum class Outcome { Loaded, Failed, Cancelled, Refused };

    explicit PageLoader(EditorDocument &document);
    ~PageLoader() override;

    // The editor keeps its text unless the outcome is Loaded. Only plain files
    // are read: a folder, a device or a pipe would fail or never end. A page
    // the memory and swap left cannot hold is refused before it is read.
    Outcome load(const QString &path, const Opened &opened);

    // Why the last load failed or was refused.
    QString failure() const { return m_failure; }
    // The last page loaded: its format and the hash of the bytes read
    // (FileIdentity::contentHash).
    PageFile::Format format() const { return m_format; }
    QByteArray contentHash() const { return m_contentHash; }
    // How long work may run before the busy cursor and the progress show.
    void setQuietTime(int milliseconds) { m_quietMs = milliseconds; }
    // Where the memory left is read (SystemMemory::available; tests set their own).
    void setMemoryAvailable(std::function<qint64()> available) { m_memoryAvailable = std::move(available); }
    bool isLoading() const { return m_loading; }
    // The progress bar while it exists (made on the first long load), else null.
    LoadProgress *progress() const;

    // What a page of `fileBytes` bytes takes in memory, about, while it is
    // opened: read as it is (UTF-8) or decoded.
    static qint64 memoryToOpen(qint64 fileBytes, bool decoded);
    // The message for a page too large for the memory left.
    static QString tooLargeMessage(const QString &path, qint64 fileBytes, qint64 needed, qint64 available);

Q_SIGNALS:
    // The work began (the worker runs); input from here on is kept.
    void started();
    // The busy cursor and the progress bar came up.
    void progressShown();

private:
    EditorDocument &m_document;
    TypeAhead *m_typeAhead;
    QPointer<LoadProgress> m_progress;
    QString m_failure;
    PageFile::Format m_format;
    QByteArray m_contentHash;
    std::function<qint64()> m_memoryAvailable;
    int m_quietMs = 500;
    bool m_loading = false;
};
