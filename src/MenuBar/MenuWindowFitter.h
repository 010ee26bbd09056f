#pragma once

#include <QRect>
#include <QSizeF>

#include <optional>

class QWidget;

namespace vintrel {

// Where the tray panel last stood on screen, for placing other panels near it. Qt global
// coordinates (y down). Written only by the fitter; kept after the panel closes.
class MenuBarAnchorStore {
public:
    static MenuBarAnchorStore &shared();
    std::optional<QRect> frame;
};

// Sizes the tray panel's window to its content's measured size. The anchored edge stays where
// it is (the top edge under a top tray or for a panel window, the bottom edge above a bottom
// tray), so the panel grows away from the tray, with its left edge kept, and the panel is kept
// on its screen. Frames include the window manager's decorations; the content's size is the
// client area's. GUI thread.
class MenuWindowFitter {
public:
    enum class Anchor { top, bottom };

    struct Fit {
        QRect frame;  // the frame to record as the anchor
        bool resized; // whether the window is to take that frame
    };

    // The frame for `size` (points; each side rounded up to a whole point) given the window's
    // `current` frame and the `available` area of its screen. Nothing for a size whose width
    // or height is 1 or less. A frame within half a point of the target in both sides stays.
    static std::optional<Fit> fit(const QRect &current, const QSizeF &size, Anchor anchor,
                                  const QRect &available);
    // `frame` moved in as far as it must to lie within `available`, the right and bottom
    // edges first, so a frame larger than the area keeps its top-left corner on it.
    static QRect keptWithin(QRect frame, const QRect &available);
    // Applies fit() to `window` (a top-level panel, decorated or not) for a client size of
    // `size`, keeping its `anchor` edge, and records the anchor frame. The caller chose the
    // anchor when it placed the panel: a panel that grows past the middle of the screen keeps
    // it.
    static void apply(QWidget *window, const QSizeF &size, Anchor anchor);
};

} // namespace vintrel
