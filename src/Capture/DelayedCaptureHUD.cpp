#include "Capture/DelayedCaptureHUD.h"

#include "Capture/DelayedCaptureHUDView.h"
#include "Foundation/SharedInstance.h"
#include "Platform/DisplayServer.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

namespace vintrel {

namespace {
SharedInstance<DelayedCaptureHUD> &delayedCaptureHUDSlot()
{
    static SharedInstance<DelayedCaptureHUD> instance(
        [] { return std::make_shared<DelayedCaptureHUD>(); });
    return instance;
}

constexpr int rightInset = 20;
constexpr int topInset = 28;
} // namespace

DelayedCaptureHUD::DelayedCaptureHUD() = default;
DelayedCaptureHUD::~DelayedCaptureHUD()
{
    // A badge still up when the application is gone cannot be destroyed any more.
    if (!QCoreApplication::instance())
        (void)m_window.release();
}

DelayedCaptureHUD &DelayedCaptureHUD::shared()
{
    return delayedCaptureHUDSlot().get();
}

void DelayedCaptureHUD::setSharedForTesting(std::shared_ptr<DelayedCaptureHUD> hud)
{
    delayedCaptureHUDSlot().replace(std::move(hud));
}

bool DelayedCaptureHUD::isShown() const
{
    return m_window && m_window->isVisible();
}

QWidget *DelayedCaptureHUD::panel() const
{
    return m_window.get();
}

QRect DelayedCaptureHUD::frame(const QRect &available)
{
    const int side = DelayedCaptureHUDView::panelSide;
    return QRect(available.x() + available.width() - rightInset - side, available.y() + topInset,
                 side, side);
}

void DelayedCaptureHUD::show(int seconds, std::function<void()> onCancel)
{
    if (!m_window) {
        // Translucency shows only while a compositor runs; without one the window is cut to
        // the circle instead.
        const bool translucent = DisplayServer::shared().providesWindowPixmaps();
        m_window = std::make_unique<QWidget>(
            nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus |
                         Qt::NoDropShadowWindowHint);
        m_window->setAttribute(Qt::WA_ShowWithoutActivating);
        m_window->setAttribute(Qt::WA_X11DoNotAcceptFocus);
        m_window->setAttribute(Qt::WA_TranslucentBackground, translucent);
        m_window->setFocusPolicy(Qt::NoFocus);
        // The badge never becomes the active window, and Qt shows tooltips only for the active
        // one unless a window asks for them always.
        m_window->setAttribute(Qt::WA_AlwaysShowToolTips);
        m_view = new DelayedCaptureHUDView(translucent, m_window.get());
        m_window->setFixedSize(m_view->size());
        if (!translucent)
            m_window->setMask(QRegion(m_view->badgeRect().toAlignedRect(), QRegion::Ellipse));
    }
    m_view->setSeconds(seconds);
    m_view->onCancel = std::move(onCancel);
    position();
    m_window->show();
    m_window->raise();
}

void DelayedCaptureHUD::hide()
{
    if (!m_window)
        return;
    // The cancel action that hides the badge may run inside the badge's own click.
    QWidget *window = m_window.release();
    window->hide();
    window->deleteLater();
}

void DelayedCaptureHUD::position()
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return; // keeps its place
    m_window->setGeometry(frame(screen->availableGeometry()));
}

} // namespace vintrel
