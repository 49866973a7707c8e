#include "shell/frmsplashscrn.h"

#include "core/appidentity.h"
#include "core/layout/twips.h"
#include "document/screendpi.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

QFont arial(double points, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(Twips::layoutPointSize(points));
    font.setBold(bold);
    return font;
}

} // namespace

FrmSplashScrn::FrmSplashScrn(std::function<QWidget *()> loadMainWindow, std::function<void(QWidget *)> showMainWindow,
                             QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , m_loadMainWindow(std::move(loadMainWindow))
    , m_showMainWindow(std::move(showMainWindow))
    , m_frame1(new QFrame(this))
    , m_imgLogo(new QLabel(m_frame1))
    , m_lblProductName(new QLabel(m_frame1))
    , m_lblVersion(new QLabel(m_frame1))
    , m_notice(new QLabel(m_frame1))
    , m_timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("FrmSplashScrn"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(AppIdentity::title());
    setFocusPolicy(Qt::StrongFocus);

    const double dpi = Twips::layoutDpiOf(this);
    auto px = [dpi](double twips) { return Twips::toPixels(twips, dpi); };
    setFixedSize(px(7380), px(4245));

    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::Box);
    m_frame1->setFrameShadow(QFrame::Sunken);
    m_frame1->setGeometry(px(150), px(60), px(7080), px(4050));

    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_imgLogo->setGeometry(px(1200), px(1920), px(1575), px(1665));
    m_imgLogo->setAccessibleName(QStringLiteral("Logo"));
    // The picture is stretched to the box, drawn at the screen's pixel density.
    m_imgLogo->setPixmap(QIcon(QStringLiteral(":/logo.svg")).pixmap(m_imgLogo->size(), devicePixelRatioF()));
    m_imgLogo->setScaledContents(true);

    m_lblProductName->setObjectName(QStringLiteral("lblProductName"));
    m_lblProductName->setFont(arial(32.25, true));
    m_lblProductName->move(px(480), px(840));
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblVersion->setFont(arial(12, true));
    m_lblVersion->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_lblVersion->move(px(5970), px(2700));
    m_notice->setObjectName(QStringLiteral("lblCopyright"));
    m_notice->setFont(arial(8.25, false));
    m_notice->setGeometry(px(4560), px(3060), px(2415), px(255));
    m_notice->setText(AppIdentity::notice());
    m_notice->adjustSize();

    // Clicks on the labels and the logo do nothing; only the frame's own area counts.
    for (QWidget *item : {static_cast<QWidget *>(m_imgLogo), static_cast<QWidget *>(m_lblProductName),
                          static_cast<QWidget *>(m_lblVersion), static_cast<QWidget *>(m_notice)})
        item->installEventFilter(this);
    m_frame1->installEventFilter(this);

    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, &FrmSplashScrn::Timer1_Timer);

    Form_Load();
    m_timer1->start();

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void FrmSplashScrn::Form_Load()
{
    // Labels that grow to fit keep their left and top edges.
    m_lblVersion->setText(AppIdentity::versionLine());
    m_lblVersion->adjustSize();
    // The line is right-aligned: where the text is wider than its box it grows to
    // the left, so it is never cut off by the frame's edge.
    const double dpi = Twips::layoutDpiOf(this);
    const int right = Twips::toPixels(5970 + 885, dpi);
    if (m_lblVersion->x() + m_lblVersion->width() > right)
        m_lblVersion->move(right - m_lblVersion->width(), m_lblVersion->y());
    m_lblProductName->setText(AppIdentity::title());
    m_lblProductName->adjustSize();
}

void FrmSplashScrn::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // A thin fixed border, as the window has no title bar to show its edge.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void FrmSplashScrn::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void FrmSplashScrn::keyPressEvent(QKeyEvent *event)
{
    // Only keys that type a character (letters, digits, Space, Enter, Esc...) count.
    const QString text = event->text();
    if (text.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    Form_KeyPress(text.at(0).unicode());
}

bool FrmSplashScrn::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QWidget::eventFilter(watched, event);
    if (watched != m_frame1)
        return true; // swallowed: a click on a label or the logo is not a click on the frame
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return true;
    if (type == QEvent::MouseButtonPress) {
        m_framePressed = true;
    } else if (type == QEvent::MouseButtonRelease) {
        const bool inside = m_frame1->rect().contains(mouse->position().toPoint());
        if (m_framePressed && inside)
            Frame1_Click();
        m_framePressed = false;
    }
    return true;
}

void FrmSplashScrn::Timer1_Timer() { openMainWindow(); }
void FrmSplashScrn::Form_KeyPress(int /*keyAscii*/) { openMainWindow(); }
void FrmSplashScrn::Frame1_Click() { openMainWindow(); }

void FrmSplashScrn::openMainWindow()
{
    if (m_opened)
        return;
    m_opened = true;
    m_timer1->stop();
    QWidget *main = m_loadMainWindow ? m_loadMainWindow() : nullptr;
    close();
    if (main) {
        if (m_showMainWindow)
            m_showMainWindow(main);
        else
            main->showMaximized();
        main->raise();
        main->activateWindow();
    }
}
