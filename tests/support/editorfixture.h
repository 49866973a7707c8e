#pragma once

#include "document/editordocument.h"

#include <QWidget>

#include <memory>

// The real editor widget in a window of its own, as most tests need it; made
// afresh for each test function (init) and dropped in cleanup.
struct EditorFixture
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    EditorDocument *document = new EditorDocument(window.get());
};
