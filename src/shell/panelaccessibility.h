#pragma once

// Names that reach the screen reader for the file panel's tab strip and drive
// list. Qt's own accessibles for a tab bar and a combo box take their name
// from the current tab or item ("Images", "/") and never from the name the
// program gives the control, so these two get accessibles of their own that
// report the control's name, and the current tab or drive as its value.
namespace PanelAccessibility {

// Installs the factory once.
void install();

} // namespace PanelAccessibility
