/*
 * Sorts the command line into a run mode and a list of pages to open. Both scans stop looking for
 * options at the same "--" marker, so a word after it is never taken as one. No state is kept
 * between calls.
 */
#include "app/commandline.h"

#include "core/appidentity.h"
#include "core/files/nativepath.h"

namespace {

const QString kEndOfOptions = QStringLiteral("--");

// A lone "-" is too short to count as an option, so pageFiles() returns it as a file.
bool isOption(const QString &argument) { return argument.size() > 1 && argument.startsWith(QLatin1Char('-')); }

} // namespace

CommandLine::Request CommandLine::request(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument == kEndOfOptions)
            break;
        // The first match wins: "--help --version" gives Help.
        if (argument == QLatin1String("--version"))
            return Request::Version;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return Request::Help;
    }
    return Request::Run;
}

QString CommandLine::helpText()
{
    return QStringLiteral("Usage: quillmere [Qt options] [FILE]\n"
                          "An editor for hand-written HTML pages.\n\n"
                          "  FILE         the page to open at start\n"
                          "  --help       show this text\n"
                          "  --version    show the version\n");
}

QString CommandLine::versionText() { return QStringLiteral("Quillmere %1\n").arg(AppIdentity::version()); }

QStringList CommandLine::arguments(int argc, const char *const *argv)
{
    QStringList list;
    for (int i = 1; i < argc; ++i)
        list << NativePath::fromBytes(argv[i]);
    return list;
}

QStringList CommandLine::pageFiles(const QStringList &arguments)
{
    QStringList files;
    bool options = true;
    for (const QString &argument : arguments) {
        // Only the first "--" is dropped: "-x -- a -- -b" yields "a", "--" and "-b".
        if (options && argument == kEndOfOptions) {
            options = false;
            continue;
        }
        if (options && isOption(argument))
            continue;
        if (!argument.isEmpty())
            files << argument;
    }
    return files;
}
