// Files handed to the main window from outside: the command line's and those
// dropped on the window, opened through the real file commands.
#include "core/files/nativepath.h"
#include "core/page/pagetemplates.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "shell/frmcode.h"
#include "support/mainwindowfixture.h"
#include "support/scriptedprompts.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

using Answer = UserPrompts::Answer;

class TestHandedFiles : public QObject, private MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_page = write(QStringLiteral("page.html"), "<P>from disk</P>\r\n");
        makeMainWindow();
        loadMainWindow();
    }
    void cleanup() { dropMainWindow(); }

    void goodFileOpens()
    {
        m_window->OpenFiles({m_page});
        QCOMPARE(m_window->document().GetDocumentText(), QStringLiteral("<P>from disk</P>"));
        QVERIFY(m_prompts->shown.isEmpty());
        QVERIFY(m_prompts->dialogs.isEmpty());
        QCOMPARE(m_window->Saved(), kFalse);
        // No dialog ran, yet the path handed over becomes the dialog's file name.
        QCOMPARE(m_window->files().dialogFileName(), m_page);
    }

    // The open error, and the start page stays as it was.
    void missingFileShowsTheOpenError()
    {
        const QString missing = m_dir.filePath(QStringLiteral("missing.html"));
        m_window->OpenFiles({missing});
        QCOMPARE(m_prompts->texts(), QStringList{FileCommands::openError() + missing});
        QCOMPARE(m_window->document().GetDocumentText(), PageTemplates::StartupPage());
    }

    // A name that is not UTF-8 (here from an older system's Latin-1) opens
    // that very file, and Save writes it there, not to a look-alike.
    void fileNamedInAnotherEncodingOpensAndSaves()
    {
        const QByteArray bytes = QFile::encodeName(m_dir.path()) + "/bad\xFFname \xE9t\xE9.html";
        const int fd = ::open(bytes.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "<P>caf\xC3\xA9</P>\r\n", 14), 14);
        ::close(fd);
        // QTemporaryDir cannot remove what it cannot name.
        const auto removed = qScopeGuard([&] { ::unlink(bytes.constData()); });
        const QString path = NativePath::fromBytes(bytes);

        m_window->OpenFiles({path});
        QVERIFY2(m_prompts->shown.isEmpty(), qPrintable(m_prompts->texts().join(u'\n')));
        QCOMPARE(m_window->document().GetDocumentText(), QStringLiteral("<P>caf\u00E9</P>"));
        QCOMPARE(NativePath::toBytes(m_window->files().dialogFileName()), bytes);

        m_window->document().SetSelectionStart(0);
        m_window->document().ReplaceSelection(QStringLiteral("saved "));
        m_prompts->files = {m_window->files().dialogFileName()};
        QVERIFY(m_window->files().SaveDocument());
        QCOMPARE(NativePath::toBytes(m_prompts->dialogs.constFirst().settings.fileName), bytes);
        QFile saved;
        const int back = ::open(bytes.constData(), O_RDONLY);
        QVERIFY(back >= 0 && saved.open(back, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
        QCOMPARE(saved.readAll(), QByteArray("saved <P>caf\xC3\xA9</P>\r\n"));
        // Nothing written beside it under the name as shown.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("page.html")});
    }

    // Dropped from a file manager, such a file comes as its bytes
    // percent-encoded in its address, and opens.
    void droppedFileNamedInAnotherEncoding()
    {
        const QByteArray bytes = QFile::encodeName(m_dir.path()) + "/caf\xE9.html";
        const int fd = ::open(bytes.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "<P>dropped</P>\r\n", 16), 16);
        ::close(fd);
        const auto removed = qScopeGuard([&] { ::unlink(bytes.constData()); });
        QVERIFY(drop(m_window.get(), {QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"))}));
        QTRY_COMPARE(m_window->document().GetDocumentText(), QStringLiteral("<P>dropped</P>"));
        QVERIFY(m_prompts->shown.isEmpty());
        QCOMPARE(NativePath::toBytes(m_window->files().pageFile()), bytes);
    }

    // A missing file of such a name is named in the message as file managers show it.
    void missingFileInAnotherEncodingIsNamedAsShown()
    {
        const QString missing = NativePath::fromBytes(QFile::encodeName(m_dir.path()) + "/gone\xFF.html");
        m_window->OpenFiles({missing});
        QCOMPARE(m_prompts->texts(),
                 QStringList{FileCommands::openError() + m_dir.path() + QStringLiteral("/gone\uFFFD.html")});
    }

    void severalFilesOpenTheFirstAndSaySo()
    {
        const QString other = write(QStringLiteral("other.html"), "other\r\n");
        // One path comes twice and still counts: the message says 3, and names the first path, the
        // one that opens.
        m_window->OpenFiles({m_page, other, other});
        QCOMPARE(m_prompts->texts(), QStringList{FrmCode::onePageAtATime(3, m_page)});
        QVERIFY(m_prompts->texts().first().contains(QStringLiteral("one page at a time")));
        QCOMPARE(m_window->document().GetDocumentText(), QStringLiteral("<P>from disk</P>"));
    }

    // Dropped on the editor or on the window around it, the file opens after
    // the save question that guards unsaved edits.
    void droppedFile_data()
    {
        QTest::addColumn<bool>("onEditor");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("on the editor, No") << true << Answer::No << true;
        QTest::newRow("on the editor, Cancel") << true << Answer::Cancel << false;
        QTest::newRow("beside it, No") << false << Answer::No << true;
    }
    void droppedFile()
    {
        QFETCH(bool, onEditor);
        QFETCH(Answer, answer);
        QFETCH(bool, opened);
        m_window->document().SetSelectionStart(0);
        // An edit gives the save question its reason to appear. The edited text is kept below,
        // since after Cancel the page must still equal it.
        m_window->document().ReplaceSelection(QStringLiteral("edited "));
        const QString edited = m_window->document().GetDocumentText();
        m_prompts->answers = {answer};

        // The editor is a scroll area, so its drops arrive at the viewport and not at the widget
        // itself.
        QWidget *target = onEditor ? m_window->document().Text1()->viewport() : m_window.get();
        // The drop counts as taken in every row, even where Cancel then keeps the file from
        // opening.
        QVERIFY(drop(target, {QUrl::fromLocalFile(m_page)}));
        // The question may come only after the drop has returned to its sender, so it is waited
        // for.
        QTRY_COMPARE(m_prompts->shown.size(), 1);
        QCOMPARE(m_prompts->texts(), QStringList{FileCommands::saveQuestion()});
        QCOMPARE(m_window->document().GetDocumentText(), opened ? QStringLiteral("<P>from disk</P>") : edited);
    }

    // A drop of text, or of addresses that are no local files, is not a file to open.
    void droppedTextStaysTheEditors()
    {
        QVERIFY(!drop(m_window.get(), {QUrl(QStringLiteral("https://example.org/page.html"))}));
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("words"));
        QVERIFY(!drop(m_window.get(), mime));
        // Gives an opening put off to the event loop time to show itself; without the wait the
        // checks below could pass too early.
        QTest::qWait(20);
        QVERIFY(m_prompts->shown.isEmpty());
        QCOMPARE(m_window->document().GetDocumentText(), PageTemplates::StartupPage());
    }

private:
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // A short write counts as a failure too, and qFatal ends the whole run.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        // The file is flushed and closed as it leaves scope, so the caller finds all the bytes on
        // disk.
        return path;
    }
    bool drop(QWidget *target, const QList<QUrl> &urls)
    {
        auto *mime = new QMimeData;
        mime->setUrls(urls);
        return drop(target, mime);
    }
    // Enter, then drop, as a drag from a file manager delivers them; true when
    // both were taken.
    bool drop(QWidget *target, QMimeData *mime)
    {
        // Takes ownership of the caller's data. The events only point to it, so it is declared
        // before them and freed after them, on either return.
        const std::unique_ptr<QMimeData> owned(mime);
        const QPoint point = target->rect().center();
        QDragEnterEvent enter(point, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // As in a real drag, a refused enter is followed by no drop.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(point), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    }

    QTemporaryDir m_dir;
    QString m_page;
};

QTEST_MAIN(TestHandedFiles)
#include "tst_handedfiles.moc"
