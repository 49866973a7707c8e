#pragma once

#include "core/writing/markupcolouring.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

// The words of an HTML page (UTF-8 bytes) that its reader sees, for the
// spelling check: the text content and the values of ALT, TITLE and
// placeholder. Tag and attribute names, other attribute values, entities,
// scripts, style sheets, comments and declarations are left out, and so are
// addresses written in the text (a web or mail address, a file path) and
// words with digits. The mark-up is read as the editor colours it.
namespace SpellingWords {

struct Word
{
    qsizetype start = 0;
    qsizetype end = 0; // one past the last byte

    bool operator==(const Word &) const = default;
};

// The words of `text`, a run of whole lines read from `state` (the state the
// line before it ended in), in text order. A word is a run of letters and
// digits, with an apostrophe between two letters taken in ("don't").
std::vector<Word> readerWords(QByteArrayView text, MarkupColouring::LineState state = MarkupColouring::kStartOfPage);

// The lang attribute of the page's HTML element as written ("en-GB"), read
// from its first kLanguageBytes; empty when there is none.
constexpr qsizetype kLanguageBytes = 64 * 1024;
QByteArray pageLanguage(QByteArrayView text);

// The dictionary names to try in order for a page in `pageLanguage` on a
// desktop whose locale is `locale` (as LANG writes it: "de_AT.UTF-8"): the
// page's own language, the desktop's, then English; each with its region
// ("pt_BR") and then without it ("pt"). No name twice; "C" and "POSIX" are no
// language.
QStringList dictionaryNames(QByteArrayView pageLanguage, const QString &locale);

} // namespace SpellingWords
