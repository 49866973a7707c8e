#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Everything the program asks or tells the user goes through this interface,
// so tests can answer with a script instead of a person.
class UserPrompts
{
public:
    // YesNo has Yes as its default button, YesNoDefaultNo has No: Enter then
    // takes the answer that keeps what the user has.
    enum class Buttons { Ok, YesNoCancel, YesNo, YesNoDefaultNo };
    enum class Answer { Ok, Yes, No, Cancel };

    // What a file dialog is opened with; the caller keeps these between uses.
    struct FileDialogSettings
    {
        QString fileName;         // initial file name (full path or empty)
        QString defaultExtension; // appended to a name typed without one, e.g. "html"
        QStringList filters;      // Qt filter entries, e.g. "Internet Files (*.htm *.html)"
        QString initialDirectory;
    };

    virtual ~UserPrompts() = default;

    // A modal box with no icon; an empty title shows the program's title.
    virtual Answer message(const QString &text, const QString &title, Buttons buttons) = 0;
    // The confirmed full path, or nothing when the user cancelled.
    virtual std::optional<QString> chooseOpenFile(const FileDialogSettings &settings) = 0;
    virtual std::optional<QString> chooseSaveFile(const FileDialogSettings &settings) = 0;

    void showMessage(const QString &text, const QString &title = {}) { message(text, title, Buttons::Ok); }
    // An OK box with no title of its own whose detailed text gives the
    // reason, such as the system's "No space left on device".
    virtual void showDetailedMessage(const QString &text, const QString &detail)
    {
        (void)detail;
        message(text, QString(), Buttons::Ok);
    }
    // A note that asks nothing and waits for nothing: it comes up without
    // taking the keyboard from the window the user types in, so typing goes
    // on, and stays until the user closes it.
    virtual void showNote(const QString &text) { message(text, QString(), Buttons::Ok); }
};
