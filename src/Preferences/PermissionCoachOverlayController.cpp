#include "Preferences/PermissionCoachOverlayController.h"

#include "Capture/ScreenLayout.h"
#include "Design/Controls/DesignText.h"
#include "Design/Surfaces/OpaqueBacking.h"
#include "Design/Surfaces/PeltoGlassSurface.h"
#include "Design/Tokens/DesignContext.h"
#include "Platform/WindowHints.h"
#include "Preferences/PermissionCoachCards.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>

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

QRect PermissionCoachOverlayController::clearOf(const QRect &card, const QRect &window,
                                                const std::vector<QRect> &shown,
                                                const QRect &visible)
{
    constexpr int gap = 8;
    const QRect inside = visible.adjusted(gap, gap, -gap, -gap);
    const auto within = [&](int value, int low, int high) {
        return std::max(low, std::min(value, high));
    };
    const int lowestX = inside.left();
    const int highestX = inside.right() + 1 - card.width();
    const int lowestY = inside.top();
    const int highestY = inside.bottom() + 1 - card.height();
    // Beside the window: level with its lower part as over it, or centred under or over it.
    const int besideY = within(window.bottom() + 1 - 14 - card.height(), lowestY, highestY);
    const int acrossX = within(window.center().x() - card.width() / 2, lowestX, highestX);
    for (const QPoint at : {QPoint(window.right() + 1 + gap, besideY),
                            QPoint(window.left() - gap - card.width(), besideY),
                            QPoint(acrossX, window.bottom() + 1 + gap),
                            QPoint(acrossX, window.top() - gap - card.height())}) {
        const QRect beside(at, card.size());
        if (inside.contains(beside) && !beside.intersects(window))
            return beside;
    }
    // Over it where it shows nothing: the places that touch an edge of what it shows, or of the
    // visible area, and the card's own, nearest the card's own first.
    constexpr int apart = gap;
    std::vector<int> xs{card.left(), lowestX, highestX};
    std::vector<int> ys{card.top(), lowestY, highestY};
    for (const QRect &part : shown) {
        xs.insert(xs.end(), {part.right() + 1 + apart, part.left() - apart - card.width()});
        ys.insert(ys.end(), {part.bottom() + 1 + apart, part.top() - apart - card.height()});
    }
    std::optional<QRect> best;
    qint64 bestDistance = 0;
    for (const int x : xs) {
        for (const int y : ys) {
            const QRect place(QPoint(x, y), card.size());
            if (!inside.contains(place) ||
                std::any_of(shown.begin(), shown.end(), [&](const QRect &part) {
                    return place.intersects(part.adjusted(-apart, -apart, apart, apart));
                }))
                continue;
            const qint64 dx = x - card.left();
            const qint64 dy = y - card.top();
            if (!best || dx * dx + dy * dy < bestDistance) {
                best = place;
                bestDistance = dx * dx + dy * dy;
            }
        }
    }
    return best.value_or(card);
}

std::vector<QRect> PermissionCoachOverlayController::shownParts(const QWidget &window)
{
    std::vector<QRect> parts;
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        const bool shows =
            qobject_cast<const QAbstractButton *>(widget) ||
            qobject_cast<const QComboBox *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
            qobject_cast<const QAbstractSlider *>(widget) ||
            qobject_cast<const QAbstractSpinBox *>(widget) ||
            qobject_cast<const QAbstractItemView *>(widget) ||
            qobject_cast<const QTextEdit *>(widget) ||
            qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QLabel *>(widget) ||
            qobject_cast<const DesignText *>(widget) ||
            dynamic_cast<const PeltoGlassSurface *>(widget);
        if (!shows || !widget->isVisibleTo(&window) || widget->size().isEmpty())
            continue;
        // Only the part its scrolling view shows.
        const QRect visible = widget->visibleRegion().boundingRect();
        if (visible.isEmpty())
            continue;
        parts.emplace_back(widget->mapToGlobal(visible.topLeft()), visible.size());
    }
    return parts;
}

void PermissionCoachOverlayController::present(const Rect &settingsFrame, const Rect &visibleFrame,
                                               const QWidget *keepInSight)
{
    if (!m_panel) {
        m_panel = new PermissionCoachPanel;
        m_panel->setCard(new PermissionCoachContentView(m_kind, m_onClose, m_onDropSucceeded));
    }
    place(settingsFrame, visibleFrame, keepInSight);
}

void PermissionCoachOverlayController::updatePosition(const Rect &settingsFrame,
                                                      const Rect &visibleFrame,
                                                      const QWidget *keepInSight)
{
    if (m_panel)
        place(settingsFrame, visibleFrame, keepInSight);
}

void PermissionCoachOverlayController::place(const Rect &settingsFrame, const Rect &visibleFrame,
                                             const QWidget *keepInSight)
{
    const Size size = m_showingSuccess ? successSize : guideSize;
    const Point origin = anchoredOrigin(settingsFrame, visibleFrame, size);
    // Cocoa global to Qt's global space, through the primary screen's top edge.
    const ScreenLayout layout = ScreenLayout::current();
    const CaptureScreen *primary = layout.main();
    const double qtTop = primary ? primary->info.frame().minY() : 0;
    const auto toQt = [&](const Rect &r) {
        return QRect(int(std::lround(r.minX())),
                     int(std::lround(qtTop + layout.primaryTop() - r.maxY())),
                     int(std::lround(r.width())), int(std::lround(r.height())));
    };
    QRect card = toQt(Rect(origin, size));
    if (keepInSight && keepInSight->isVisible())
        card = clearOf(card, keepInSight->frameGeometry(), shownParts(*keepInSight),
                       toQt(visibleFrame));
    m_placed = Rect(card.x(), qtTop + layout.primaryTop() - card.y() - card.height(), card.width(),
                    card.height());
    m_panel->setGeometry(card);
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
