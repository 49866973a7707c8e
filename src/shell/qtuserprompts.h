#pragma once

#include "document/userprompts.h"

#include <QPointer>
#include <QWidget>

// The real message boxes and file dialogs. A message box belongs to the
// window the user is working in, so it comes up over that window and the
// window stays in front of the others (the Find dialog over the main window);
// with no window of the program active, it belongs to the parent given here.
// While a box or dialog is up it stays centred over its window, and when it
// ends that window is active again (DialogScope).
class QtUserPrompts : public UserPrompts
{
public:
    explicit QtUserPrompts(QWidget *parent = nullptr)
        : m_parent(parent)
    { }
    void setParent(QWidget *parent) { m_parent = parent; }
    // The window a message box shown now belongs to.
    QWidget *messageOwner() const;

    Answer message(const QString &text, const QString &title, Buttons buttons) override;
    void showDetailedMessage(const QString &text, const QString &detail) override;
    void showNote(const QString &text) override;
    std::optional<QString> chooseOpenFile(const FileDialogSettings &settings) override;
    std::optional<QString> chooseSaveFile(const FileDialogSettings &settings) override;

private:
    Answer runMessage(const QString &text, const QString &title, Buttons buttons, const QString &detail);
    std::optional<QString> runFileDialog(const FileDialogSettings &settings, bool save);

    QPointer<QWidget> m_parent;
};
