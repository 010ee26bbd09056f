#pragma once

#include "Foundation/Geometry.h"

#include <QString>

#include <optional>
#include <variant>

namespace vintrel {

// Modifier keys as the region overlay reads them: Shift squares and resizes, Alt draws from
// the centre and takes bigger steps, Ctrl+A selects the whole screen.
struct OverlayModifiers {
    bool shift = false;
    bool alt = false;
    bool control = false;
};

enum class OverlayKey { escape, enter, left, right, down, up, a, other };

// The selection of one region overlay and every pointer and keyboard rule that shapes it,
// apart from any window. Geometry is in the overlay's points: origin at the bottom-left corner
// of its screen, y up; `bounds` is the screen's size.
class OverlaySelection {
public:
    // The gesture of the pressed button.
    struct Creating {
        Point anchor;
    };
    struct Moving {
        Point grab;
        Point origin;
    };
    using Drag = std::variant<Creating, Moving>;

    // What an input asks of the overlay beyond its own state.
    struct Effect {
        bool hoverBegan = false;                    // the pointer entered or pressed here
        std::optional<Rect> confirm = std::nullopt; // a selection to confirm, in view points
        bool cancel = false;                        // the user cancelled the pick
        std::optional<Point> warpTo = std::nullopt; // move the real pointer there
        bool passedOn = false;                      // the key is not the overlay's
    };

    // The least a selection must measure, on each side, to be confirmed.
    static constexpr double minimumSide = 3;

    explicit OverlaySelection(Size bounds) : m_bounds(bounds) {}

    Effect pointerEntered(Point p);
    Effect pointerMoved(Point p);
    void pointerLeft();
    Effect leftPressed(Point p);
    Effect dragged(Point p, OverlayModifiers modifiers);
    Effect leftReleased(Point p, OverlayModifiers modifiers);
    Effect rightPressed();
    Effect keyPressed(OverlayKey key, OverlayModifiers modifiers);
    // Drops the selection and the gesture; false when there was neither.
    bool clearSelection();

    Size bounds() const { return m_bounds; }
    const std::optional<Rect> &selection() const { return m_selection; }
    const std::optional<Drag> &drag() const { return m_drag; }
    Point cursor() const { return m_cursor; }
    // A selection of positive size: it shows a border and a badge, and cuts the dimming.
    bool hasArea() const;
    // The crosshair: drawn while no selection has area, except after the pointer left.
    bool crosshairShown() const { return !hasArea() && m_crosshair; }
    // The hint shows while nothing at all is selected.
    bool hintShown() const { return !m_selection; }

    // A new selection from the anchor to the pointer: a square with Shift, centred on the
    // anchor with Alt; always clamped to the screen.
    static Rect shape(Point anchor, Point pointer, OverlayModifiers modifiers, Size bounds);
    // The rectangle pushed back onto the screen, and shrunk to it when larger.
    static Rect clamp(const Rect &rect, Size bounds);
    // Where the 96 x 22 size badge of a selection goes: below it, else above, else inside.
    static Rect badgeFrame(const Rect &selection, Size bounds);
    // The hint line of the given width: centred, 28 points above the bottom edge.
    static Rect hintFrame(double width, Size bounds);
    // "1440 × 900": a pixel rectangle's size, each side rounded.
    static QString badgeText(const Rect &pixels);

private:
    Effect nudge(OverlayKey key, OverlayModifiers modifiers);
    bool confirmable() const;
    void refresh() { m_crosshair = true; }

    Size m_bounds;
    std::optional<Drag> m_drag;
    std::optional<Rect> m_selection;
    Point m_cursor;
    bool m_crosshair = true;
};

} // namespace vintrel
