/*
 * Builds a panel with a message, buttons and, for a prompt, a text field, laid over the host
 * widget it is given. The constructor does all the setup and shows the result, so the caller only
 * connects to the two signals and waits, as PreviewPage::ask does in a nested event loop. Buttons,
 * keys and hiding all end in accept() or reject(), which share m_done so that one dialog gives at
 * most one answer. Neither closes the widget: removing it is left to the caller.
 */
#include "preview/previewdialog.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

struct Texts
{
    static QString dialog() { return QStringLiteral("Message from the page"); }
    static QString message() { return QStringLiteral("Message"); }
    static QString answer() { return QStringLiteral("Answer"); }
};

} // namespace

PreviewDialog::PreviewDialog(Kind kind, const QString &message, const QString &defaultText, QWidget *host)
    : QWidget(host)
{
    setObjectName(QStringLiteral("previewDialog"));
    setAccessibleName(Texts::dialog());
    // Clicks on the page around the panel stop here: the page waits for the answer.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Window);

    auto *text = new QLabel(panel);
    text->setObjectName(QStringLiteral("message"));
    text->setAccessibleName(Texts::message());
    // The page's words as they are, never read as mark-up.
    text->setTextFormat(Qt::PlainText);
    text->setText(message);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *buttons = new QDialogButtonBox(panel);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_ok->setAccessibleName(m_ok->text().remove(u'&'));
    // For an alert m_cancel stays null, and keyPressEvent relies on that to tell what Escape
    // means.
    if (kind != Kind::Alert) {
        m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
        m_cancel->setAccessibleName(m_cancel->text().remove(u'&'));
    }
    connect(m_ok, &QPushButton::clicked, this, &PreviewDialog::accept);
    if (m_cancel)
        connect(m_cancel, &QPushButton::clicked, this, &PreviewDialog::reject);

    auto *layout = new QVBoxLayout(panel);
    layout->addWidget(text);
    if (kind == Kind::Prompt) {
        m_answer = new QLineEdit(defaultText, panel);
        m_answer->setObjectName(QStringLiteral("answer"));
        m_answer->setAccessibleName(Texts::answer());
        m_answer->selectAll();
        layout->addWidget(m_answer);
        connect(m_answer, &QLineEdit::returnPressed, this, &PreviewDialog::accept);
    }
    layout->addWidget(buttons);

    auto *outer = new QVBoxLayout(this);
    // Spare height is split 1 to 2, so the panel sits above the middle: with 300 pixels left over,
    // 100 go above it and 200 below.
    outer->addStretch(1);
    outer->addWidget(panel, 0, Qt::AlignHCenter);
    outer->addStretch(2);
    // Two thirds of the host's width, but never under 240: a host 900 wide allows 600, one 300
    // wide gives 240 rather than 200. It is worked out once and does not follow later resizes.
    panel->setMaximumWidth(std::max(240, host->width() * 2 / 3));

    // The filter reports only later resizes, so the first geometry is set by hand.
    host->installEventFilter(this);
    setGeometry(host->rect());
    show();
    raise();
    if (m_answer)
        m_answer->setFocus();
    else
        m_ok->setFocus();
}

bool PreviewDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void PreviewDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // An alert has only its OK.
        m_cancel ? reject() : accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); return;
    default: QWidget::keyPressEvent(event);
    }
}

// Without an answer here, the loop waiting in PreviewPage::ask would go on after the dialog is out
// of sight.
void PreviewDialog::hideEvent(QHideEvent *event)
{
    // Hidden with its window (the preview or its frame closed), not minimised.
    if (!event->spontaneous())
        reject();
    QWidget::hideEvent(event);
}

void PreviewDialog::paintEvent(QPaintEvent *)
{
    // The page shows through, dimmed, to say it waits.
    QPainter painter(this);
    QColor shade = palette().color(QPalette::Shadow);
    shade.setAlpha(60);
    painter.fillRect(rect(), shade);
}

void PreviewDialog::accept()
{
    // The first answer wins: a hide that follows a click on OK reaches reject(), finds m_done set
    // and emits nothing.
    if (std::exchange(m_done, true))
        return;
    // An empty text still counts as OK, since ask() tells Cancel by the absence of a text.
    emit accepted(m_answer ? m_answer->text() : QString());
}

void PreviewDialog::reject()
{
    if (std::exchange(m_done, true))
        return;
    emit rejected();
}
