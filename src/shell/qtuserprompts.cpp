/*
 * Puts up the program's message boxes, notes and file dialogs, and turns what the user did into an
 * Answer or a path. The two modal message calls meet in runMessage and the two file choosers in
 * runFileDialog; each blocks in exec() while a DialogScope is alive. Message boxes take their
 * owner from messageOwner(), whereas notes and file dialogs go straight to m_parent. showNote
 * alone returns at once, leaving its box on screen.
 */
#include "shell/qtuserprompts.h"

#include "core/appidentity.h"
#include "shell/dialogscope.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

QWidget *QtUserPrompts::messageOwner() const
{
    QWidget *active = QApplication::activeWindow();
    // A popup such as an open menu is passed over, as it closes by itself and makes no lasting
    // owner. The fallback can be null, since m_parent is a QPointer that clears when its widget is
    // destroyed.
    if (active && active->isVisible() && active->windowType() != Qt::Popup)
        return active;
    return m_parent;
}

UserPrompts::Answer QtUserPrompts::message(const QString &text, const QString &title, Buttons buttons)
{
    return runMessage(text, title, buttons, QString());
}

void QtUserPrompts::showDetailedMessage(const QString &text, const QString &detail)
{
    runMessage(text, QString(), Buttons::Ok, detail);
}

void QtUserPrompts::showNote(const QString &text)
{
    // Not modal and not activated: the keys typed meanwhile stay in the page.
    auto *box = new QMessageBox(QMessageBox::NoIcon, AppIdentity::title(), text, QMessageBox::Ok, m_parent);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    // Nothing keeps a pointer to the box, so closing it has to free it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setAccessibleName(QStringLiteral("Note"));
    box->show();
}

UserPrompts::Answer QtUserPrompts::runMessage(const QString &text, const QString &title, Buttons buttons,
                                              const QString &detail)
{
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? AppIdentity::title() : title, text, QMessageBox::NoButton,
                    messageOwner());
    // Left to detect the format, Qt would render text that looks like HTML; plain text shows a tag
    // in a message as typed.
    box.setTextFormat(Qt::PlainText);
    // Behind the box's "Show Details..." button; the message itself stays as it is.
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
    // Both share the same buttons, and Escape means No in both; only the button Enter presses
    // differs.
    case Buttons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    }
    // Declared after the box, so it ends before the box is destroyed.
    const DialogScope scope(&box, box.parentWidget());
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default:
        // An Ok press lands here too, having no case above. Any other result counts as the answer
        // that declines: Cancel where offered, otherwise No.
        if (buttons == Buttons::Ok)
            return Answer::Ok;
        return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
    }
}

std::optional<QString> QtUserPrompts::runFileDialog(const FileDialogSettings &settings, bool save)
{
    QFileDialog dialog(m_parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open takes a typed name too, so a missing file is reported rather than
    // silently refused by the dialog.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!settings.filters.isEmpty())
        dialog.setNameFilters(settings.filters);
    dialog.setDefaultSuffix(settings.defaultExtension);
    if (!settings.initialDirectory.isEmpty())
        dialog.setDirectory(settings.initialDirectory);
    if (!settings.fileName.isEmpty()) {
        const QFileInfo info(settings.fileName);
        // An absolute name overrides initialDirectory: "/site/index.htm" opens in "/site" with
        // "index.htm" selected. A relative name loses its folder part and leaves the directory
        // alone.
        if (info.isAbsolute())
            dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    int result = 0;
    {
        const DialogScope scope(&dialog, m_parent);
        result = dialog.exec();
    }
    // Cancelling yields no value, which callers can tell from a path.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
}

std::optional<QString> QtUserPrompts::chooseOpenFile(const FileDialogSettings &settings)
{
    return runFileDialog(settings, false);
}

std::optional<QString> QtUserPrompts::chooseSaveFile(const FileDialogSettings &settings)
{
    return runFileDialog(settings, true);
}
