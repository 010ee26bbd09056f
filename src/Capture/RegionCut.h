#pragma once

#include "Capture/DisplaySnapshot.h"
#include "Foundation/Image.h"

#include <optional>
#include <vector>

namespace vintrel::regionCut {

// The frozen pixels under a rectangle in Cocoa global points, across every display it
// touches. One display gives its own crop at its scale. Several give one canvas of the
// rectangle's size at the highest of their scales: each display's part is drawn in snapshot
// order, scaled up where its scale is lower, so a later display wins where frames overlap;
// parts no display covers stay transparent, and a part of a point or less is left out.
// Nothing when no display's frame meets the rectangle or the canvas cannot be made.
std::optional<Image> stitch(const Rect &cocoaRect, const std::vector<DisplaySnapshot> &snapshots);

// The image a confirmed selection yields: the stitch, else the confirming display's crop of the
// whole rectangle. The pixels are copied out, so the frozen pictures can go when the panels
// close.
std::optional<Image> cut(const Rect &cocoaRect, const std::vector<DisplaySnapshot> &snapshots,
                         const DisplaySnapshot &confirming);

} // namespace vintrel::regionCut
