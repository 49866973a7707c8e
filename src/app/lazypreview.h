#pragma once

#include "document/previewhost.h"

#include <QLibrary>

#include <memory>

class UserPrompts;

// Loads the preview module on first use and forwards to it.
class LazyPreview : public PreviewHost
{
public:
    // modulePath: the preview module's file; found next to the program by default.
    explicit LazyPreview(UserPrompts &prompts, const QString &modulePath = defaultModulePath());
    ~LazyPreview() override;

    void show(const QString &documentPath) override;
    // Nothing to reload while the module has not been loaded.
    void reload(const QString &documentPath) override;
    void closeAll() override;

    bool isLoaded() const { return m_host != nullptr; }
    static QString defaultModulePath();

private:
    UserPrompts &m_prompts;
    QLibrary m_library;
    std::unique_ptr<PreviewHost> m_host;
};
