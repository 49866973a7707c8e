/*
 * Stands in for the user: boxes and file dialogs are recorded, and questions and file dialogs take
 * their replies from the front of the lists the test filled. A question or dialog that finds its
 * list empty fails the test and counts as cancelled, so the calling code still gets a reply.
 */
#include "support/scriptedprompts.h"

#include <QTest>

UserPrompts::Answer ScriptedPrompts::message(const QString &text, const QString &title, Buttons buttons)
{
    return answer({text, title, buttons});
}

void ScriptedPrompts::showDetailedMessage(const QString &text, const QString &detail)
{
    answer({text, QString(), Buttons::Ok, detail});
}

void ScriptedPrompts::showNote(const QString &text) { shown.append({text, QString(), Buttons::Ok, QString(), true}); }

UserPrompts::Answer ScriptedPrompts::answer(const Shown &box)
{
    // Recorded before the hook runs, so a box opened by the hook comes after this one in the list.
    shown.append(box);
    if (whileShown) {
        // A copy: the hook may show another box.
        const Shown current = shown.last();
        whileShown(current);
    }
    // A box with only an Ok button uses up no scripted answer.
    if (box.buttons == Buttons::Ok)
        return Answer::Ok;
    // Looked at after the hook, which may still add the answer.
    if (answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + box.text), __FILE__, __LINE__);
        return Answer::Cancel;
    }
    return answers.takeFirst();
}

std::optional<QString> ScriptedPrompts::chooseOpenFile(const FileDialogSettings &settings)
{
    dialogs.append({false, settings});
    if (files.isEmpty()) {
        QTest::qFail("unexpected Open dialog", __FILE__, __LINE__);
        return std::nullopt;
    }
    return files.takeFirst();
}

std::optional<QString> ScriptedPrompts::chooseSaveFile(const FileDialogSettings &settings)
{
    dialogs.append({true, settings});
    if (files.isEmpty()) {
        QTest::qFail("unexpected Save dialog", __FILE__, __LINE__);
        return std::nullopt;
    }
    return files.takeFirst();
}

QStringList ScriptedPrompts::texts() const
{
    QStringList result;
    for (const Shown &item : shown)
        result << item.text;
    return result;
}

void ScriptedPrompts::clear()
{
    answers.clear();
    files.clear();
    shown.clear();
    dialogs.clear();
    // The hook goes too, so a test that clears midway must set it again.
    whileShown = {};
}
