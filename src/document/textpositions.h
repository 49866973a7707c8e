#pragma once

#include "core/text/utf16positions.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

class DisplayBreakKeeper;
class QsciScintillaBase;

// The way into the editor's bytes: the page's text as UTF-8 without the
// display breaks, and every position mapped between the text's UTF-16
// indexes, its UTF-8 offsets and the editor's byte positions (through the
// component's line character index, Utf16Positions, and the breaks).
class TextPositions
{
public:
    TextPositions(QsciScintillaBase *editor, const DisplayBreakKeeper &keeper);

    // From the component's notices of changes to come, and after any change.
    void aboutToInsert(qsizetype position, qsizetype length) { m_positions.aboutToInsert(position, length); }
    void aboutToRemove(qsizetype position, qsizetype length) { m_positions.aboutToRemove(position, length); }
    void changed() { m_plainText = QByteArray(), m_plainTextValid = false; }
    // The editor holds another document (whose UTF-16 count was taken as it
    // was built).
    void reset();
    void reset(Utf16Positions::Count count);

    // UTF-16 index of the text <-> byte position in the editor's buffer. A
    // text position where a display break stands is the start of the display
    // line after it (After), or the end of the one before (Before).
    enum class AtBreak { Before, After };
    qsizetype bytePosition(qsizetype index, AtBreak side = AtBreak::After) const;
    qsizetype indexOfBytePosition(qsizetype bytePosition) const;
    // UTF-16 index <-> byte offset in utf8Text(), which holds no breaks.
    qsizetype utf8Offset(qsizetype index) const;
    qsizetype indexOfUtf8Offset(qsizetype offset) const;
    // The text's length in UTF-16 code units and in UTF-8 bytes.
    qsizetype textLength() const;
    qsizetype byteLength() const;

    // The whole text, without a copy where it has no display breaks; valid
    // until the next change.
    QByteArrayView utf8Text() const;
    // The same bytes in the two pieces on either side of the editor's editing
    // gap, each read where it lies: making the buffer one piece after an edit
    // moves up to all of it, and the next keystroke moves it back. Valid until
    // the next change; nothing while the text has display breaks, which are
    // among the editor's bytes.
    struct Halves
    {
        QByteArrayView before;
        QByteArrayView after;
    };
    std::optional<Halves> utf8Halves() const;
    // A copy of the same bytes, taken without making the editor's buffer one
    // piece: the next keystroke does not pay for moving megabytes.
    QByteArray utf8Copy() const;
    // The same for the editor's bytes [start, end) alone (byte positions in
    // its buffer, display breaks counted; the copy holds none).
    QByteArray utf8Copy(qsizetype start, qsizetype end) const;
    // The editor's own bytes [start, end), display breaks and all; the view
    // is good until the next change.
    QByteArray editorBytes(qsizetype start, qsizetype end) const;
    QByteArrayView editorView(qsizetype start, qsizetype end) const;
    // The text's bytes of the editor's [start, end), without the breaks.
    QByteArray textBytes(qsizetype start, qsizetype end) const;

private:
    // Where the editing gap stands, within [start, end].
    qsizetype gapWithin(qsizetype start, qsizetype end) const;
    const char *rangePointer(qsizetype start, qsizetype length) const;
    long send(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    QsciScintillaBase *m_editor;
    const DisplayBreakKeeper &m_keeper;
    // The editor's byte positions as UTF-16 positions, display breaks counted.
    Utf16Positions m_positions;
    // The text without breaks, while it has any: utf8Text() views it.
    mutable QByteArray m_plainText;
    mutable bool m_plainTextValid = false;
};
