#include "wizard/pagewizard.h"

PageWizard::PageWizard(EditorDocument &document, UserPrompts &prompts)
    : m_document(document)
    , m_prompts(prompts)
{
}

PageWizard::~PageWizard() = default;

void PageWizard::ShowWizard() {}
void PageWizard::closeAll() {}
