#pragma once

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
class PageLoader : public QObject
{
    Q_OBJECT

public:
    // Turns the file's bytes into the editor's text (valid UTF-8, CR LF line
    // breaks). Runs on the worker thread; it may take the bytes over.
    using Convert = std::function<QByteArray(QByteArray &fileBytes)>;
    // Told of the file once it is open, before it is read; on the worker too.
    using Opened = std::function<void(QFile &file)>;
    enum class Outcome { Loaded, Failed, Cancelled };

    explicit PageLoader(EditorDocument &document);
    ~PageLoader() override;

    // The editor keeps its text unless the outcome is Loaded. Only plain files
    // are read: a folder, a device or a pipe would fail or never end.
    Outcome load(const QString &path, const Opened &opened, const Convert &convert);

    // Why the last load failed, for a message's details.
    QString failure() const { return m_failure; }
    // How long work may run before the busy cursor and the progress show.
    void setQuietTime(int milliseconds) { m_quietMs = milliseconds; }
    bool isLoading() const { return m_loading; }
    // The progress bar while it exists (made on the first long load), else null.
    LoadProgress *progress() const;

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
    int m_quietMs = 500;
    bool m_loading = false;
};
