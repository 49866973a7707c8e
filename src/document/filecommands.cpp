#include "document/filecommands.h"

#include "core/files/nativepath.h"
#include "core/files/safesave.h"
#include "core/page/pagetemplates.h"
#include "document/editordocument.h"
#include "document/pageloader.h"
#include "document/printing.h"
#include "document/typeahead.h"
#include "document/userprompts.h"

#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPrinter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>

#include <exception>
#include <future>

namespace {

const QString kSaveAsFilter = QStringLiteral("*.html|*.*");
const QString kOpenFilter = QStringLiteral("Internet Files|*.htm;*.html|All Files|*.*");
const QString kDefaultExt = QStringLiteral("html");
// How long a save may run before the busy cursor shows.
constexpr int kQuietMs = 300;

// The line-break styles by name, as recovery copies keep them.
const QLatin1String kCrLf("crlf");
const QLatin1String kLf("lf");

} // namespace

FileCommands::FileCommands(EditorDocument &document, UserPrompts &prompts, PrinterSource printers)
    : m_document(document)
    , m_prompts(prompts)
    , m_printers(printers ? std::move(printers) : PrinterSource(&Printing::defaultPrinter))
    , m_dialog(prompts)
    , m_homeDirectory(QDir::homePath())
{ }

FileCommands::~FileCommands() = default;

QString FileCommands::overwriteQuestion(const QString &path)
{
    return QStringLiteral("The file %1 has been changed by another program since it was opened or saved. "
                          "Overwrite it with your text?")
        .arg(QDir::toNativeSeparators(path));
}

QString FileCommands::reloadQuestion(const QString &path)
{
    return QStringLiteral("The file %1 has been changed by another program. Reload it?")
        .arg(QDir::toNativeSeparators(path));
}

QString FileCommands::changedWhileEdited(const QString &path)
{
    return QStringLiteral("The file %1 has been changed by another program. Your unsaved edits are kept; "
                          "Save asks before it writes over the file.")
        .arg(QDir::toNativeSeparators(path));
}

QString FileCommands::startDirectory(UserSettings::Dialog dialog) const
{
    return CommonDialog::startDirectory(m_settings.dialogFolder(dialog), m_homeDirectory);
}

void FileCommands::rememberFolder(UserSettings::Dialog dialog)
{
    m_settings.setDialogFolder(dialog, QFileInfo(m_dialog.FileName).absolutePath());
}

FileCommands::Go FileCommands::askToSave()
{
    switch (m_prompts.message(saveQuestion(), QString(), UserPrompts::Buttons::YesNoCancel)) {
    case UserPrompts::Answer::Yes: return SaveDocument() ? Go::On : Go::Stop;
    case UserPrompts::Answer::No: return Go::On;
    default: return Go::Stop;
    }
}

bool FileCommands::isPageFile(const QString &path, const FileIdentity &now) const
{
    return !m_pageFile.isEmpty() && (QFileInfo(path).absoluteFilePath() == QFileInfo(m_pageFile).absoluteFilePath() ||
                                     now.sameFileAs(m_pageFileIdentity));
}

bool FileCommands::mayOverwrite(const QString &path, const FileIdentity &now, const std::function<QByteArray()> &onDisk)
{
    if (m_pageFile.isEmpty())
        return true;
    // Gone (deleted, moved away): writing it again loses nothing.
    if (!now.exists)
        return true;
    if (!isPageFile(path, now))
        return true;
    // The bytes tell: the same size and time may hide a rewrite in place that
    // put the time back, and a new time may be a touch that kept every byte.
    if (pageFileCheck().hash.isEmpty() ? now == m_pageFileIdentity : onDisk() == pageFileCheck().hash)
        return true;
    m_changeAskedAbout = now;
    return m_prompts.message(overwriteQuestion(path), QString(), UserPrompts::Buttons::YesNoDefaultNo) ==
           UserPrompts::Answer::Yes;
}

void FileCommands::whileBusy(const std::function<void()> &work)
{
    if (!m_typeAhead)
        m_typeAhead = std::make_unique<TypeAhead>();
    // However it ends, the keys held meanwhile are let go.
    m_typeAhead->hold(nullptr);
    const auto release = qScopeGuard([this] { m_typeAhead->release(); });
    std::exception_ptr thrown;
    QEventLoop loop;
    const std::unique_ptr<QThread> worker(QThread::create([&work, &thrown] {
        try {
            work();
        } catch (...) {
            thrown = std::current_exception();
        }
    }));
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    bool busyShown = false;
    QTimer quiet;
    quiet.setSingleShot(true);
    QObject::connect(&quiet, &QTimer::timeout, &loop, [&busyShown] {
        busyShown = true;
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    });
    worker->start();
    quiet.start(kQuietMs);
    loop.exec();
    // The loop also ends when the program is quitting: a write is finished
    // all the same, so the file is never left half replaced.
    worker->wait();
    if (busyShown)
        QGuiApplication::restoreOverrideCursor();
    // Out of memory on the worker is out of memory of the command.
    if (thrown)
        std::rethrow_exception(thrown);
}

FileCommands::Write FileCommands::writePage(const QString &path)
{
    // Not twice at once; nothing the user does reaches here while a save runs.
    if (m_saving)
        return Write::Declined;
    const QScopedValueRollback saving(m_saving, true);
    const FileIdentity now = FileIdentity::of(path);
    // The page file's bytes on disk are hashed on a worker, when they are to be compared.
    const auto onDisk = [this, &path] {
        QByteArray hash;
        whileBusy([&hash, &path] { hash = FileIdentity::contentHashOfFile(path); });
        return hash;
    };
    // The text as it is now is what is written: its copy is the one thing
    // done here; encoding, writing and syncing run on a worker while the
    // window goes on painting. A UTF-8 page goes from the editor's own bytes
    // to the file's without a detour through UTF-16.
    // The check of the bytes the last save wrote ends first (it is done by
    // now but for a save right after another): they go before a new copy.
    pageFileCheck();
    const quint64 generation = m_document.textChangeCount();
    QByteArray text = m_document.utf8Copy();
    if (!mayOverwrite(path, now, onDisk))
        return Write::Declined;
    const qsizetype length = text.size();
    const bool utf8 = PageFile::isUtf8(m_format);
    const PageFile::Format format = m_format;
    QByteArray bytes;
    bool ok = false;
    QString failure;
    FileIdentity written;
    whileBusy([&] {
        if (utf8) {
            bytes = PageFile::encodeUtf8Text(std::move(text), format);
        } else {
            const QString decoded = QString::fromUtf8(text);
            text = {};
            bytes = PageFile::encode(decoded, format);
        }
        ok = SafeSave::writeFile(path, bytes, &failure, &written);
    });
    if (!ok) {
        m_failure = failure;
        return Write::Failed;
    }
    // An edit that came while the file was written (a command the event loop
    // ran) is not in it, so the page stays unsaved after it.
    const bool unchanged = m_document.textChangeCount() == generation;
    if (unchanged)
        m_document.setSavePoint();
    m_pageFile = path;
    m_pageFileIdentity = written;
    m_changeAskedAbout = {};
    // The bytes written are hashed on a worker, and looked at there: reading
    // them back gives this very text when they are UTF-8 the editor takes as
    // they are (then a recovery copy can start from the file). Nothing here
    // waits for it; the next save or copy takes the answer.
    m_pageFileCheck = {};
    // The written bytes go to the check alone: taken over there as the
    // editor's, they are not copied again.
    m_pendingFileCheck = std::async(std::launch::async, [bytes = std::move(bytes), length, utf8, unchanged]() mutable {
        FileCheck check{FileIdentity::contentHash(bytes), false};
        if (utf8 && unchanged) {
            const std::optional<PageFile::EditorBytes> back = PageFile::asEditorBytes(bytes);
            check.isText = back && back->utf8.size() == length;
        }
        return check;
    });
    if (m_pageWritten)
        m_pageWritten(path);
    return Write::Written;
}

const FileCommands::FileCheck &FileCommands::pageFileCheck() const
{
    if (m_pendingFileCheck.valid())
        m_pageFileCheck = m_pendingFileCheck.get();
    return m_pageFileCheck;
}

QByteArray FileCommands::pageFileHash() const { return pageFileCheck().hash; }

void FileCommands::forgetFileCheck()
{
    if (m_pendingFileCheck.valid())
        m_pendingFileCheck.wait();
    m_pendingFileCheck = {};
    m_pageFileCheck = {};
}

bool FileCommands::saveThroughDialog()
{
    m_dialog.DefaultExt = kDefaultExt;
    m_dialog.Filter = kSaveAsFilter;
    m_dialog.InitDir = startDirectory(UserSettings::Dialog::Save);
    if (!m_dialog.ShowSave())
        return false;
    rememberFolder(UserSettings::Dialog::Save);
    // The panel's addresses in a page that had no file follow it to its new
    // one, so what is written already holds them.
    if (m_pageFile.isEmpty())
        m_inserted.rewriteFor(m_dialog.FileName, PageFile::isUnicode(m_format));
    const Write write = writePage(m_dialog.FileName);
    if (write == Write::Failed)
        m_prompts.showDetailedMessage(saveError(), m_failure);
    if (write != Write::Written)
        return false;
    m_inserted.forget();
    Saved = kTrue;
    return true;
}

bool FileCommands::SaveDocument()
{
    bool written = false;
    if (Saved == kTrue) {
        const Write write = writePage(m_dialog.FileName);
        if (write == Write::Failed)
            m_prompts.showDetailedMessage(saveError(), m_failure);
        written = write == Write::Written;
    } else {
        written = saveThroughDialog();
    }
    // Also after a cancel or a failure: the preview shows what this names.
    DocumentPath = m_dialog.FileName;
    return written;
}

void FileCommands::SaveDocumentAs() { saveThroughDialog(); }

void FileCommands::startNewPage()
{
    m_document.startDocumentText(PageTemplates::NewPage());
    m_format = PageFile::Format();
    // The new page belongs to no file yet.
    m_pageFile.clear();
    m_pageFileIdentity = {};
    forgetFileCheck();
    m_changeAskedAbout = {};
    Saved = kFalse;
}

void FileCommands::NewDocument()
{
    // A saved page that was edited since is guarded too.
    if ((Saved == kFalse || m_document.isModified()) && askToSave() == Go::Stop)
        return;
    startNewPage();
}

void FileCommands::CloseDocument()
{
    if (Saved == kTrue) {
        if (askToSave() == Go::Stop)
            return;
        // The one question has been asked; New must not ask again.
        startNewPage();
        return;
    }
    NewDocument();
}

bool FileCommands::Exit()
{
    if (Saved == kTrue && !m_document.isModified())
        return true;
    return askToSave() == Go::On;
}

bool FileCommands::CanCloseWindow()
{
    if (!m_document.isModified())
        return true;
    return askToSave() == Go::On;
}

void FileCommands::OpenDocument()
{
    if (m_document.isModified() && askToSave() == Go::Stop)
        return;

    m_dialog.Filter = kOpenFilter;
    m_dialog.InitDir = startDirectory(UserSettings::Dialog::Open);
    const QString saveTarget = m_dialog.FileName;
    if (!m_dialog.ShowOpen())
        return;
    rememberFolder(UserSettings::Dialog::Open);
    openDialogFile(saveTarget);
}

bool FileCommands::OpenFile(const QString &path)
{
    if (m_document.isModified() && askToSave() == Go::Stop)
        return false;
    // From here on the file stands where the dialog's confirmed name would.
    const QString saveTarget = m_dialog.FileName;
    m_dialog.FileName = NativePath::absolute(path);
    return openDialogFile(saveTarget);
}

bool FileCommands::openDialogFile(const QString &saveTarget)
{
    const PageLoader::Outcome outcome = readIntoEditor(m_dialog.FileName);
    if (outcome == PageLoader::Outcome::Loaded)
        return true;
    const QString chosen = m_dialog.FileName;
    // A file that was not opened must not become the one Save writes to.
    m_dialog.FileName = saveTarget;
    // A load given up is as a cancelled dialog: the page stays as it was, no message.
    if (outcome == PageLoader::Outcome::Failed)
        m_prompts.showDetailedMessage(openError() + NativePath::shown(chosen), loader().failure());
    else if (outcome == PageLoader::Outcome::Refused)
        m_prompts.showMessage(loader().failure());
    return false;
}

PageLoader::Outcome FileCommands::readIntoEditor(const QString &path)
{
    // The page is read and taken in on a worker while the window stays live.
    // UTF-8 with uniform breaks goes to the editor as it is; anything else is
    // decoded, and the file's bytes are let go of before the editor's copy is
    // made. identity is what the file was before the read, so a write during
    // the read shows as a change.
    FileIdentity identity;
    const PageLoader::Outcome outcome =
        loader().load(path, [&identity](QFile &file) { identity = FileIdentity::ofHandle(file.handle()); });
    if (outcome == PageLoader::Outcome::Loaded) {
        m_pageFile = path;
        m_pageFileIdentity = identity;
        forgetFileCheck();
        // Hashed on the worker as they were read: not read again.
        m_pageFileCheck = {loader().contentHash(), true};
        m_changeAskedAbout = {};
        m_format = loader().format();
    }
    return outcome;
}

PageLoader &FileCommands::loader()
{
    if (!m_loader)
        m_loader = new PageLoader(m_document);
    return *m_loader;
}

void FileCommands::checkFileOnDisk()
{
    // Not while a page is coming in: that is the page to compare with; nor
    // while the page is written, which changes the file; nor while the user's
    // input is held (a long Replace All paints meanwhile), when the question
    // could not be answered. The next activation asks.
    if (m_checkingFile || m_saving || m_pageFile.isEmpty() || (m_loader && m_loader->isLoading()) ||
        TypeAhead::anyHolding())
        return;
    const FileIdentity now = FileIdentity::of(m_pageFile);
    // A file that is gone is simply written again by the next Save.
    if (!now.exists || now == m_pageFileIdentity || now == m_changeAskedAbout)
        return;
    // Touched, or written again with the very same bytes: nothing to say, and
    // nothing to ask at the next Save.
    if (!pageFileCheck().hash.isEmpty() && FileIdentity::contentHashOfFile(m_pageFile) == pageFileCheck().hash) {
        m_pageFileIdentity = now;
        return;
    }
    // Reset however the question ends (it throws when memory runs out).
    const QScopedValueRollback checking(m_checkingFile, true);
    m_changeAskedAbout = now;
    const QString path = m_pageFile;
    if (m_document.isModified()) {
        m_prompts.showMessage(changedWhileEdited(path));
    } else if (m_prompts.message(reloadQuestion(path), QString(), UserPrompts::Buttons::YesNo) ==
               UserPrompts::Answer::Yes) {
        const PageLoader::Outcome outcome = readIntoEditor(path);
        if (outcome == PageLoader::Outcome::Failed)
            m_prompts.showDetailedMessage(openError() + path, loader().failure());
        else if (outcome == PageLoader::Outcome::Refused)
            m_prompts.showMessage(loader().failure());
    }
}

RecoveryStore::Page FileCommands::recoveryPage() const
{
    RecoveryStore::Page page;
    page.path = Saved == kTrue ? m_dialog.FileName : m_pageFile;
    if (!page.path.isEmpty() && page.path == m_pageFile) {
        page.file = m_pageFileIdentity;
        if (pageFileCheck().isText)
            page.fileHash = pageFileCheck().hash;
    }
    page.encoding = QString::fromLatin1(m_format.encoding);
    page.bom = m_format.bom;
    page.lineBreaks = m_format.lineBreaks == PageFile::LineBreaks::Lf ? kLf : kCrLf;
    return page;
}

void FileCommands::restoreRecovered(const RecoveryStore::Copy &copy)
{
    if (PageFile::isValidUtf8(copy.text))
        m_document.startDocumentUtf8(copy.text);
    else
        m_document.startDocumentText(QString::fromUtf8(copy.text));
    m_document.markUnsaved();
    // The page is written back as it was read, as if the program had not stopped.
    m_format = PageFile::Format();
    if (!copy.page.encoding.isEmpty())
        m_format.encoding = copy.page.encoding.toLatin1();
    m_format.bom = copy.page.bom;
    m_format.lineBreaks = copy.page.lineBreaks == kLf ? PageFile::LineBreaks::Lf : PageFile::LineBreaks::CrLf;
    // A file that is not known (deleted since, or never read) counts as
    // changed, so Save asks before it writes over whatever is there now.
    m_pageFile = copy.page.path;
    m_pageFileIdentity = copy.page.file;
    // The file's bytes are known when the copy started from them.
    forgetFileCheck();
    m_pageFileCheck = {copy.page.fileHash, false};
    m_changeAskedAbout = {};
    if (!copy.page.path.isEmpty())
        m_dialog.FileName = copy.page.path;
    Saved = copy.page.path.isEmpty() ? kFalse : kTrue;
}

void FileCommands::PrintDocument()
{
    const QString text = m_document.GetDocumentText();
    if (text.isEmpty()) {
        m_prompts.showMessage(nothingToPrint(), printErrorTitle());
        return;
    }
    const std::unique_ptr<QPrinter> printer = m_printers();
    if (!printer || !Printing::printText(text, *printer)) {
        m_prompts.showMessage(printerError(), printerErrorTitle());
        return;
    }
    m_prompts.showMessage(printed(), printedTitle());
}
