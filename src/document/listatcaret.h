#pragma once

#include <QByteArray>

class QsciScintillaBase;

// A list the editor component opens at the caret.
struct CaretList
{
    // The entries, apart by the component's separator (a space unless set).
    QByteArray items;
    // Bytes of the word before the caret already typed, which the chosen entry replaces.
    long typedLength = 0;
    // Above 0, a user list of this type (the choice comes back with it); 0, the completion list.
    int userListType = 0;
};

// Every list the editor opens at the caret goes through here. The component
// places its list within the screen under the caret and fails on the missing
// screen when the caret is beside every screen (the window moved past a
// screen's edge): the view is first scrolled so the caret is on the nearest
// screen, and when that cannot be done (the editor on no screen) no list opens.
// True when the list is up.
bool showListAtCaret(QsciScintillaBase *editor, const CaretList &list);
