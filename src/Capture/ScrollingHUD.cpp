#include "Capture/ScrollingHUD.h"

#include "Capture/ScrollingHUDView.h"
#include "Foundation/SharedInstance.h"
#include "Platform/DisplayServer.h"
#include "Platform/QtScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <vector>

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

void ScrollingHUD::show(const QRect &area)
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
    // The wheel clicks go where the pointer rests: a panel there would take them from the page.
    m_area = area;
    m_pointer.reset();
    if (const std::optional<PointerPlace> pointer = DisplayServer::shared().pointerPlace())
        m_pointer = qtPointFromNative(pointer->native).toPoint();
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

QPoint ScrollingHUD::panelPosition(const QRect &available, const QSize &frameSize,
                                   const QRect &area, std::optional<QPoint> pointer)
{
    const int width = frameSize.width();
    const int height = frameSize.height();
    const int bottom = available.y() + available.height() - bottomMargin;
    const QPoint preferred(available.x() + (available.width() - width) / 2, bottom - height);
    const QRect aroundArea =
        area.isEmpty() ? QRect() : area.adjusted(-clearance, -clearance, clearance, clearance);
    const QRect aroundPointer = pointer ? QRect(*pointer - QPoint(clearance, clearance),
                                                QSize(2 * clearance + 1, 2 * clearance + 1))
                                        : QRect();

    // Nearest first: the usual place, the top of the screen, beside the area, the corners.
    const int gap = clearance + 1;
    std::vector<QPoint> candidates{preferred, {preferred.x(), available.y() + bottomMargin}};
    if (!area.isEmpty()) {
        const QPoint centred(area.center().x() - width / 2, area.center().y() - height / 2);
        candidates.insert(candidates.end(), {{centred.x(), area.y() + area.height() + gap},
                                             {centred.x(), area.y() - gap - height},
                                             {area.x() + area.width() + gap, centred.y()},
                                             {area.x() - gap - width, centred.y()}});
    }
    const int left = available.x() + bottomMargin;
    const int right = available.x() + available.width() - bottomMargin - width;
    const int top = available.y() + bottomMargin;
    candidates.insert(
        candidates.end(),
        {{left, bottom - height}, {right, bottom - height}, {left, top}, {right, top}});
    const auto onScreen = [&](QPoint p) {
        return QPoint(std::clamp(p.x(), available.x(),
                                 std::max(available.x(), available.right() + 1 - width)),
                      std::clamp(p.y(), available.y(),
                                 std::max(available.y(), available.bottom() + 1 - height)));
    };
    std::optional<QPoint> leastCovering;
    qint64 leastCovered = 0;
    for (const QPoint candidate : candidates) {
        const QRect frame(onScreen(candidate), frameSize);
        if (frame.intersects(aroundPointer))
            continue;
        if (!frame.intersects(aroundArea))
            return frame.topLeft();
        const QRect covered = frame.intersected(area);
        const qint64 coveredPoints = qint64(covered.width()) * covered.height();
        if (!leastCovering || coveredPoints < leastCovered) {
            leastCovering = frame.topLeft();
            leastCovered = coveredPoints;
        }
    }
    return leastCovering.value_or(preferred);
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
    m_panel->move(panelPosition(screen->availableGeometry(), frame, m_area, m_pointer));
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
