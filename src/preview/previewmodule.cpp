// The entry point of the preview module that the program loads on first use.
#include "preview/pagepreview.h"

extern "C" Q_DECL_EXPORT PreviewHost *quillmere_create_preview() { return new PagePreview; }
