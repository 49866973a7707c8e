// Open and save of a 20 MB page through the file commands, and the codec and
// the safe write on their own. Prints milliseconds; asserts nothing.
#include "core/files/safesave.h"
#include "core/page/pagefile.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "document/userprompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>

namespace {

// Answers every file dialog with one path and every question with No.
class FixedPrompts : public UserPrompts
{
public:
    // Must be set before a file command runs. Open and Save As get the same path, so each save
    // goes over the page that was opened.
    QString path;
    Answer message(const QString &, const QString &, Buttons) override { return Answer::No; }
    std::optional<QString> chooseOpenFile(const FileDialogSettings &) override { return path; }
    std::optional<QString> chooseSaveFile(const FileDialogSettings &) override { return path; }
};

// Returns the fastest of the rounds in milliseconds, which leaves out rounds slowed by other work
// on the machine. With no rounds it would return the start value 1e300.
template<typename F> double best(F &&f, int rounds = 3)
{
    double result = 1e300;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        result = std::min(result, t.nsecsElapsed() / 1e6);
    }
    return result;
}

// Adds whole lines until the size is reached, so the result may run over by less than one line but
// never cuts a multi-byte character. The line must not be empty, or the loop would not end.
QByteArray page(const QByteArray &line, qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size + line.size());
    while (bytes.size() < size)
        bytes += line;
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const qsizetype size = 20 * 1024 * 1024;

    // The same sentence in two encodings: the accented letter and the euro sign take 2 and 3 bytes
    // in UTF-8 but 1 each in Windows-1252, where the bytes are not valid UTF-8.
    for (const auto &[name, line] :
         {std::pair{"UTF-8", QByteArray("<P>A line of the page with caf\xC3\xA9 and \xE2\x82\xAC in it.</P>\r\n")},
          std::pair{"Windows-1252", QByteArray("<P>A line of the page with caf\xE9 and \x80 in it.</P>\r\n")}}) {
        const QByteArray bytes = page(line, size);
        const QString path = dir.filePath(QStringLiteral("page.html"));
        {
            // The inner block closes the file, and so flushes it, before the open command reads
            // it.
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
        QWidget host;
        EditorDocument document(&host);
        FixedPrompts prompts;
        prompts.path = path;
        FileCommands files(document, prompts);

        const double open = best([&] { files.OpenDocument(); });
        const double save = best([&] { files.SaveDocumentAs(); });
        // Declared outside the lambdas because each step feeds the next: decode fills what encode
        // reads, and encode fills what the write stores.
        PageFile::Decoded decoded;
        const double decode = best([&] { decoded = PageFile::decode(bytes); });
        QByteArray encoded;
        const double encode = best([&] { encoded = PageFile::encode(decoded.text, decoded.format); });
        const double write = best([&] { SafeSave::writeFile(path, encoded); });
        // The figures in brackets are timed on their own, not inside Open and Save, so they need
        // not add up to them.
        std::printf("%-13s %5.1f MB: Open %7.1f ms (decode %6.1f)  Save %7.1f ms (encode %6.1f, write+sync %6.1f)\n",
                    name, bytes.size() / 1048576.0, open, decode, save, encode, write);
    }
    return 0;
}
