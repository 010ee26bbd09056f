#pragma once

#include "Foundation/Geometry.h"
#include "Markup/AnnotationHitTest.h"

#include <QPointF>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace vintrel {

// What the canvas remembers of the press, drag and drawing in progress, one part per gesture
// family, each written by its own gesture object. The canvas paints from it, the editor's keys
// read it (Escape drops a drawing) and reset the drawing through EditorView::resetDraft().
// Points are image points (origin bottom-left, y up) unless named "view"; plain data, so
// writing a member repaints nothing by itself.

// The press in view coordinates, for the drag threshold, and whether it fell on empty canvas.
struct PressState {
    std::optional<QPointF> mouseDownView;
    bool didMouseDrag = false;
    bool pendingEmptyClick = false;
};

// A press on the selection or on a note, and the drag of the selected notes (move, handle,
// bend) it may become.
struct SelectionDragState {
    bool isDraggingSelection = false;
    std::optional<Point> dragMoveLast;
    std::optional<AnnotationHitTest::Handle> dragHandle;
    std::optional<QUuid> dragTargetID;
    bool isBending = false;
    bool pendingMove = false;
    bool pendingTextEdit = false;
};

// The select or crop marquee being dragged; the finished marquee lives in the model.
struct MarqueeState {
    std::optional<Point> marqueeStart;
    std::optional<Point> marqueeEnd;
};

// The drawing drag: its start, current end, recorded path (freehand, highlight), the bend of a
// curved arrow and the hand-drawn seed the new note will take (0 without a draft), and the
// arrow end held still while Alt bends an arrow draft.
struct DraftState {
    std::optional<Point> draftStart;
    std::optional<Point> draftEnd;
    std::vector<Point> draftPoints;
    std::optional<Point> draftControl;
    std::uint64_t draftSeed = 0;
    std::optional<Point> frozenDraftEnd;
};

struct CanvasGestureState : PressState, SelectionDragState, MarqueeState, DraftState {};

} // namespace vintrel
