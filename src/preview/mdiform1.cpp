#include "preview/mdiform1.h"

#include "core/layout/twips.h"
#include "document/screendpi.h"

#include <QMdiArea>

namespace {

struct Texts
{
    static QString caption() { return QStringLiteral("Quillmere - Web Browser"); }
    static QString workspace() { return QStringLiteral("Web browser workspace"); }
};

} // namespace

MDIForm1::MDIForm1(QWidget *parent)
    : QMainWindow(parent)
    , m_mdiArea(new QMdiArea(this))
{
    setObjectName(QStringLiteral("MDIForm1"));
    // Closing the frame unloads it, and the preview inside goes with it.
    setAttribute(Qt::WA_DeleteOnClose);
    // A maximised window then shows no title bar of its own inside the frame:
    // the workspace puts its caption into the frame's title and its buttons into
    // a bar at the top of the frame (empty and without height otherwise).
    setAttribute(Qt::WA_CanHostQMdiSubWindowTitleBar);
    setWindowTitle(Texts::caption());

    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    m_mdiArea->setAccessibleName(Texts::workspace());
    // The workspace colour of the desktop's palette, as an empty frame shows it.
    m_mdiArea->setBackground(m_mdiArea->palette().brush(QPalette::Dark));
    setCentralWidget(m_mdiArea);

    // The size it takes when restored; it opens maximised and the window
    // manager picks where it goes.
    resize(Twips::toPixels(QSize(4680, 3195), Twips::dpiOf(this)));
}
