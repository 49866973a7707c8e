/*
 * Floats a progress bar and Cancel button over the bottom right corner of the editor, as a sibling
 * widget that takes no room from the text. An event filter on the editor keeps it in place, and a
 * click on Cancel is only passed on as a signal.
 */
#include "document/loadprogress.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

LoadProgress::LoadProgress(QWidget *editor)
    : QFrame(editor->parentWidget())
    , m_editor(editor)
    , m_bar(new QProgressBar(this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("LoadProgress"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    // The keyboard stays with the page; Esc cancels as well.
    m_cancel->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_bar, 1);
    layout->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &LoadProgress::cancelClicked);
    m_editor->installEventFilter(this);
    place();
}

void LoadProgress::setProgress(int permille) { m_bar->setValue(std::clamp(permille, 0, 1000)); }

bool LoadProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    // Passed on rather than consumed, so the editor still gets its own move and resize events.
    return QFrame::eventFilter(watched, event);
}

void LoadProgress::place()
{
    const QRect editor = m_editor->geometry();
    // A third of the editor, at least 320, but no wider than the editor: 1200 gives 400, 600 gives
    // 320, 200 gives 200.
    const int width = std::min(editor.width(), std::max(320, editor.width() / 3));
    const int height = sizeHint().height();
    setGeometry(editor.right() + 1 - width, editor.bottom() + 1 - height, width, height);
    raise();
}
