#pragma once

#include "Editor/Tools/CanvasGesture.h"
#include "Editor/Tools/CanvasGestureState.h"
#include "Markup/EditorTool.h"

namespace vintrel {

// The select and crop tools' drag on empty canvas: a marquee from the press corner to the
// pointer, which the release sets as the model's marquee when it is more than a sliver.
class MarqueeGesture final : public CanvasGesture {
public:
    MarqueeGesture(EditorView &view, MarqueeState &state);

    // Starts the marquee at the press.
    bool press(const CanvasPointerEvent &event) override;
    void drag(const CanvasPointerEvent &event) override;
    // Sets the marquee from the press corner to where the button went up.
    bool release(const CanvasPointerEvent &event) override;
    void cancel() override;
    void draft(GestureDraft &shown) const override;

    static bool isMarqueeTool(EditorTool tool)
    {
        return tool == EditorTool::select || tool == EditorTool::crop;
    }

private:
    MarqueeState &m_state;
};

} // namespace vintrel
