#pragma once

#include "Foundation/Geometry.h"
#include "Markup/ImageGeometry.h"

#include <QPointF>

#include <cstdint>
#include <optional>
#include <span>

namespace vintrel {

class EditorView;

// One event of the canvas's left button as its mouse catcher reports it: where (the canvas's
// view points: origin top-left, y down, zoom applied, not clamped), where the button went down,
// where the capture sat in the render the pointer saw, and the modifiers. Ctrl counts as
// Command and Alt as Option.
struct CanvasPointerEvent {
    QPointF at;
    QPointF pressedAt;
    const ImageGeometry::Layout &layout;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;

    // The capture's size in image points (zero without one).
    Size imageSize{};

    Point image() const { return ImageGeometry::viewToImage({at.x(), at.y()}, layout); }
    Point pressImage() const
    {
        return ImageGeometry::viewToImage({pressedAt.x(), pressedAt.y()}, layout);
    }
    // Option bends an arrow and picks a region of similar colour.
    bool bends() const { return modifiers.testFlag(Qt::AltModifier); }
};

// What the gestures in progress show on the canvas, in image points.
struct GestureDraft {
    // The drawing: its ends, recorded path, bend and wobble seed.
    std::optional<Point> start;
    std::optional<Point> end;
    std::span<const Point> points;
    std::optional<Point> control;
    std::uint64_t seed = 0;
    // The corners of the marquee being dragged.
    std::optional<Point> marqueeStart;
    std::optional<Point> marqueeEnd;
    // The selected notes follow the pointer.
    bool movesSelection = false;
};

// One family of the canvas's gestures. The canvas's pointer road (CanvasPointer) decides at the
// press, and again at the first drag past the threshold, which family a gesture belongs to, and
// hands it the rest of the events; each family keeps its own part of the gesture state.
class CanvasGesture {
public:
    virtual ~CanvasGesture() = default;

    // The button went down; true when this family takes the press.
    virtual bool press(const CanvasPointerEvent &event) = 0;
    // A move with the button held, once past the drag threshold.
    virtual void drag(const CanvasPointerEvent &event) = 0;
    // The button went up; true when it ended something of this family's.
    virtual bool release(const CanvasPointerEvent &event) = 0;
    // The gesture ends without a release: what it only proposed goes.
    virtual void cancel() = 0;
    // Adds what the gesture shows while it runs.
    virtual void draft(GestureDraft &shown) const = 0;

protected:
    explicit CanvasGesture(EditorView &view) : m_view(view) {}
    CanvasGesture(const CanvasGesture &) = delete;
    CanvasGesture &operator=(const CanvasGesture &) = delete;

    EditorView &m_view;
};

// Gives the keyboard back to the editor screen at the end of a gesture, unless the inline text
// editor is open: once open, it keeps the keyboard.
void focusEditorAfterGesture(EditorView &view);

} // namespace vintrel
