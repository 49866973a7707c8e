/*
 * Puts a real editor document and its find controller in a window of their own, so that a test can
 * press the dialog's buttons and compare what can be observed afterwards. Constructing a
 * FindEditor opens the dialog through the controller, whose callback hands over the Search::Editor
 * that later presses work on. seen() then gathers text, selection, undo state, clipboard and
 * messages into one comparable value, and describe() puts most of it on a line for failure output.
 */
#pragma once

#include "core/search/findcommands.h"
#include "core/text/displaybreaks.h"
#include "document/editordocument.h"
#include "document/findreplace.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

// The Find dialog's side, recorded.
struct RecordedFindDialog : Search::Dialog
{
    QStringList messages;
    void showMessage(const QString &text) override { messages << text; }
    void setReplaceButtonsEnabled(bool) override { }
    void hideDialog() override { }
};

// One editor with its find controller, in a window of its own, with the
// display limits given (small ones make display breaks on short pages).
struct FindEditor
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    EditorDocument *document = new EditorDocument(window.get());
    // Null until the controller runs the callback given to it in the constructor. press()
    // dereferences it, so the dialog must have been opened first.
    Search::Editor *search = nullptr;
    std::unique_ptr<FindReplace> find;
    Search::State state;
    RecordedFindDialog dialog;

    explicit FindEditor(const DisplayBreaks::Limits &limits = {})
    {
        document->setDisplayLimits(limits);
        document->Text1()->setGeometry(0, 0, 600, 400);
        window->resize(600, 400);
        find = std::make_unique<FindReplace>(
            *document,
            [this](Search::State &, Search::Editor &editor) -> QWidget * {
                search = &editor;
                // An empty widget takes the dialog window's place; messages go to the recorded
                // dialog instead.
                return new QWidget;
            },
            std::function<void()>());
        find->ShowFind();
    }
    QsciScintilla *text1() const { return document->Text1(); }
    // A press of one of the dialog's buttons with these texts.
    void press(void (*button)(Search::State &, Search::Editor &, Search::Dialog &, const Search::Press &),
               const QString &findText, const QString &replacement)
    {
        // The same state goes into each press, so what one press leaves there is what the next one
        // meets.
        button(state, *search, dialog, Search::Press{findText, replacement, Qt::CaseInsensitive});
    }
};

// What the user and the program can observe of an editor.
struct Seen
{
    QString text;
    qsizetype length = 0;
    qsizetype selectionStart = 0;
    qsizetype selectionLength = 0;
    QString selected;
    bool modified = false;
    bool undo = false;
    bool redo = false;
    QString clipboard;
    QStringList messages;
    bool operator==(const Seen &) const = default;
};

inline Seen seen(const FindEditor &editor)
{
    // The clipboard belongs to the application, not to this editor, so it shows whatever was
    // copied last, by any editor.
    const EditorDocument &d = *editor.document;
    return {d.GetDocumentText(),
            d.textLength(),
            d.selectionStart(),
            d.selectionLength(),
            d.GetSelectedText(),
            d.isModified(),
            editor.text1()->isUndoAvailable(),
            editor.text1()->isRedoAvailable(),
            QApplication::clipboard()->text(),
            editor.dialog.messages};
}

inline QByteArray describe(const Seen &s)
{
    // Selection and clipboard are cut to 40 characters, and the text and messages are left out, so
    // two unequal values can print alike.
    return QStringLiteral("length %1, selection %2+%3 \"%4\", modified %5, undo %6, redo %7, clipboard \"%8\"")
        .arg(s.length)
        .arg(s.selectionStart)
        .arg(s.selectionLength)
        .arg(s.selected.left(40))
        .arg(s.modified)
        .arg(s.undo)
        .arg(s.redo)
        .arg(s.clipboard.left(40))
        .toUtf8();
}
