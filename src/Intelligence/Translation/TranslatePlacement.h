#pragma once

#include "Capture/ScreenLayout.h"
#include "Foundation/Geometry.h"

#include <optional>

namespace vintrel {

// Where the translate panel and the translation bubble go, in the y-up global space of the
// screen layout (origin at the primary screen's bottom-left). Pure.
namespace translatePlacement {

// The screen whose frame equals `frame`, else the one that overlaps it most (the earlier on a
// tie, so the first when none overlaps); null only without screens.
const CaptureScreen *screenMatching(const ScreenLayout &layout, const Rect &frame);

// The visible frame of the screen for `captureScreenFrame` (the main screen without one or
// when nothing matches), or (0, 0, 1200, 800) without screens.
Rect visibleFrame(const ScreenLayout &layout, const std::optional<Rect> &captureScreenFrame);

// The panel at rest: 392 wide, 12 from the right edge and 8 above the bottom, reaching to 8
// below the top but never lower than 420.
Rect panelRestingFrame(const Rect &visibleFrame);
// Where a slide-in starts: 36 further right.
Rect panelStartFrame(const Rect &visibleFrame);

// The bubble of `size` 8 below the top of the visible frame, its right edge on the anchor's
// (kept 8 inside the frame) or, without an anchor, 12 from the right edge.
Rect bubbleFrame(const Rect &visibleFrame, const Size &size, const std::optional<Rect> &anchor);

} // namespace translatePlacement

} // namespace vintrel
