/*
 * Places the coach's card on screen and owns the window it lives in. The controller creates the
 * panel lazily in present(), swaps in the success card in showSuccess(), and deletes the panel in
 * close(), which the destructor also runs. Each place() call takes the origin from
 * anchoredOrigin() in Cocoa points and converts it to Qt global pixels through the primary screen.
 * When one of our windows is to be kept in sight, it uses clearOf() instead, fed by shownParts(),
 * and reuses the previous spot while nothing it depends on has changed.
 */
#include "Preferences/PermissionCoachOverlayController.h"

#include "Capture/ScreenLayout.h"
#include "Design/Controls/DesignText.h"
#include "Design/SettingsKit/PeltoSettingsRow.h"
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

namespace {

// How much of `parts`, each with a margin of 8 pixels, a card at `place` covers.
qint64 coveredArea(const QRect &place, const std::vector<QRect> &parts)
{
    // The margin grows each part by 8 pixels on every side before intersecting, so a card standing
    // right against a part still counts as covering it.
    constexpr int apart = 8;
    qint64 area = 0;
    for (const QRect &part : parts) {
        const QRect over = place.intersected(part.adjusted(-apart, -apart, apart, apart));
        // A card that misses a part gives an empty intersection, which adds nothing. Overlapping
        // parts are each counted, so text on a glass card weighs twice.
        area += qint64(over.width()) * over.height();
    }
    return area;
}

} // namespace

PermissionCoachPanel::PermissionCoachPanel(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("permissionCoachPanel"));
    // Showing the panel does not activate it, so the settings window keeps the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The translucent background lets the card's rounded corners show what lies behind them.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    // The cards' toolkit labels (the app's name on its chip) take the scheme's text colour.
    designContext::followSchemePalette(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Forces the native window to exist, so windowHandle() is non-null for the two hints below.
    winId();
    windowHints::showOnEveryDesktop(windowHandle());
    windowHints::keepOutOfTaskbar(windowHandle());
}

void PermissionCoachPanel::setCard(QWidget *card)
{
    // On the first call there is no card yet, and the new one is simply added.
    if (m_card) {
        layout()->removeWidget(m_card);
        // Gone from the panel at once; the success card, partly see-through, would show it.
        m_card->hide();
        // deleteLater() keeps the old card alive until control returns to the event loop, in case
        // the call came from inside one of its handlers.
        m_card->deleteLater();
    }
    m_card = card;
    layout()->addWidget(card);
}

void PermissionCoachPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The guide card (118) and the success card (124) differ in height, so the rounded shape is
    // refitted on each show and each resize.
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
    // Closing here means dropping the controller also removes its panel from the screen.
    close();
}

Point PermissionCoachOverlayController::anchoredOrigin(const Rect &s, const Rect &v, Size c)
{
    // Centres the card in the part of the window right of the 170-point sidebar. For a window at x
    // 100, 800 wide, and a 360-point card: 100 + 170 + (630 − 360) / 2 = 405. For a 400-point-wide
    // window, the max() keeps the term at 0, giving 270. In Cocoa's y-up space, minY + 14 puts the
    // card 14 points above the window's bottom.
    double x = s.minX() + 170 + (std::max(s.width() - 170, c.width) - c.width) / 2;
    double y = s.minY() + 14;
    x = std::max(x, v.minX() + 8);
    x = std::min(x, v.maxX() - c.width - 8);
    y = std::max(y, v.minY() + 8);
    // The min() clamps run after the max() clamps, so on a visible frame too small for the card
    // plus 16 points, the top and right limits win.
    y = std::min(y, v.maxY() - c.height - 8);
    return Point(x, y);
}

QRect PermissionCoachOverlayController::clearOf(const QRect &card, const QRect &window,
                                                const std::vector<QRect> &shown,
                                                const std::vector<QRect> &controls,
                                                const QRect &visible)
{
    constexpr int gap = 8;
    const QRect inside = visible.adjusted(gap, gap, -gap, -gap);
    const auto within = [&](int value, int low, int high) {
        return std::max(low, std::min(value, high));
    };
    const int lowestX = inside.left();
    // right() + 1 is the exclusive right edge. On a 1440-pixel-wide visible area, the inside area
    // spans 8 to 1431, so highestX = 1432 − 360 = 1072.
    const int highestX = inside.right() + 1 - card.width();
    const int lowestY = inside.top();
    const int highestY = inside.bottom() + 1 - card.height();
    // Beside the window: level with its lower part as over it, or centred under or over it.
    const int besideY = within(window.bottom() + 1 - 14 - card.height(), lowestY, highestY);
    const int acrossX = within(window.center().x() - card.width() / 2, lowestX, highestX);
    const QPoint besides[] = {QPoint(window.right() + 1 + gap, besideY),
                              QPoint(window.left() - gap - card.width(), besideY),
                              QPoint(acrossX, window.bottom() + 1 + gap),
                              QPoint(acrossX, window.top() - gap - card.height())};
    // Tried in the order right, left, below, above. The first spot that fits wholly inside the
    // area and does not touch the window is taken.
    for (const QPoint at : besides) {
        const QRect beside(at, card.size());
        if (inside.contains(beside) && !beside.intersects(window))
            return beside;
    }
    // Partly over it: the places that touch an edge of a part, of the window or of the visible
    // area, and the card's own. Where every place over the window covers something (a pane full
    // of rows), the one over its margin or its texts beats the one over a control.
    std::vector<int> xs{card.left(), lowestX, highestX};
    std::vector<int> ys{card.top(), lowestY, highestY};
    for (const QPoint at : besides) {
        xs.push_back(within(at.x(), lowestX, highestX));
        ys.push_back(within(at.y(), lowestY, highestY));
    }
    for (const std::vector<QRect> *parts : {&shown, &controls}) {
        for (const QRect &part : *parts) {
            xs.insert(xs.end(), {part.right() + 1 + gap, part.left() - gap - card.width()});
            ys.insert(ys.end(), {part.bottom() + 1 + gap, part.top() - gap - card.height()});
        }
    }
    // Sorting and removing duplicates keeps each candidate coordinate once, so the grid below does
    // not test the same spot twice.
    for (std::vector<int> *values : {&xs, &ys}) {
        std::sort(values->begin(), values->end());
        values->erase(std::unique(values->begin(), values->end()), values->end());
    }
    // The defaulted comparison orders costs member by member: covered controls first, then covered
    // shown parts, then squared distance from the requested spot.
    struct Cost {
        qint64 controls, shown, distance;
        auto operator<=>(const Cost &) const = default;
    };
    std::optional<QRect> best;
    Cost bestCost{};
    for (const int x : xs) {
        for (const int y : ys) {
            const QRect place(QPoint(x, y), card.size());
            // Candidates that poke outside the inside area are skipped, even if they cover
            // nothing.
            if (!inside.contains(place))
                continue;
            const qint64 dx = x - card.left();
            const qint64 dy = y - card.top();
            const Cost cost{coveredArea(place, controls), coveredArea(place, shown),
                            dx * dx + dy * dy};
            // Only a strictly lower cost replaces the best, so among equal costs the smallest x
            // wins, then the smallest y.
            if (!best || cost < bestCost) {
                best = place;
                bestCost = cost;
            }
        }
    }
    // When no candidate fits inside the area (for example, an area smaller than the card plus the
    // gaps), the requested spot comes back unchanged.
    return best.value_or(card);
}

std::vector<QRect> PermissionCoachOverlayController::shownParts(const QWidget &window,
                                                                bool controlsOnly)
{
    // The ends of settings rows: a value, a switch, a badge with its button.
    // (A row is no QObject type of its own: findChildren would take any widget for one.)
    std::vector<const QWidget *> trailings;
    // A first pass collects every row's trailing widget, so the second pass can treat those as
    // controls even when their own type is not a control.
    for (const QWidget *widget : window.findChildren<QWidget *>())
        if (const auto *row = dynamic_cast<const PeltoSettingsRow *>(widget);
            row && row->trailing())
            trailings.push_back(row->trailing());
    std::vector<QRect> parts;
    for (const QWidget *widget : window.findChildren<QWidget *>()) {
        const bool control =
            qobject_cast<const QAbstractButton *>(widget) ||
            qobject_cast<const QComboBox *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
            qobject_cast<const QAbstractSlider *>(widget) ||
            qobject_cast<const QAbstractSpinBox *>(widget) ||
            qobject_cast<const QAbstractItemView *>(widget) ||
            qobject_cast<const QTextEdit *>(widget) ||
            qobject_cast<const QPlainTextEdit *>(widget) ||
            std::find(trailings.begin(), trailings.end(), widget) != trailings.end();
        const bool shows = control || qobject_cast<const QLabel *>(widget) ||
                           qobject_cast<const DesignText *>(widget) ||
                           dynamic_cast<const PeltoGlassSurface *>(widget);
        // Skips widgets hidden within the window, and those with no size.
        if (!(controlsOnly ? control : shows) || !widget->isVisibleTo(&window) ||
            widget->size().isEmpty())
            continue;
        // Only the part its scrolling view shows.
        const QRect visible = widget->visibleRegion().boundingRect();
        if (visible.isEmpty())
            continue;
        // Maps only the top-left corner to global coordinates and keeps the size.
        parts.emplace_back(widget->mapToGlobal(visible.topLeft()), visible.size());
    }
    return parts;
}

void PermissionCoachOverlayController::present(const Rect &settingsFrame, const Rect &visibleFrame,
                                               const QWidget *keepInSight)
{
    // m_panel is a QPointer, so a panel destroyed elsewhere reads as null here and a fresh one
    // with the guide card is built.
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
    // The size follows the card on show, so after showSuccess() the anchor is computed for 124
    // points.
    const Size size = m_showingSuccess ? successSize : guideSize;
    const Point origin = anchoredOrigin(settingsFrame, visibleFrame, size);
    // Cocoa global to Qt's global space, through the primary screen's top edge.
    const ScreenLayout layout = ScreenLayout::current();
    const CaptureScreen *primary = layout.main();
    // With no primary screen, the conversion uses 0 as the screen's top.
    const double qtTop = primary ? primary->info.frame().minY() : 0;
    const auto toQt = [&](const Rect &r) {
        return QRect(int(std::lround(r.minX())),
                     int(std::lround(qtTop + layout.primaryTop() - r.maxY())),
                     int(std::lround(r.width())), int(std::lround(r.height())));
    };
    // toQt() flips the y axis. With qtTop 0 and primaryTop 900, a card whose top edge is at Cocoa
    // y 200 lands at Qt y 700.
    QRect card = toQt(Rect(origin, size));
    if (keepInSight && keepInSight->isVisible()) {
        const Reckoning now{card, keepInSight->frameGeometry(), toQt(visibleFrame)};
        const std::vector<QRect> shown = shownParts(*keepInSight);
        const std::vector<QRect> controls = shownParts(*keepInSight, true);
        // The spot is recomputed when its inputs moved, when a control now lies under the last
        // spot, or when a spot that stood over nothing now covers something.
        if (now != m_reckoning || coveredArea(m_reckoned, controls) > 0 ||
            (m_reckonedOverNothing && coveredArea(m_reckoned, shown) > 0)) {
            m_reckoned = clearOf(now.card, now.window, shown, controls, now.visible);
            m_reckonedOverNothing = coveredArea(m_reckoned, shown) == 0;
            m_reckoning = now;
        }
        card = m_reckoned;
    }
    // This is the inverse of toQt(), so placedFrame() reports the spot actually used, including
    // one chosen by clearOf().
    m_placed = Rect(card.x(), qtTop + layout.primaryTop() - card.y() - card.height(), card.width(),
                    card.height());
    m_panel->setGeometry(card);
    // The panel is shown only while hidden, so a panel hidden by hide() reappears on the next
    // update. Raising it on every call keeps it above windows that came forward.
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
    // Set before the resize, so later place() calls size and anchor for the success card.
    m_showingSuccess = true;
    m_panel->setCard(new PermissionCoachSuccessView(needsRelaunch, m_onClose));
    // The resize triggers resizeEvent(), which refits the rounded shape to the taller card.
    m_panel->resize(int(successSize.width), int(successSize.height));
}

void PermissionCoachOverlayController::close()
{
    if (!m_panel)
        return;
    m_panel->hide();
    // Deleted later: close() may run inside a click on the panel's own close button.
    m_panel->deleteLater();
    // Nulling the pointer makes updatePosition() and showSuccess() do nothing, and makes the next
    // present() build a new panel.
    m_panel = nullptr;
}

} // namespace vintrel
