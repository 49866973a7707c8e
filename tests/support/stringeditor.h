#pragma once

#include "core/search/findcommands.h"

#include <QString>

// The Find dialog's editor held in a string: the text and the selection as the
// buttons leave them, with none of the real editor's line breaks, display
// breaks or bytes. Core only, for the core's tests too.
class StringEditor : public Search::Editor
{
public:
    explicit StringEditor(QString text = {})
        : m_text(std::move(text))
    { }

    QStringView text() override { return m_text; }
    qsizetype selectionStart() override { return m_selStart; }
    qsizetype selectionLength() override { return m_selLength; }
    void replaceSelection(const QString &text) override
    {
        m_text.replace(m_selStart, m_selLength, text);
        m_selStart += text.size();
        m_selLength = 0;
        ++edits;
    }
    void applyEdit(const Search::TextEdit &edit) override
    {
        m_text.replace(edit.start, edit.end - edit.start, edit.text);
        m_selStart = edit.caret;
        m_selLength = 0;
        ++edits;
    }
    void select(qsizetype start, qsizetype length) override
    {
        m_selStart = start;
        m_selLength = length;
    }
    void focusEditor() override { }
    void activateMainWindow() override { }
    bool canHold(const Search::ReplaceAllSize &) override { return true; }

    QString m_text;
    qsizetype m_selStart = 0;
    qsizetype m_selLength = 0;
    int edits = 0; // replacements and one-pass edits
};
