#pragma once

#include "Editor/Tools/CanvasGesture.h"
#include "Editor/Tools/CanvasGestureState.h"
#include "Markup/AnnotationHitTest.h"

#include <QUuid>

#include <optional>
#include <utility>

namespace vintrel {

struct Annotation;

// The selection's gestures, whatever the tool: a press grabs a handle of the selection or
// selects the note under the pointer (Shift or Ctrl toggles it) and arms a move, a bend (Alt on
// an arrow) or a text edit; the drag moves the selected notes, drags the handle or bends the
// arrow as one live edit and one undo step. Also the double click on a note and the Alt-click
// with the select tool that marks a region of similar colour.
class SelectGesture final : public CanvasGesture {
public:
    SelectGesture(EditorView &view, SelectionDragState &state);

    // True when a handle or a note lies under the press.
    bool press(const CanvasPointerEvent &event) override;
    // Starts the drag of the armed press, at the first drag past the threshold.
    void begin(const CanvasPointerEvent &event);
    void drag(const CanvasPointerEvent &event) override;
    // Ends a selection drag: its live edit closes once.
    bool release(const CanvasPointerEvent &event) override;
    // A selection drag keeps what it did, as at a release.
    void cancel() override;
    void draft(GestureDraft &shown) const override;

    bool isDragging() const { return m_state.isDraggingSelection; }
    // Opens the selected text note the press fell on, when that press stayed a click.
    bool openPressedText();
    // Clears what only lasts as long as the press.
    void endPress() { m_state.pendingMove = false; }
    // Selects the note under the pointer, opens a text note for typing, straightens an arrow.
    void doubleClick(const CanvasPointerEvent &event);
    // Marks the region of similar colour around the image point as the marquee.
    void pickSimilarColor(Point imagePoint);

private:
    // The topmost selected note with a handle under the image point.
    std::optional<std::pair<QUuid, AnnotationHitTest::Handle>>
    handleAt(Point imagePoint, Size imageSize, double scale) const;
    const Annotation *note(const QUuid &id) const;
    void startDrag(Point pressImage);

    SelectionDragState &m_state;
};

} // namespace vintrel
