#pragma once

#include "Foundation/Geometry.h"
#include "Markup/AnnotationHitTest.h"

#include <QPointF>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace vintrel {

// What the canvas remembers of the press, drag and drawing in progress. The canvas alone
// writes it; the editor's keys read it (Escape drops a drawing) and reset the drawing through
// EditorView::resetDraft(). Points are image points (origin bottom-left, y up) unless named
// "view"; plain data, so writing a member repaints nothing by itself.
struct CanvasGestureState {
    // The drawing drag: its start, current end, recorded path (freehand, highlight), the bend
    // of a curved arrow and the hand-drawn seed the new note will take (0 without a draft).
    std::optional<Point> draftStart;
    std::optional<Point> draftEnd;
    std::vector<Point> draftPoints;
    std::optional<Point> draftControl;
    std::uint64_t draftSeed = 0;
    // The arrow end held still while Alt bends an arrow draft.
    std::optional<Point> frozenDraftEnd;
    // The crop marquee being dragged; the finished marquee lives in the model.
    std::optional<Point> marqueeStart;
    std::optional<Point> marqueeEnd;
    // A drag of the selected notes (move, handle, bend).
    bool isDraggingSelection = false;
    std::optional<Point> dragMoveLast;
    std::optional<AnnotationHitTest::Handle> dragHandle;
    std::optional<QUuid> dragTargetID;
    bool isBending = false;
    // The press in view coordinates, for the drag threshold, and what it may still become.
    std::optional<QPointF> mouseDownView;
    bool didMouseDrag = false;
    bool pendingEmptyClick = false;
    bool pendingMove = false;
    bool pendingTextEdit = false;
};

} // namespace vintrel
