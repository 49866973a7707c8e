#include "app/lazypreview.h"

#include "document/userprompts.h"

#include <QCoreApplication>
#include <QDir>

LazyPreview::LazyPreview(UserPrompts &prompts, const QString &modulePath)
    : m_prompts(prompts)
    , m_library(modulePath)
{ }

LazyPreview::~LazyPreview()
{
    // The module's windows must go before its code does; the library itself
    // stays mapped until the process ends, as the engine expects.
    m_host.reset();
}

QString LazyPreview::defaultModulePath()
{
    // Installed: <prefix>/bin/quillmere and <prefix>/lib/quillmere/; the build
    // tree keeps the same layout.
    return QDir(QCoreApplication::applicationDirPath())
        .absoluteFilePath(QStringLiteral("../lib/quillmere/libquillmere-preview.so"));
}

namespace Texts {
QString cannotStart() { return QStringLiteral("The web page preview could not be started:\n"); }
QString title() { return QStringLiteral("Preview Error"); }
} // namespace Texts

void LazyPreview::show(const QString &documentPath)
{
    if (!m_host) {
        auto create = reinterpret_cast<CreatePreviewHost>(m_library.resolve(kCreatePreviewHostSymbol));
        if (!create) {
            m_prompts.showMessage(Texts::cannotStart() + m_library.errorString(), Texts::title());
            return;
        }
        m_host.reset(create());
    }
    m_host->show(documentPath);
}

void LazyPreview::reload(const QString &documentPath)
{
    if (m_host)
        m_host->reload(documentPath);
}

void LazyPreview::closeAll()
{
    if (m_host)
        m_host->closeAll();
}
