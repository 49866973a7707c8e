#pragma once

#include "document/userprompts.h"

#include <QString>
#include <QStringList>

// The one file dialog that Open and Save As share. Its settings, and the file
// name last confirmed, stay between uses: each command sets only what it needs.
class CommonDialog
{
public:
    explicit CommonDialog(UserPrompts &prompts)
        : m_prompts(prompts)
    { }

    // The confirmed full path; empty until a file is first confirmed.
    QString FileName;
    // Appended to a name typed without an extension, e.g. "html".
    QString DefaultExt;
    // Pairs of description and pattern, all separated by "|"; several
    // patterns in one pair are separated by ";".
    QString Filter;
    QString InitDir;

    // True when the user confirmed a file; FileName then holds its full path.
    // A cancel gives false and is never shown to the user.
    bool ShowOpen();
    bool ShowSave();

    // "Internet Files|*.htm;*.html|All Files|*.*" ->
    // {"Internet Files (*.htm *.html)", "All Files (*)"}.
    static QStringList qtFilters(const QString &filter);
    // The folder a dialog starts in: the one it was last confirmed in while
    // that still exists, otherwise the home folder.
    static QString startDirectory(const QString &lastFolder, const QString &homeDirectory);

private:
    UserPrompts::FileDialogSettings settings() const;

    UserPrompts &m_prompts;
};
