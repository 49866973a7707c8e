// Saves or opens one page through the real file commands and prints the
// outcome, so a test can run it under strace, setpriv or a SIGKILL.
//
//   savehelper saveas <path> <small|large>   Save As onto path
//   savehelper open <path>                   Open path over a known text
//
// Output lines: pid=, message=<each message shown> and detail=<its detailed
// text>, saved=, text-unchanged=, length=. They are written with writev so that a test injecting errors into
// write() still gets them.
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "support/scriptedprompts.h"

#include <QApplication>
#include <QWidget>

#include <sys/uio.h>
#include <unistd.h>

namespace {

void report(const QByteArray &line)
{
    QByteArray out = line + '\n';
    iovec piece{out.data(), size_t(out.size())};
    while (piece.iov_len > 0) {
        const ssize_t n = ::writev(STDOUT_FILENO, &piece, 1);
        if (n <= 0)
            return;
        piece.iov_base = static_cast<char *>(piece.iov_base) + n;
        piece.iov_len -= size_t(n);
    }
}

QString textOfSize(const QString &size)
{
    // Small stays under 16 KB, large is over 1 MB.
    const int lines = size == QLatin1String("large") ? 40000 : 300;
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("<P>line %1 of the page</P>\r\n").arg(i, 5, 10, QLatin1Char('0'));
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3)
        return 2;
    report("pid=" + QByteArray::number(qint64(::getpid())));

    QWidget host;
    EditorDocument document(&host);
    ScriptedPrompts prompts;
    FileCommands files(document, prompts);
    const QString mode = args.at(1);
    const QString path = args.at(2);

    if (mode == QLatin1String("saveas")) {
        document.startDocumentText(textOfSize(args.value(3)));
        prompts.files = {path};
        const QString before = document.GetDocumentText();
        files.SaveDocumentAs();
        report("text-unchanged=" + QByteArray(document.GetDocumentText() == before ? "1" : "0"));
    } else if (mode == QLatin1String("open")) {
        const QString before = QStringLiteral("text before the open");
        document.startDocumentText(before);
        prompts.files = {path};
        files.OpenDocument();
        report("text-unchanged=" + QByteArray(document.GetDocumentText() == before ? "1" : "0"));
        report("length=" + QByteArray::number(document.textLength()));
    } else {
        return 2;
    }
    for (const ScriptedPrompts::Shown &box : std::as_const(prompts.shown)) {
        report("message=" + box.text.toUtf8());
        report("detail=" + box.detail.toUtf8());
    }
    report("saved=" + QByteArray::number(files.Saved));
    return 0;
}
