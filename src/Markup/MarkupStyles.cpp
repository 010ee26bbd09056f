/*
 * Turns style enums into the numbers drawing code uses: dash lengths scaled by stroke width, a
 * spotlight's corner radius and a fill's alpha.
 */
#include "Markup/MarkupStyles.h"

#include <algorithm>

namespace vintrel {

std::vector<double> lengths(LineDashStyle style, double width)
{
    // Widths under 1 count as 1, so width 0.5 dashed gives 3 and 2.
    const double w = std::max(width, 1.0);
    switch (style) {
    case LineDashStyle::solid:
        return {};
    case LineDashStyle::dashed:
        return {3 * w, 2 * w};
    case LineDashStyle::dotted:
        // Zero-length dashes show as dots under round caps.
        return {0, 2 * w};
    }
    return {};
}

double cornerRadius(SpotlightShape, Size size)
{
    // Example: a 100 × 60 hole gives 0.12 × 60 = 7.2, which is raised to 8.
    return std::min(14.0, std::max(8.0, 0.12 * std::min(size.width, size.height)));
}

double fillOpacity(ShapeFill fill)
{
    switch (fill) {
    case ShapeFill::transparent:
        return 0;
    case ShapeFill::translucent:
        return 0.35;
    case ShapeFill::opaque:
    case ShapeFill::handdrawn:
        return 1;
    }
    return 0;
}

} // namespace vintrel
