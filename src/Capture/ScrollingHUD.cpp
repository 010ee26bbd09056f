#include "Capture/ScrollingHUD.h"

#include "Capture/ScrollingHUDView.h"
#include "Foundation/SharedInstance.h"
#include "Platform/DisplayServer.h"

#include <QGuiApplication>
#include <QScreen>

namespace vintrel {

namespace {
SharedInstance<ScrollingHUD> &scrollingHUDSlot()
{
    static SharedInstance<ScrollingHUD> instance([] { return std::make_shared<ScrollingHUD>(); });
    return instance;
}
} // namespace

ScrollingHUD &ScrollingHUD::shared()
{
    return scrollingHUDSlot().get();
}

void ScrollingHUD::setSharedForTesting(std::shared_ptr<ScrollingHUD> hud)
{
    scrollingHUDSlot().replace(std::move(hud));
}

QString ScrollingHUD::title()
{
    return tr("Scrolling capture");
}

ScrollingHUD::ScrollingHUD() = default;

ScrollingHUD::~ScrollingHUD()
{
    closePanel();
}

void ScrollingHUD::show()
{
    // A panel left from an earlier show() would otherwise stay on screen for good.
    closePanel();
    m_flags = std::make_shared<ScrollingStopFlags>();

    const QPointer<ScrollingHUD> self(this);
    auto *panel = new ScrollingHUDView([self] {
        if (self)
            self->m_flags->done = true;
    });
    // A utility window with a title and no buttons, above other windows; shown without
    // activating, so the page keeps the focus until the user clicks the panel.
    panel->setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    // Window managers such as openbox give every utility window a minimise button whatever the
    // hints say, and none to a toolbar: the panel says it is a toolbar first, a utility window
    // after. Qt applies that type only to a window that already exists.
    panel->winId();
    panel->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
    panel->setWindowTitle(title());
    panel->adjustSize();
    m_panel = panel;
    m_placedFrame = QSize();
    place();
    // The manager adds its frame after the panel is shown: placed again then, by the frame.
    panel->installEventFilter(this);

    auto grab = DisplayServer::shared().grabEscapeKey([self] {
        if (self)
            self->m_flags->cancelled = true;
    });
    panel->setEscapeHintShown(grab.ok());
    if (grab)
        m_escape = std::move(grab).value();

    panel->show();
}

void ScrollingHUD::hide()
{
    closePanel();
    m_flags = std::make_shared<ScrollingStopFlags>();
}

bool ScrollingHUD::stopRequested() const
{
    return m_flags->done;
}

bool ScrollingHUD::cancelRequested() const
{
    return m_flags->cancelled;
}

ScrollingHUDView *ScrollingHUD::panel() const
{
    return m_panel;
}

QPoint ScrollingHUD::panelPosition(const QRect &available, const QSize &frameSize)
{
    const int bottom = available.y() + available.height() - bottomMargin;
    return QPoint(available.x() + (available.width() - frameSize.width()) / 2,
                  bottom - frameSize.height());
}

bool ScrollingHUD::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panel && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    return QObject::eventFilter(watched, event);
}

void ScrollingHUD::place()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!m_panel || !screen)
        return;
    const QSize frame = m_panel->frameGeometry().size();
    if (frame == m_placedFrame)
        return;
    m_placedFrame = frame;
    m_panel->move(panelPosition(screen->availableGeometry(), frame));
}

void ScrollingHUD::closePanel()
{
    m_escape.reset();
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
    }
    m_panel = nullptr;
}

} // namespace vintrel
