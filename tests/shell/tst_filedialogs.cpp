// The file commands with the real QFileDialog and QMessageBox, answered by a
// timer that finds the modal window and acts like the user.
#include "core/page/pagetemplates.h"
#include "document/editordocument.h"
#include "document/filecommands.h"
#include "shell/qtuserprompts.h"
#include "support/filebytes.h"
#include "support/modalresponder.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>

namespace {

// Types a name into the file dialog and confirms it.
void typeAndAccept(QWidget *modal, const QString &name)
{
    // The responder passes on whatever window is modal, so a message box fails here instead of
    // being typed into. A failing QVERIFY returns only from this helper; the calling lambda
    // carries on.
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    QVERIFY(dialog);
    // The object name belongs to the line edit inside Qt's own dialog, so this works with the
    // widget-based dialog and not with a native platform one.
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Copy of a message box taken while it is open, so the values can be compared after the command
// has returned and the box is gone.
struct Box
{
    QString text;
    QString title;
    // Starts as Warning because the tests expect NoIcon: a box that was not read fails the
    // comparison instead of matching by default.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QMessageBox::StandardButtons buttons;
    QString detail;
};

// Returns the untouched defaults when the window is not a QMessageBox, which then fail the
// caller's comparisons of text and title.
Box readBox(QWidget *modal)
{
    Box box;
    if (auto *message = qobject_cast<QMessageBox *>(modal)) {
        box.text = message->text();
        box.title = message->windowTitle();
        box.icon = message->icon();
        box.buttons = message->standardButtons();
        box.detail = message->detailedText();
    }
    return box;
}

} // namespace

// Each test queues its answers with then() before it calls a command, because the command blocks
// in its modal window until one is answered. What the callbacks see is stored in locals and
// compared afterwards, since a QCOMPARE inside a lambda would leave only that lambda.
class TestFileDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void saveAsAppendsExtension();
    void cancelledSaveDialogShowsNothing();
    void openTypedMissingName();
    void saveQuestionBox();
    void overwriteQuestionBox();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_host;
    // Created with m_host as its parent and not deleted here; m_files works on it by reference.
    EditorDocument *m_document = nullptr;
    // Shared by all tests and declared before m_files, so it outlives the commands that are handed
    // a reference to it.
    QtUserPrompts m_prompts;
    std::unique_ptr<FileCommands> m_files;
    std::unique_ptr<ModalResponder> m_responder;
};

void TestFileDialogs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_host = std::make_unique<QWidget>();
    m_document = new EditorDocument(m_host.get());
    // Known text that the tests look for again to see that a stopped or failed command left the
    // document alone.
    m_document->startDocumentText(QStringLiteral("abc"));
    m_files = std::make_unique<FileCommands>(*m_document, m_prompts);
    // Makes the file dialog start in the temporary folder, so a bare typed name such as "page"
    // lands there.
    m_files->setHomeDirectory(m_dir->path());
    m_responder = std::make_unique<ModalResponder>();
}

void TestFileDialogs::cleanup()
{
    // Read before the responder is destroyed, but checked at the very end: a failing QVERIFY
    // returns at once and would skip the teardown below.
    const bool answered = m_responder->done();
    m_responder.reset();
    QWidget *left = QApplication::activeModalWidget();
    if (left)
        left->close();
    // The commands refer to the document, so they go before the host widget that is its parent.
    m_files.reset();
    m_host.reset();
    m_dir.reset();
    QVERIFY2(!left, "a modal window was left open");
    QVERIFY2(answered, "an expected window never came up");
}

void TestFileDialogs::saveAsAppendsExtension()
{
    QStringList filters;
    QString directory;
    m_responder->then([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        filters = dialog->nameFilters();
        directory = dialog->directory().absolutePath();
        typeAndAccept(modal, QStringLiteral("page"));
    });
    m_files->SaveDocumentAs();
    QCOMPARE(filters, QStringList{QStringLiteral("*.html (*)")});
    QCOMPARE(directory, m_dir->path());
    const QString saved = m_dir->filePath(QStringLiteral("page.html"));
    // Saving ends the text with CR LF: the three characters "abc" become five bytes.
    QCOMPARE(readBytes(saved), QByteArray("abc\r\n"));
    QCOMPARE(m_files->Saved, kTrue);
    QCOMPARE(m_files->dialogFileName(), saved);
}

void TestFileDialogs::cancelledSaveDialogShowsNothing()
{
    m_responder->then([](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        dialog->reject();
    });
    // The second answer queued below is a trap that should stay unused.
    bool anotherWindow = false;
    // Anything that comes up after the cancel is a fault.
    m_responder->then([&anotherWindow](QWidget *modal) {
        anotherWindow = true;
        modal->close();
    });
    m_files->SaveDocument();
    // Runs the event loop for a moment, so that a window opened late would still reach the trap.
    QTest::qWait(50);
    QVERIFY(!anotherWindow);
    QCOMPARE(m_files->Saved, kFalse);
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("abc"));
    // The unused trap would make done() false in cleanup(), so a fresh responder without pending
    // answers takes its place.
    m_responder = std::make_unique<ModalResponder>();
}

void TestFileDialogs::openTypedMissingName()
{
    QStringList filters;
    Box box;
    m_responder->then([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<QFileDialog *>(modal))
            filters = dialog->nameFilters();
        // The dialog accepts a name that does not exist; the complaint has to come from the
        // message box answered next.
        typeAndAccept(modal, QStringLiteral("missing.html"));
    });
    m_responder->then([&](QWidget *modal) {
        // The box is read first, because the click on Ok closes it.
        box = readBox(modal);
        auto *message = qobject_cast<QMessageBox *>(modal);
        QVERIFY(message);
        message->button(QMessageBox::Ok)->click();
    });
    m_files->OpenDocument();
    QCOMPARE(filters, (QStringList{QStringLiteral("Internet Files (*.htm *.html)"), QStringLiteral("All Files (*)")}));
    const QString missing = m_dir->filePath(QStringLiteral("missing.html"));
    QCOMPARE(box.text, QStringLiteral("Unkown error in opening file ") + missing);
    QCOMPARE(box.title, QStringLiteral("Quillmere"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The reason behind the box's details button.
    QCOMPARE(box.detail, missing + QStringLiteral(" does not exist"));
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("abc"));
    // Save does not write to a file that could not be opened.
    QCOMPARE(m_files->dialogFileName(), QString());
}

void TestFileDialogs::saveQuestionBox()
{
    Box box;
    // Escape is Cancel: New stops.
    m_responder->then([&](QWidget *modal) {
        box = readBox(modal);
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    m_files->NewDocument();
    QCOMPARE(box.text, QStringLiteral("Would you like to save your document?"));
    QCOMPARE(box.title, QStringLiteral("Quillmere"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(m_document->GetDocumentText(), QStringLiteral("abc"));

    m_responder->then([](QWidget *modal) {
        auto *message = qobject_cast<QMessageBox *>(modal);
        QVERIFY(message);
        message->button(QMessageBox::No)->click();
    });
    // This time No drops "abc" without a file dialog, and the new page counts as unsaved.
    m_files->NewDocument();
    QCOMPARE(m_document->GetDocumentText(), PageTemplates::NewPage());
    QCOMPARE(m_files->Saved, kFalse);
}

// Enter keeps the other program's file: No is the default, Esc is No too.
void TestFileDialogs::overwriteQuestionBox()
{
    const QString target = m_dir->filePath(QStringLiteral("page.html"));
    m_responder->then([&](QWidget *modal) { typeAndAccept(modal, target); });
    m_files->SaveDocumentAs();
    // Makes sure the first save used up its one answer, before more are queued.
    QVERIFY(m_responder->done());
    {
        // The inner block closes the file, so the foreign bytes are on disk before the next save
        // looks at it.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("their page\r\n");
    }
    m_document->SetDocumentText(QStringLiteral("mine"));
    // Two rounds on the same file: a refusal must not count as consent, so the second save has to
    // ask again.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        Box box;
        m_responder->then([&](QWidget *modal) {
            box = readBox(modal);
            QTest::keyClick(modal, key);
        });
        // A refused overwrite is reported to the caller as false.
        QVERIFY(!m_files->SaveDocument());
        QCOMPARE(box.text, FileCommands::overwriteQuestion(target));
        QCOMPARE(box.title, QStringLiteral("Quillmere"));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(readBytes(target), QByteArray("their page\r\n"));
    }
    m_responder->then([](QWidget *modal) {
        auto *message = qobject_cast<QMessageBox *>(modal);
        QVERIFY(message);
        message->button(QMessageBox::Yes)->click();
    });
    QVERIFY(m_files->SaveDocument());
    QCOMPARE(readBytes(target), QByteArray("mine\r\n"));
}

// The class is defined in this source file, so the moc output included below is needed for its
// Q_OBJECT code.
QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
