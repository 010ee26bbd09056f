#include "Preferences/PermissionCoachOverlayController.h"

#include "Capture/ScreenLayout.h"
#include "Design/Surfaces/OpaqueBacking.h"
#include "Design/Tokens/DesignContext.h"
#include "Platform/WindowHints.h"
#include "Preferences/PermissionCoachCards.h"

#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace vintrel {

PermissionCoachPanel::PermissionCoachPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("permissionCoachPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // The cards' toolkit labels (the app's name on its chip) take the scheme's text colour.
    designContext::followSchemePalette(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    winId();
    windowHints::showOnEveryDesktop(windowHandle());
    windowHints::keepOutOfTaskbar(windowHandle());
}

void PermissionCoachPanel::setCard(QWidget *card)
{
    if (m_card) {
        layout()->removeWidget(m_card);
        // Gone from the panel at once; the success card, partly see-through, would show it.
        m_card->hide();
        m_card->deleteLater();
    }
    m_card = card;
    layout()->addWidget(card);
}

void PermissionCoachPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    fitShape();
}

void PermissionCoachPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitShape();
}

void PermissionCoachPanel::fitShape()
{
    // Without a compositor the see-through corners would show black.
    opaqueBacking::fitRoundedShape(this, coachCards::cornerRadius);
}

PermissionCoachOverlayController::PermissionCoachOverlayController(
    PermissionKind kind, std::function<void()> onClose, std::function<void()> onDropSucceeded)
    : m_kind(kind), m_onClose(std::move(onClose)), m_onDropSucceeded(std::move(onDropSucceeded))
{
}

PermissionCoachOverlayController::~PermissionCoachOverlayController()
{
    close();
}

Point PermissionCoachOverlayController::anchoredOrigin(const Rect &s, const Rect &v, Size c)
{
    double x = s.minX() + 170 + (std::max(s.width() - 170, c.width) - c.width) / 2;
    double y = s.minY() + 14;
    x = std::max(x, v.minX() + 8);
    x = std::min(x, v.maxX() - c.width - 8);
    y = std::max(y, v.minY() + 8);
    y = std::min(y, v.maxY() - c.height - 8);
    return Point(x, y);
}

void PermissionCoachOverlayController::present(const Rect &settingsFrame, const Rect &visibleFrame)
{
    if (!m_panel) {
        m_panel = new PermissionCoachPanel;
        m_panel->setCard(new PermissionCoachContentView(m_kind, m_onClose, m_onDropSucceeded));
    }
    place(settingsFrame, visibleFrame);
}

void PermissionCoachOverlayController::updatePosition(const Rect &settingsFrame,
                                                      const Rect &visibleFrame)
{
    if (m_panel)
        place(settingsFrame, visibleFrame);
}

void PermissionCoachOverlayController::place(const Rect &settingsFrame, const Rect &visibleFrame)
{
    const Size size = m_showingSuccess ? successSize : guideSize;
    const Point origin = anchoredOrigin(settingsFrame, visibleFrame, size);
    m_placed = Rect(origin, size);
    // Cocoa global to Qt's global space, through the primary screen's top edge.
    const ScreenLayout layout = ScreenLayout::current();
    const CaptureScreen *primary = layout.main();
    const double qtTop = primary ? primary->info.frame().minY() : 0;
    const double qtY = qtTop + layout.primaryTop() - m_placed.maxY();
    m_panel->setGeometry(int(std::lround(origin.x)), int(std::lround(qtY)), int(size.width),
                         int(size.height));
    if (!m_panel->isVisible())
        m_panel->show();
    m_panel->raise();
}

void PermissionCoachOverlayController::hide()
{
    if (m_panel)
        m_panel->hide();
}

void PermissionCoachOverlayController::showSuccess(bool needsRelaunch)
{
    if (!m_panel)
        return;
    m_showingSuccess = true;
    m_panel->setCard(new PermissionCoachSuccessView(needsRelaunch, m_onClose));
    m_panel->resize(int(successSize.width), int(successSize.height));
}

void PermissionCoachOverlayController::close()
{
    if (!m_panel)
        return;
    m_panel->hide();
    // Deleted later: close() may run inside a click on the panel's own close button.
    m_panel->deleteLater();
    m_panel = nullptr;
}

} // namespace vintrel
