#pragma once

#include <QString>

namespace vintrel {

// What a region pick is for. The mode changes the overlay's hint and whether the window that
// was active before gets the focus back; the picking, the cut and the result are the same.
enum class RegionPickMode { capture, ocr, translate };

namespace regionPickMode {
// The line the overlay shows while nothing is selected.
QString hint(RegionPickMode mode);
// The hint's width in points; the overlay widens it when the text needs more.
double hintWidth(RegionPickMode mode);
} // namespace regionPickMode

} // namespace vintrel
