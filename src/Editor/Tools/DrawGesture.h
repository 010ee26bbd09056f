#pragma once

#include "Editor/Tools/CanvasGesture.h"
#include "Editor/Tools/CanvasGestureState.h"

#include <functional>

namespace vintrel {

// The drawing tools' gesture: a drag on empty canvas drafts a note of the current tool — two
// points for most tools, a recorded path for those that use one — which the release commits;
// a click places a note of the tools that place on a click. Alt bends an arrow draft through
// the pointer; Shift constrains lines to 45 degrees and boxes to squares.
class DrawGesture final : public CanvasGesture {
public:
    DrawGesture(EditorView &view, DraftState &state);

    // Nothing yet: the draft starts at the first drag.
    bool press(const CanvasPointerEvent &event) override;
    void drag(const CanvasPointerEvent &event) override;
    // Commits the draft as one new note; an arrow too short to see is dropped.
    bool release(const CanvasPointerEvent &event) override;
    // Drops the draft.
    void cancel() override;
    void draft(GestureDraft &shown) const override;

    bool isDrafting() const { return m_state.draftStart.has_value(); }
    // Places a note of a tool that places on a click, at the image point.
    void place(Point imagePoint);

    // The keyboard's modifiers now, for the Shift constraint, which follows the key rather than
    // the event. Tests replace the source; null restores the keyboard.
    static void setKeyboardModifiersSource(std::function<Qt::KeyboardModifiers()> source);

private:
    DraftState &m_state;
};

} // namespace vintrel
