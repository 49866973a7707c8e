#pragma once

#include "core/fileidentity.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Copies of unsaved pages, so that a crash, a kill or a power cut costs no
// more than the last moments of typing. Each running program keeps one file
// in the user's data folder, named after the program's process; a copy whose
// process is no longer running is offered at the next start.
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
    };

    struct Copy
    {
        Page page;
        QByteArray text; // the editor's text, UTF-8 with CR LF breaks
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
    // Makes the folder (readable by the user alone) when it is missing.
    bool makeFolder() const;

    // The copies whose process is no longer running, newest first.
    QList<Entry> leftCopies() const;
    // Takes a left copy over under this program's name, so that no other
    // program offers it meanwhile: its new path, or nothing when another
    // program took it first.
    std::optional<QString> claim(const Entry &entry) const;
    // Gives a claimed copy back under its old name.
    void release(const QString &claimed, const Entry &entry) const;

    // The first line of a copy, before the text.
    static QByteArray header(const Page &page);
    // A copy as written: nothing when the file is missing or not a copy.
    static std::optional<Copy> read(const QString &file);

private:
    QString fileOf(const Owner &owner, const QString &kind) const;

    QString m_folder;
    Owner m_self;
};
