#pragma once

#include <QString>
#include <QStringList>

// The program's command line: `quillmere [Qt options] [FILE]`. Arguments are
// given without the program's own name.
namespace CommandLine {

enum class Request { Run, Help, Version };

// --help (-h) and --version answer before any window opens; "--" ends the options.
Request request(const QStringList &arguments);
QString helpText();
QString versionText();

// The arguments after the program's name, each from its own bytes: a file's
// name need not be UTF-8, and QString's own conversion would lose the bytes
// that are not (see NativePath).
QStringList arguments(int argc, const char *const *argv);

// The files named, in order, once Qt has taken the options it knows: every
// argument that is not an option, and everything after "--". Other options
// are ignored.
QStringList pageFiles(const QStringList &arguments);

} // namespace CommandLine
