#pragma once

#include "Editor/Tools/CanvasGesture.h"
#include "Editor/Tools/CanvasGestureState.h"
#include "Editor/Tools/DrawGesture.h"
#include "Editor/Tools/MarqueeGesture.h"
#include "Editor/Tools/SelectGesture.h"

#include <QPointF>

namespace vintrel {

// The canvas's pointer road: the press decides what the gesture may become — a drag of the
// selection, a marquee, a drawing, or a click on empty canvas — the first drag past the
// threshold settles it, and the release or the cancel ends it; no gesture outlives them. The
// families do the work (SelectGesture, MarqueeGesture, DrawGesture), each on its part of the
// gesture state. Redrawing is the editor's: it batches each event and repaints the canvas.
class CanvasPointer {
public:
    explicit CanvasPointer(EditorView &view);
    CanvasPointer(const CanvasPointer &) = delete;
    CanvasPointer &operator=(const CanvasPointer &) = delete;

    CanvasGestureState &state() { return m_state; }
    const CanvasGestureState &state() const { return m_state; }

    void press(QPointF at, const ImageGeometry::Layout &layout, Size imageSize,
               Qt::KeyboardModifiers modifiers);
    void doubleClick(QPointF at, const ImageGeometry::Layout &layout);
    // False while nothing changed: no press, or still within the threshold.
    bool drag(QPointF at, const ImageGeometry::Layout &layout, Qt::KeyboardModifiers modifiers);
    void release(QPointF at, const ImageGeometry::Layout &layout, Size imageSize,
                 Qt::KeyboardModifiers modifiers);
    // False when no gesture was running.
    bool cancel();
    // Drops the drawing in progress.
    void dropDraft() { m_draw.cancel(); }
    // What the gestures in progress show.
    GestureDraft draft() const;

private:
    CanvasPointerEvent event(QPointF at, const ImageGeometry::Layout &layout,
                             Qt::KeyboardModifiers modifiers, Size imageSize) const;
    // A press that stayed a click on empty canvas: places a note, picks a region of similar
    // colour, or clears the selection and the marquee.
    void clickEmpty(const CanvasPointerEvent &event);
    // Clears what a release leaves behind, so the next press starts clean.
    void clearPress();

    EditorView &m_view;
    CanvasGestureState m_state;
    SelectGesture m_select;
    MarqueeGesture m_marquee;
    DrawGesture m_draw;
};

} // namespace vintrel
