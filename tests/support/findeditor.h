#pragma once

#include "core/displaybreaks.h"
#include "core/findcommands.h"
#include "document/editordocument.h"
#include "document/findreplace.h"

#include <Qsci/qsciscintilla.h>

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
        button(state, *search, dialog, Search::Press{findText, replacement, Qt::CaseInsensitive});
    }
};
