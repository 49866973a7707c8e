#pragma once

#include <QString>

// The two fixed skeletons a page starts from. Every line ends with CR LF.
namespace PageTemplates {

QString generatorLine(); // <META NAME="Generator" CONTENT="Quillmere">
QString StartupPage();   // placed when the main window opens
QString NewPage();       // placed by New; one empty line more after the title

} // namespace PageTemplates
