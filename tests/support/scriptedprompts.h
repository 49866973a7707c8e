#pragma once

#include "document/userprompts.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Answers the program's questions from a script and records everything shown.
class ScriptedPrompts : public UserPrompts
{
public:
    struct Shown
    {
        QString text;
        QString title; // as passed; empty means the program's title
        Buttons buttons;
        QString detail = {}; // the detailed text, if the box has one
        bool note = false;   // a note that does not wait (showNote)
    };
    struct Dialog
    {
        bool save;
        FileDialogSettings settings;
    };

    Answer message(const QString &text, const QString &title, Buttons buttons) override;
    void showDetailedMessage(const QString &text, const QString &detail) override;
    void showNote(const QString &text) override;
    std::optional<QString> chooseOpenFile(const FileDialogSettings &settings) override;
    std::optional<QString> chooseSaveFile(const FileDialogSettings &settings) override;

    // Scripted answers, used in order. A question with no answer left fails the test.
    QList<Answer> answers;
    // Each entry answers one file dialog: a full path, or nothing for Cancel.
    QList<std::optional<QString>> files;

    // Runs while a box is up, before it is answered: what the program does
    // meanwhile (another activation, a timer) happens here.
    std::function<void(const Shown &)> whileShown;

    QList<Shown> shown;
    QList<Dialog> dialogs;

    // The texts shown, in order, for compact comparisons.
    QStringList texts() const;
    void clear();

private:
    Answer answer(const Shown &box);
};
