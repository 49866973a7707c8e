/*
 * Runs the Open and Save As dialogs through UserPrompts. Both Show methods gather the fields with
 * settings(), which turns Filter into Qt's form, and pass the result to the prompt. Only a
 * non-empty answer is written back to FileName.
 */
#include "document/commondialog.h"

#include <QFileInfo>

QStringList CommonDialog::qtFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Takes two parts at a time; a last description without a pattern is dropped, and an empty
    // filter, which splits into one part, gives an empty list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString &pattern : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // "*.*" means every file where these filters come from; here it
            // would only match names with a dot.
            patterns << (pattern.trimmed() == QLatin1String("*.*") ? QStringLiteral("*") : pattern.trimmed());
        }
        result << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns.join(QLatin1Char(' ')));
    }
    return result;
}

QString CommonDialog::startDirectory(const QString &lastFolder, const QString &homeDirectory)
{
    const QFileInfo info(lastFolder);
    // A relative path is refused, as it would depend on the working directory.
    if (!lastFolder.isEmpty() && info.isAbsolute() && info.isDir())
        return info.absoluteFilePath();
    return homeDirectory;
}

UserPrompts::FileDialogSettings CommonDialog::settings() const
{
    UserPrompts::FileDialogSettings result;
    result.fileName = FileName;
    result.defaultExtension = DefaultExt;
    result.filters = qtFilters(Filter);
    result.initialDirectory = InitDir;
    return result;
}

bool CommonDialog::ShowOpen()
{
    const std::optional<QString> chosen = m_prompts.chooseOpenFile(settings());
    if (!chosen || chosen->isEmpty())
        return false;
    FileName = *chosen;
    return true;
}

bool CommonDialog::ShowSave()
{
    const std::optional<QString> chosen = m_prompts.chooseSaveFile(settings());
    if (!chosen || chosen->isEmpty())
        return false;
    FileName = *chosen;
    return true;
}
