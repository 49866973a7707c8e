#pragma once

#include <functional>

class PageEditor;
class QAccessibleEvent;

// The editor component's own accessibility bridge follows every caret move and
// edit by counting characters from the start of the text, reads each display
// break as a line end and places every character in one box; and Qt creates
// an accessible for every shown widget even when no assistive technology is
// running. So while none runs, the editor gets a plain accessible (role and
// name only), whose upkeep costs nothing per keystroke; as soon as one
// starts, the plain ones are dropped and the page editor Text1 gets the
// program's own (EditorAccessible), which reads the page's text.
namespace EditorAccessibility {

// Installs the factory once, and makes the record of the page editor's
// changes (AccessibleEdits), which must hear of them first: call right after
// the editor widget is made, before anything else connects to it, so the
// factory is asked before the component's own.
void install(PageEditor *editor);

// What Qt reports when an assistive technology starts or stops; public so a
// test can play the part where the platform has no accessibility of its own.
void assistiveTechnologyChanged(bool active);
bool assistiveTechnologyActive();

// Hands an event of the editor's accessible to Qt, which passes it on to the
// assistive technology. A test, on a platform that has none, watches them here.
void notify(QAccessibleEvent *event);
void setEventObserver(std::function<void(const QAccessibleEvent &)> observer);

} // namespace EditorAccessibility
