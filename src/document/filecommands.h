#pragma once

#include "core/files/fileidentity.h"
#include "core/files/recoverystore.h"
#include "core/flags.h"
#include "core/page/pagefile.h"
#include "document/commondialog.h"
#include "document/insertedaddresses.h"
#include "document/pageloader.h"
#include "document/usersettings.h"

#include <QString>

#include <functional>
#include <future>
#include <memory>

class EditorDocument;
class QPrinter;
class TypeAhead;
class UserPrompts;

// New, Open, Save, Save As, Close, Print and Exit on the one page, with the
// save question that guards the page before it is replaced or the program ends.
class FileCommands
{
public:
    // Hands out the printer to print on, or nothing when there is none.
    using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;

    // The messages this part of the program shows.
    static QString saveQuestion() { return QStringLiteral("Would you like to save your document?"); }
    static QString saveError() { return QStringLiteral("Unkown error in saving file"); }
    static QString openError() { return QStringLiteral("Unkown error in opening file "); }
    static QString nothingToPrint() { return QStringLiteral("There is nothing to print"); }
    static QString printErrorTitle() { return QStringLiteral("Print Error"); }
    static QString printed() { return QStringLiteral("Document Printed"); }
    static QString printedTitle() { return QStringLiteral("Printer Status"); }
    static QString printerError() { return QStringLiteral("An error occured while attempting to print"); }
    static QString printerErrorTitle() { return QStringLiteral("Printer Error"); }
    // Another program wrote the page's file since this one read or wrote it.
    static QString overwriteQuestion(const QString &path);
    static QString reloadQuestion(const QString &path);
    static QString changedWhileEdited(const QString &path);

    FileCommands(EditorDocument &document, UserPrompts &prompts, PrinterSource printers = {});
    ~FileCommands();

    void NewDocument();
    void OpenDocument();
    // Opens a file handed to the program (its command line, a drop) as Open
    // does once its dialog has named the file: the save question first when
    // the page has unsaved edits, then the file, or the open error. True when
    // the file is now the page.
    bool OpenFile(const QString &path);
    // True when the page was written now.
    bool SaveDocument();
    void SaveDocumentAs();
    void CloseDocument();
    void PrintDocument();
    // File > Exit: true when the program is to end.
    bool Exit();
    // The window frame's close request: true when the window may close.
    bool CanCloseWindow();
    // The main window became active: if another program changed the page's
    // file, offers to reload it (no unsaved edits) or says so (edits kept).
    // Asks once per change of the file.
    void checkFileOnDisk();

    // The page's saved flag (kTrue / kFalse): written to a file since it was
    // last started afresh. Edits do not change it.
    qint16 Saved = kFalse;
    // The file name of the last save, empty until the first; set by every
    // Save and read by the preview when it opens. Nothing clears it.
    QString DocumentPath;

    // The file name the dialogs confirmed last, which Save writes to.
    QString dialogFileName() const { return m_dialog.FileName; }
    // How the page is written: the encoding, mark and line breaks it was read
    // with, or those of a new page.
    const PageFile::Format &pageFormat() const { return m_format; }
    // The file the page was last read from or written to, and what it was then;
    // empty after New.
    QString pageFile() const { return m_pageFile; }
    FileIdentity pageFileIdentity() const { return m_pageFileIdentity; }
    // The hash of the bytes last read from or written to that file
    // (FileIdentity::contentHash).
    QByteArray pageFileHash() const;
    // Runs after every successful write of the page, with the file written.
    void setPageWritten(std::function<void(const QString &path)> pageWritten)
    {
        m_pageWritten = std::move(pageWritten);
    }
    // Where each dialog was last confirmed, kept between runs.
    void setUserSettings(UserSettings settings) { m_settings = std::move(settings); }
    // The folder the dialogs start in before any has been confirmed: the home folder.
    void setHomeDirectory(const QString &directory) { m_homeDirectory = directory; }
    // What a recovery copy keeps beside the text: where Save would write the
    // page, its encoding and line breaks, and what that file was.
    RecoveryStore::Page recoveryPage() const;
    // A recovery copy back in the editor as unsaved edits; Save writes it to
    // the copy's file (asking first if another program changed it since).
    void restoreRecovered(const RecoveryStore::Copy &copy);
    // What reads a page in for Open (made on first use; it belongs to the document).
    PageLoader &loader();
    // The file panel's addresses in a page that has no file yet, made
    // relative to its file by the first Save As before the page is written.
    InsertedAddresses &insertedAddresses() { return m_inserted; }

private:
    enum class Go { On, Stop };
    enum class Write { Written, Failed, Declined };

    // Asks the save question and saves on Yes. Stop on Cancel, and on Yes
    // when the save did not happen, so the page is never lost.
    Go askToSave();
    // Save As's work: true when the dialog was confirmed and the page written.
    bool saveThroughDialog();
    Write writePage(const QString &path);
    // Runs work on a thread of its own and returns when it is done, while the
    // window goes on painting: what the user types meanwhile is kept and
    // typed afterwards (TypeAhead), and a busy cursor shows once it lasts.
    void whileBusy(const std::function<void()> &work);
    // Whether path may be written over: asks first when another program has
    // changed the page's file since it was read or written. onDisk gives the
    // hash of its bytes now when its identity is what it was.
    // Whether a write to path goes to the page's own file (by name, or the same file under another).
    bool isPageFile(const QString &path, const FileIdentity &now) const;
    bool mayOverwrite(const QString &path, const FileIdentity &now, const std::function<QByteArray()> &onDisk);
    PageLoader::Outcome readIntoEditor(const QString &path);
    void startNewPage();
    QString startDirectory(UserSettings::Dialog dialog) const;
    void rememberFolder(UserSettings::Dialog dialog);
    // Reads the dialog's file into the editor, or shows the open error and
    // puts saveTarget back as the name Save writes to.
    bool openDialogFile(const QString &saveTarget);

    EditorDocument &m_document;
    UserPrompts &m_prompts;
    PrinterSource m_printers;
    CommonDialog m_dialog;
    PageFile::Format m_format;
    // Why the last read or write failed, for the message's detailed text.
    QString m_failure;
    QString m_pageFile;
    FileIdentity m_pageFileIdentity;
    // What the bytes last read or written are: their hash, and whether reading
    // them gives exactly the editor's text at its save point. After a save
    // both are worked out on a worker, and taken when first asked for.
    struct FileCheck
    {
        QByteArray hash;
        bool isText = false;
    };
    const FileCheck &pageFileCheck() const;
    void forgetFileCheck();
    mutable FileCheck m_pageFileCheck;
    mutable std::future<FileCheck> m_pendingFileCheck;
    // The change of the file on disk that the user has been asked or told
    // about, so the same change never brings the same question again.
    FileIdentity m_changeAskedAbout;
    bool m_checkingFile = false;
    bool m_saving = false;
    std::unique_ptr<TypeAhead> m_typeAhead;
    UserSettings m_settings;
    QString m_homeDirectory;
    std::function<void(const QString &)> m_pageWritten;
    PageLoader *m_loader = nullptr;
    InsertedAddresses m_inserted{m_document};
};
