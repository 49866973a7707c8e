#pragma once

#include "document/pagechecker.h"
#include "document/spellingdictionary.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <functional>

class EditorDocument;
class QContextMenuEvent;
class QMenu;
class QsciScintilla;
class SpellingWorker;

// Underlines the misspelt words the page's reader sees (see SpellingWords),
// and offers suggestions, Add to Dictionary and Ignore on the editor's
// context menu over one. Nothing goes into the text but a suggestion taken.
//
// The words are checked a short while after the last edit, in a thread of
// its own with its own dictionary, one check at a time; a result for a text
// that has changed since is dropped. On a large page only the lines in view
// and some around them are checked: at once when the view moves past the
// lines checked (a jump, a long scroll), else a short while after a scroll,
// so the lines shown are underlined in the next frame or so while typing
// that scrolls a line or two starts no check of its own. The dictionary is
// the page's language (the HTML element's lang), else the desktop's, else
// English; when none is installed nothing is checked, and the margin says so.
//
// Lives as a child of the editor widget, which finds it for its context menu.
class SpellChecker : public QObject
{
    Q_OBJECT

public:
    explicit SpellChecker(EditorDocument &document);
    ~SpellChecker() override;

    // The one on this editor, or null.
    static SpellChecker *of(const QsciScintilla *editor);
    // Shows the editor's context menu with the spelling entries at its top
    // when the event is over a misspelt word; false (nothing shown) otherwise.
    static bool showContextMenu(QsciScintilla *editor, QContextMenuEvent *event);

    // After the page check's underline, a number of its own.
    static constexpr int kIndicator = PageChecker::kIndicator + 1;
    // After the page check's margins; there only while it shows the note.
    static constexpr int kNoteMargin = PageChecker::kNoteMargin + 1;
    static constexpr int kDelayMs = 400;
    static constexpr int kScrollDelayMs = 150;
    // On a large page, the lines checked above and below those in view.
    static constexpr int kLinesAround = 100;
    static constexpr int kMostSuggestions = 5;

    // Starts a check now instead of after the delay.
    void checkNow();
    // The dictionary the last check used, empty when none was there.
    QString language() const { return m_language; }
    // The margin's explanation while there is no dictionary, else empty.
    QString note() const { return m_note; }
    static QString noteText() { return QStringLiteral("No spelling"); }
    static QString noDictionaryText(const QStringList &names);
    bool isChecking() const { return m_running; }

    // The dictionaries tried for a page's lang (SpellingWords::dictionaryNames
    // with the desktop's locale unless told); called on the checking thread.
    using NamesFor = std::function<QStringList(QByteArrayView pageLanguage)>;
    void setDictionaryNames(NamesFor names);

    // The menu for a point of the viewport: the editor's standard one, with
    // the entries for the misspelt word there first; null when there is none.
    QMenu *contextMenuAt(QPoint point);

Q_SIGNALS:
    // A result has been shown.
    void checked();

private:
    friend class SpellingWorker;
    struct Result;
    void startCheck();
    void viewMoved();
    // Whether every line in view lies in the last stretch checked.
    bool viewIsChecked() const;
    void showResult(const Result &result);
    void showNote(const QString &note);
    void hideNote();
    void colour();
    void defineNoteMarker();
    void learn(const QByteArray &word, bool keep);
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    EditorDocument &m_document;
    QsciScintilla *m_editor;
    QTimer m_delay;
    QThread m_thread;
    SpellingWorker *m_worker;
    // For the menu's suggestions and the user's word list, on this thread.
    SpellingDictionary m_dictionary;
    NamesFor m_names;
    bool m_running = false;
    bool m_again = false;
    // On a large page, the document lines [first, end) of the last stretch
    // sent for checking; edits since may have moved them a little, which
    // the lines checked around the view make up for.
    long m_checkedFirst = -1;
    long m_checkedEnd = -1;
    QString m_language;
    QString m_note;
    int m_noteMarker = -1;
    int m_noteWidth = 0;
};
