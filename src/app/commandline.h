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

// The files named, in order, once Qt has taken the options it knows: every
// argument that is not an option, and everything after "--". Other options
// are ignored.
QStringList pageFiles(const QStringList &arguments);

} // namespace CommandLine
