#include "preview/pagepreview.h"

PagePreview::PagePreview() = default;
PagePreview::~PagePreview() = default;

void PagePreview::show(const QString & /*documentPath*/) {}
void PagePreview::closeAll() {}
