#pragma once

#include <QString>

// What the main window needs of the preview. The preview and its browser engine
// live in a module of their own, loaded on the first View As Webpage, so the
// engine costs nothing at start-up.
class PreviewHost
{
public:
    virtual ~PreviewHost() = default;
    // Opens (or brings forward and reloads) the preview of the saved file.
    virtual void show(const QString &documentPath) = 0;
    // The page was saved to documentPath: an open preview loads it again where
    // it stands, without coming to the front; a closed one stays closed.
    virtual void reload(const QString &documentPath) = 0;
    // The main window is ending: the frame and its preview go with it.
    virtual void closeAll() = 0;
};

// The module exports this factory; the caller owns the result.
extern "C" {
using CreatePreviewHost = PreviewHost *(*)();
}
inline constexpr char kCreatePreviewHostSymbol[] = "quillmere_create_preview";
