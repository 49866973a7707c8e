#pragma once

#include "document/userprompts.h"

#include <QPointer>
#include <QWidget>

// The real message boxes and file dialogs.
class QtUserPrompts : public UserPrompts
{
public:
    explicit QtUserPrompts(QWidget *parent = nullptr)
        : m_parent(parent)
    { }
    void setParent(QWidget *parent) { m_parent = parent; }

    Answer message(const QString &text, const QString &title, Buttons buttons) override;
    std::optional<QString> chooseOpenFile(const FileDialogSettings &settings) override;
    std::optional<QString> chooseSaveFile(const FileDialogSettings &settings) override;

private:
    std::optional<QString> runFileDialog(const FileDialogSettings &settings, bool save);

    QPointer<QWidget> m_parent;
};
