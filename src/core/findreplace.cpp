/*
 * Keeps the document and prompts by reference, so both must outlive this object, and takes over
 * the activation callback.
 */
#include "core/findreplace.h"

FindReplace::FindReplace(EditorDocument &document, UserPrompts &prompts, std::function<void()> activateMainWindow)
    : m_document(document)
    , m_prompts(prompts)
    , m_activateMainWindow(std::move(activateMainWindow))
{
}

FindReplace::~FindReplace() = default;

void FindReplace::ShowFind() {}
void FindReplace::closeDialog() {}
