#pragma once

#include "core/files/fileidentity.h"
#include "core/page/pagefile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Copies of unsaved pages, so that a crash, a kill or a power cut costs no
// more than the last moments of typing. Each running program keeps one file
// in the user's data folder, named after the program's process; a copy whose
// process is no longer running is offered at the next start.
//
// A copy is a first line (JSON: the page, its file, the base) and a base
// text, then the journal of edits made to it (RecoveryJournal). The base is
// held in the copy itself, or is the page's own file when the text was what
// that file holds: then the copy keeps its identity and the hash of its bytes
// (FileIdentity::contentHash), and nothing of the page is written.
class RecoveryStore
{
public:
    // A process: its id and what tells a reused id apart (the boot it ran in
    // and its start time in clock ticks since that boot).
    struct Owner
    {
        QString boot;
        qint64 pid = 0;
        quint64 started = 0;
        bool operator==(const Owner &) const = default;
    };

    // What is kept beside the text.
    struct Page
    {
        QString path;       // the file Save writes to; empty for a page never saved
        QString encoding;   // the page's encoding, by the name the codec gives it ("UTF-8", "windows-1252")
        bool bom = false;   // whether its file starts with a byte-order mark
        QString lineBreaks; // the page's line-break style: "crlf" or "lf"
        FileIdentity file;  // what that file was when the page last read or wrote it
        // The hash of that file's bytes (FileIdentity::contentHash) when reading them gives exactly the
        // text the page had then (after Open, after most saves), else empty.
        QByteArray fileHash;
    };

    // The text the journal starts from.
    struct Base
    {
        bool inFile = false;    // the page's file, else the bytes after the first line
        QByteArray hash;        // of those bytes
        qint64 size = 0;        // their length
        qint64 textSize = 0;    // the length of the editor's text they give
        bool olderHash = false; // hashed as an earlier version did (FileIdentity::olderContentHash)
    };

    struct Copy
    {
        enum class State {
            Restored,    // text is the editor's text at the last whole record
            FileChanged, // the base was the page's file, which is not what it was
        };
        Page page;
        QByteArray text; // the editor's text, UTF-8 with CR LF breaks
        State state = State::Restored;
    };

    // A copy on disk.
    struct Entry
    {
        QString file;
        Owner owner;
        QDateTime modified;
    };

    explicit RecoveryStore(QString folder = defaultFolder(), Owner self = currentProcess());

    // The user's data folder + quillmere/recovery.
    static QString defaultFolder();
    static Owner currentProcess();
    // The process now running under pid, if any.
    static std::optional<Owner> processOf(qint64 pid);
    static bool isRunning(const Owner &owner);

    QString folder() const { return m_folder; }
    // This program's own copy.
    QString ownFile() const;
    // Makes the folder when it is missing and keeps it the user's alone
    // (0700); false, with the reason in words a user understands, when it
    // cannot be made, is not the user's, or cannot be written.
    bool makeFolder(QString *reason = nullptr) const;

    // The copies whose process is no longer running, newest first (a new
    // base such a process left half written beside its copy is removed).
    QList<Entry> leftCopies() const;
    // Takes a left copy over under this program's name, so that no other
    // program offers it meanwhile: its new path, or nothing when another
    // program took it first.
    std::optional<QString> claim(const Entry &entry) const;
    // Gives a claimed copy back under its old name.
    void release(const QString &claimed, const Entry &entry) const;

    // The first line of a copy, before the base and the journal.
    static QByteArray header(const Page &page, const Base &base);
    // A whole copy of text with no journal: its first line and the text.
    static QByteArray copyOf(const Page &page, QByteArrayView text);
    // A copy as written, its journal applied up to the last whole record:
    // nothing when the file is missing, not a copy, or its base is damaged.
    static std::optional<Copy> read(const QString &file);
    // The editor's text of a page file's bytes as Open makes it (which a base
    // in the page's file is read with), taking the bytes over.
    static QByteArray editorText(QByteArray &fileBytes, PageFile::Format *format = nullptr);

private:
    QString fileOf(const Owner &owner, const QString &kind) const;

    QString m_folder;
    Owner m_self;
};
