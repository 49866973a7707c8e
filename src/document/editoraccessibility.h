#pragma once

// The editor component's own accessibility bridge follows every caret move and
// edit by counting characters from the start of the text, which on a large page
// costs tens of milliseconds per keystroke, and Qt creates that bridge for every
// shown widget even when no assistive technology is running. While none runs,
// the editor gets a plain accessible (role and name only); as soon as one
// starts, the plain ones are dropped and the full text bridge takes over.
namespace EditorAccessibility {

// Installs the factory once; call after the first editor widget exists, so it
// is asked before the component's own factory.
void install();

// What Qt reports when an assistive technology starts or stops; public so a
// test can play the part where the platform has no accessibility of its own.
void assistiveTechnologyChanged(bool active);

} // namespace EditorAccessibility
