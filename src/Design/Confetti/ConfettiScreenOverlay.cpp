/*
 * Covers one screen with a frameless top-level window that stays on top, takes no input and no
 * focus, and holds a live-clocked confetti emitter view. The constructor places the window over
 * the screen's geometry, and each resize stretches the view across the window.
 */
#include "Design/Confetti/ConfettiScreenOverlay.h"

#include "Design/Confetti/ConfettiEmitterView.h"

#include <QScreen>

namespace vintrel {

ConfettiScreenOverlay::ConfettiScreenOverlay(QScreen *screen)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint),
      m_view(new ConfettiEmitterView(ConfettiEmitterView::Clock::live, 0, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setScreen(screen);
    setGeometry(screen->geometry());
}

void ConfettiScreenOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the emitter filling the window when the window's size changes.
    m_view->setGeometry(rect());
}

} // namespace vintrel
