#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The page's line breaks in the editor are all CR LF: the editor's own lone
// LF bytes are display breaks, and the editor component copies them along
// with text it duplicates, moves or re-cases, where they are known again only
// by being lone. So whatever goes into the page holds its line breaks as
// CR LF, and an edit that would leave half of one (a CR without its LF, or an
// LF without its CR) makes it whole instead: every line break the editor
// shows stays one line break of the text.
namespace PageLineBreaks {

struct Joined
{
    // Whether `inserted` can go in as it is; `bytes` is then empty.
    bool unchanged = false;
    QByteArray bytes;
    // Bytes at the end of `bytes` that only complete the line break after
    // the edit: the caret goes before them.
    qsizetype completing = 0;
};

// What goes in place of an edit's `inserted` bytes, given whether the byte
// just before the edit is a CR and the byte just after it is an LF of the
// text (not a display break). Lone CRs and LFs become CR LF; a CR before the
// edit gets its LF back, an LF after it its CR. `inserted` comes back as it is
// when nothing needs doing, which is checked first and costs one scan.
Joined joined(QByteArrayView inserted, bool crBefore, bool lfAfter);

// Where offset `offset` of `inserted` lands in what joined() makes of it
// (with the same neighbours).
qsizetype joinedOffset(QByteArrayView inserted, bool crBefore, bool lfAfter, qsizetype offset);

// Whether every CR in `bytes` is followed by an LF and every LF follows a CR.
bool onlyCrLf(QByteArrayView bytes);

} // namespace PageLineBreaks
