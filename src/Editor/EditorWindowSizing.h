#pragma once

#include "Foundation/Geometry.h"
#include "Rendering/FrameStyle.h"

#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

namespace vintrel {

// Where the editor window goes for the capture it shows: big enough for the capture at its
// own size, the editor's bars and, while the frame is previewed, the backdrop around it; then
// scaled and held inside the visible area of its screen.
//
// Pure arithmetic on logical pixels (points) in Qt's global space: origin at the top-left of
// the primary screen, y down. Frames include the window manager's decorations.
namespace editorWindowSizing {

// `exact` centres the computed frame on the visible area; `growOnly` widens and heightens the
// current frame equally on both sides, never shrinking it.
enum class SizePolicy { exact, growOnly };

// The capture's stand-in when there is none, and the room the editor's bars and the canvas's
// inset of 8 points on each side take around the capture: the window toolbar (44), the
// instruments bar and the properties strip (34 each). The title bar is the window manager's,
// outside the client area.
inline constexpr Size fallbackImageSize{1280, 800};
inline constexpr int canvasInset = 8;
inline constexpr int chromeWidth = 2 * canvasInset;
inline constexpr int chromeHeight = 44 + 34 + 34 + 2 * canvasInset;
// The smallest content the computed size asks for, and the least the screen limits allow.
inline constexpr QSize minimumContent{900, 560};
inline constexpr QSize minimumLimits{640, 420};
// Kept free between the window and the edges of the visible area, in total per axis.
inline constexpr int screenAllowance = 56;
// The visible area assumed when there is no screen at all.
inline constexpr QRect fallbackVisibleArea{0, 0, 1440, 900};

// The client size for a capture of `imageSize` points (none: fallbackImageSize): the capture,
// the chrome, twice the frame gutter and the shadow allowance while `previewing`, at least
// minimumContent.
QSize contentSize(std::optional<Size> imageSize, const FrameStyle &style, bool previewing);

struct Placement {
    QSize content;         // from contentSize()
    QMargins frameMargins; // the decorations around the client area
    QRect visibleArea;     // the screen's area free of panels
    QRect currentFrame;    // the window's frame now; read by growOnly
    SizePolicy policy = SizePolicy::exact;
};

// The window's new frame: scaled down by its content to the screen limits, placed by the
// policy, held inside the visible area (the left and top edges win when it is larger) and at
// last capped to the limits.
QRect frame(const Placement &placement);

} // namespace editorWindowSizing

} // namespace vintrel
