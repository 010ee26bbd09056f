/*
 * Applies the pointer and keyboard rules of one overlay's selection, with no window involved. Each
 * input updates the cursor, the current gesture and the selection, then returns an Effect for the
 * view to act on. A press inside an existing selection starts a move. A press anywhere else starts
 * a new zero-size selection at that point. A release confirms the selection when both sides reach
 * minimumSide and drops it otherwise. The static helpers shape, clamp and place rectangles within
 * the screen's bounds, in points with y up.
 */
#include "Capture/OverlaySelection.h"

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {
// The badge is 96 x 22 and sits 8 points from the selection. Labels keep 4 points from the screen
// edges. The hint is 24 high, with its bottom edge 28 points above the screen's bottom.
constexpr double badgeWidth = 96;
constexpr double badgeHeight = 22;
constexpr double badgeGap = 8;
constexpr double edgeMargin = 4;
constexpr double hintHeight = 24;
constexpr double hintLift = 28;
} // namespace

bool OverlaySelection::hasArea() const
{
    // A press without a drag leaves a 0 x 0 selection, which has no area, so no border or badge is
    // drawn yet.
    return m_selection && m_selection->width() > 0 && m_selection->height() > 0;
}

bool OverlaySelection::confirmable() const
{
    // For example, 2 x 40 is not confirmable, but 3 x 3 is.
    return m_selection && m_selection->width() >= minimumSide &&
           m_selection->height() >= minimumSide;
}

OverlaySelection::Effect OverlaySelection::pointerEntered(Point p)
{
    m_cursor = p;
    refresh();
    // hoverBegan lets the controller move the keyboard grab to this panel.
    return {.hoverBegan = true};
}

OverlaySelection::Effect OverlaySelection::pointerMoved(Point p)
{
    m_cursor = p;
    refresh();
    return {};
}

void OverlaySelection::pointerLeft()
{
    // Only refresh turns the crosshair back on, so any later move, press or key shows it again.
    m_crosshair = false;
}

OverlaySelection::Effect OverlaySelection::leftPressed(Point p)
{
    m_cursor = p;
    // The move remembers the grab point and the selection's origin at the press, so dragging only
    // needs the pointer's offset. A press anywhere else replaces any old selection.
    if (m_selection && m_selection->contains(p)) {
        m_drag = Moving{p, m_selection->origin};
    } else {
        m_drag = Creating{p};
        m_selection = Rect(p, Size(0, 0));
    }
    refresh();
    return {.hoverBegan = true};
}

OverlaySelection::Effect OverlaySelection::dragged(Point p, OverlayModifiers modifiers)
{
    m_cursor = p;
    if (m_drag) {
        if (const auto *moving = std::get_if<Moving>(&*m_drag); moving && m_selection) {
            // For example, origin (100, 100), grab (150, 120) and pointer (160, 110) give origin
            // (110, 90). The size is kept, and the result is clamped to the screen.
            m_selection = clamp(Rect(moving->origin.x + p.x - moving->grab.x,
                                     moving->origin.y + p.y - moving->grab.y, m_selection->width(),
                                     m_selection->height()),
                                m_bounds);
        } else if (const auto *creating = std::get_if<Creating>(&*m_drag)) {
            // The new selection is rebuilt from the anchor on every move, so Shift or Alt pressed
            // or released mid-drag takes effect at once.
            m_selection = shape(creating->anchor, p, modifiers, m_bounds);
        }
    }
    refresh();
    return {};
}

OverlaySelection::Effect OverlaySelection::leftReleased(Point p, OverlayModifiers modifiers)
{
    m_cursor = p;
    if (m_drag) {
        // The final pointer and modifiers shape a new selection. A moved one keeps its last
        // dragged place.
        if (const auto *creating = std::get_if<Creating>(&*m_drag))
            m_selection = shape(creating->anchor, p, modifiers, m_bounds);
    }
    m_drag.reset();
    // A confirmed selection stays set. Anything smaller, such as a plain click, is dropped, which
    // shows the hint again. A release with no gesture still confirms an existing large-enough
    // selection.
    if (confirmable())
        return {.confirm = m_selection};
    m_selection.reset();
    refresh();
    return {};
}

OverlaySelection::Effect OverlaySelection::rightPressed()
{
    // A right click cancels in every state, even mid-drag.
    return {.cancel = true};
}

OverlaySelection::Effect OverlaySelection::keyPressed(OverlayKey key, OverlayModifiers modifiers)
{
    switch (key) {
    case OverlayKey::escape:
        return {.cancel = true};
    case OverlayKey::enter:
        // Enter with no selection, or with one under 3 x 3, does nothing.
        if (confirmable())
            return {.confirm = m_selection};
        return {};
    case OverlayKey::left:
    case OverlayKey::right:
    case OverlayKey::down:
    case OverlayKey::up:
        return nudge(key, modifiers);
    case OverlayKey::a:
        // A plain A is swallowed too; it is not passed on.
        if (modifiers.control) {
            m_selection = Rect(Point(0, 0), m_bounds);
            refresh();
        }
        return {};
    case OverlayKey::other:
        break;
    }
    // Every other key is left for the window to handle.
    return {.passedOn = true};
}

OverlaySelection::Effect OverlaySelection::nudge(OverlayKey key, OverlayModifiers modifiers)
{
    // Since y points up, down lowers y and up raises it.
    const double step = modifiers.alt ? 10 : 1;
    double dx = 0;
    double dy = 0;
    switch (key) {
    case OverlayKey::left:
        dx = -step;
        break;
    case OverlayKey::right:
        dx = step;
        break;
    case OverlayKey::down:
        dy = -step;
        break;
    case OverlayKey::up:
        dy = step;
        break;
    default:
        return {};
    }
    if (!m_selection) {
        // With no selection, the arrows move the cursor itself, kept within the screen, and ask
        // for the real pointer to be warped there.
        m_cursor = Point(std::clamp(m_cursor.x + dx, 0.0, m_bounds.width),
                         std::clamp(m_cursor.y + dy, 0.0, m_bounds.height));
        refresh();
        return {.warpTo = m_cursor};
    }
    Rect moved = *m_selection;
    if (modifiers.shift) {
        // Resized from the origin corner: right and up grow it, left and down shrink it.
        moved.size = Size(std::max(1.0, moved.width() + dx), std::max(1.0, moved.height() + dy));
    } else {
        moved = moved.offsetBy(dx, dy);
    }
    // The selection is clamped after the move or resize, so a nudge past an edge stops at that
    // edge.
    m_selection = clamp(moved, m_bounds);
    refresh();
    return {};
}

bool OverlaySelection::clearSelection()
{
    // Nothing is refreshed when there is nothing to drop.
    if (!m_selection && !m_drag)
        return false;
    m_selection.reset();
    m_drag.reset();
    refresh();
    return true;
}

Rect OverlaySelection::shape(Point anchor, Point pointer, OverlayModifiers modifiers, Size bounds)
{
    double dx = pointer.x - anchor.x;
    double dy = pointer.y - anchor.y;
    if (modifiers.shift) {
        // With Shift, the side is the larger of |dx| and |dy|, with each sign kept. Anchor (10,
        // 10) and pointer (40, 20) give dx = dy = 30.
        const double m = std::max(std::abs(dx), std::abs(dy));
        dx = dx >= 0 ? m : -m;
        dy = dy >= 0 ? m : -m;
    }
    // With Alt, the anchor is the centre: anchor (100, 100) and pointer (110, 90) give (90, 110,
    // 20, -20) before standardizing.
    const Rect raw = modifiers.alt ? Rect(anchor.x - dx, anchor.y - dy, 2 * dx, 2 * dy)
                                   : Rect(anchor.x, anchor.y, dx, dy);
    return clamp(raw.standardized(), bounds);
}

Rect OverlaySelection::clamp(const Rect &rect, Size bounds)
{
    // The rectangle is standardized first, so negative sizes from a leftward or downward drag
    // become positive.
    const Rect s = rect.standardized();
    const double w = std::min(s.width(), bounds.width);
    const double h = std::min(s.height(), bounds.height);
    // Each side is shrunk to the screen, then pushed in. With bounds 1440 x 900, x = 1400 and w =
    // 100 give x = 1340.
    const double x = std::min(std::max(s.minX(), 0.0), bounds.width - w);
    const double y = std::min(std::max(s.minY(), 0.0), bounds.height - h);
    return Rect(x, y, w, h);
}

Rect OverlaySelection::badgeFrame(const Rect &s, Size bounds)
{
    // The badge is centred under the selection; with y up, "under" means below minY.
    double x = s.midX() - badgeWidth / 2;
    double y = s.minY() - badgeHeight - badgeGap;
    // When there is no room below, the badge goes above the selection.
    if (y < edgeMargin)
        y = s.maxY() + badgeGap;
    // When it is also too high for the screen, it goes just inside the selection's bottom edge.
    if (y + badgeHeight > bounds.height - edgeMargin)
        y = s.minY() + badgeGap;
    // The badge is kept horizontally 4 points from both edges; the right edge wins on screens
    // narrower than the badge.
    x = std::max(x, edgeMargin);
    x = std::min(x, bounds.width - badgeWidth - edgeMargin);
    return Rect(x, y, badgeWidth, badgeHeight);
}

Rect OverlaySelection::hintFrame(double width, Size bounds)
{
    // The hint is centred horizontally; its y is its bottom edge, in y-up points.
    return Rect((bounds.width - width) / 2, hintLift, width, hintHeight);
}

QString OverlaySelection::badgeText(const Rect &pixels)
{
    // Halves away from zero, as the sizes are never negative here.
    return QStringLiteral("%1 \u00d7 %2")
        .arg(std::lround(pixels.isNull() ? 0 : pixels.width()))
        .arg(std::lround(pixels.isNull() ? 0 : pixels.height()));
}

} // namespace vintrel
