#include "app/lazypreview.h"

#include "document/userprompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QOpenGLContext>

// Qt GUI exports it for modules that draw through OpenGL; it has no public header.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

// The browser engine draws through an OpenGL context shared with one the
// application would create at start-up when asked to. Made here instead, just
// before the engine first loads, so a session that never previews never loads
// the OpenGL driver: on a software renderer that alone is over 50 MB.
void provideSharedGlContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    // Deleted with the application, after the engine has shut down. Handed
    // over even where OpenGL is missing, as the application does: the engine
    // then draws in software, but it needs the context to exist.
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

} // namespace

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
        provideSharedGlContext();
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
