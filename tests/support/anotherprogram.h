#pragma once

#include "document/filecommands.h"
#include "support/filebytes.h"
#include "support/scriptedprompts.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

// What another program does to the page's file.
enum class Writer {
    None,
    InPlace,       // rewrites it with other bytes
    SameSizeLater, // the same number of bytes, a moment later
    Replaced,      // writes a new file and renames it over, size and time as before
    TimePutBack,   // rewrites it in place, same size, and puts its time back
    Touched,       // gives it a new time and keeps every byte
    Deleted,
    MovedAway,
};

inline void anotherProgram(Writer writer, const QString &path, const QByteArray &theirs = "their page\r\n")
{
    struct stat before = {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    switch (writer) {
    case Writer::None: break;
    case Writer::InPlace: QVERIFY(writeBytes(path, theirs)); break;
    case Writer::SameSizeLater: {
        QVERIFY(writeBytes(path, QByteArray(before.st_size, 't')));
        struct timespec later = before.st_mtim;
        later.tv_nsec = (later.tv_nsec + 1000) % 1'000'000'000;
        const struct timespec times[2] = {before.st_atim, later};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        break;
    }
    case Writer::Replaced: {
        const QString fresh = path + QStringLiteral(".new");
        QVERIFY(writeBytes(fresh, QByteArray(before.st_size, 'r')));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(fresh).constData(), times, 0), 0);
        QCOMPARE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
        break;
    }
    case Writer::TimePutBack: {
        QVERIFY(writeBytes(path, QByteArray(before.st_size, 'b')));
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        break;
    }
    case Writer::Touched: {
        struct timespec later = before.st_mtim;
        later.tv_sec += 5;
        const struct timespec times[2] = {before.st_atim, later};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        break;
    }
    case Writer::Deleted: QVERIFY(QFile::remove(path)); break;
    case Writer::MovedAway: QVERIFY(QFile::rename(path, path + QStringLiteral(".moved"))); break;
    }
}

// The page opened through the Open dialog from `path`, which held "mine", and
// the file then rewritten in place by another program as "their page"; the
// prompts are cleared for what comes next.
inline void openThenChangeOnDisk(FileCommands &files, ScriptedPrompts &prompts, const QString &path)
{
    QVERIFY(writeBytes(path, "mine\r\n"));
    prompts.files = {path};
    files.OpenDocument();
    QCOMPARE(files.dialogFileName(), path);
    anotherProgram(Writer::InPlace, path);
    prompts.clear();
}
