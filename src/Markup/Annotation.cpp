/*
 * Answers per-kind questions about an Annotation for the editor and the renderer, and offers a
 * shifted copy and a limits check. The style predicates are fixed sets of kinds, some refined by a
 * sub-type such as the arrow type or the conceal type. isWithinLimits combines the file-local
 * range checks against the maximums the struct declares.
 */
#include "Markup/Annotation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vintrel {

namespace {

using K = AnnotationKind;

bool isOneOf(K kind, std::initializer_list<K> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

bool coordinateFits(double value)
{
    // NaN and infinities fail, because isfinite rejects them before the magnitude test.
    return std::isfinite(value) && std::abs(value) <= Annotation::maxCoordinate;
}

bool pointFits(Point p)
{
    return coordinateFits(p.x) && coordinateFits(p.y);
}

bool lengthFits(double value)
{
    // Lengths must also be non-negative, unlike coordinates and blur strength, which are bounded
    // in magnitude only.
    return std::isfinite(value) && value >= 0 && value <= Annotation::maxLength;
}

bool blurStrengthFits(double value)
{
    return std::isfinite(value) && std::abs(value) <= Annotation::maxBlurStrength;
}

} // namespace

bool Annotation::supportsColor() const
{
    // A conceal takes a colour only when it erases; a blur or pixelate conceal does not.
    return kind != K::conceal || concealType == ConcealType::erase;
}

bool Annotation::supportsLineWidth() const
{
    return isOneOf(kind, {K::arrow, K::highlight, K::counter, K::rectangle, K::oval, K::ruler,
                          K::freehand, K::line});
}

bool Annotation::supportsDash() const
{
    // Arrows dash only as the classic or line type; the other arrow types stay solid.
    if (kind == K::arrow)
        return arrowType == ArrowType::classic || arrowType == ArrowType::line;
    return isOneOf(kind, {K::rectangle, K::oval, K::line});
}

bool Annotation::supportsFontSize() const
{
    return isOneOf(kind, {K::text, K::counter});
}

bool Annotation::supportsShapeFill() const
{
    return isOneOf(kind, {K::rectangle, K::oval});
}

bool Annotation::supportsHandDrawn() const
{
    return isOneOf(kind, {K::arrow, K::text, K::rectangle, K::oval, K::freehand});
}

bool Annotation::expandsCanvas() const
{
    return !isOneOf(kind, {K::conceal, K::spotlight, K::ruler, K::magnifier});
}

bool Annotation::usesHandDrawnInk() const
{
    // Each kind reads a different field: arrows and freehand also count the hand-drawn arrow type;
    // text looks only at the goofy style; rectangles and ovals look only at their fill and shape
    // correction, ignoring handDrawn.
    switch (kind) {
    case K::arrow:
    case K::freehand:
        return handDrawn || arrowType == ArrowType::handdrawn;
    case K::text:
        return textStyle == MarkupTextStyle::goofy;
    case K::rectangle:
    case K::oval:
        return shapeFill == ShapeFill::handdrawn || shapeCorrection;
    default:
        return handDrawn;
    }
}

Annotation Annotation::shifted(Point offset) const
{
    Annotation copy = *this;
    copy.start = start + offset;
    copy.end = end + offset;
    for (Point &p : copy.points)
        p = p + offset;
    // The control point moves only when it is present.
    if (control)
        copy.control = *control + offset;
    return copy;
}

bool Annotation::isWithinLimits() const
{
    // stepValue is not checked, and fillOpacity only has to be finite.
    return pointFits(start) && pointFits(end) && (!control || pointFits(*control)) &&
           std::all_of(points.begin(), points.end(), pointFits) && lengthFits(fontSize) &&
           lengthFits(lineWidth) && std::isfinite(fillOpacity) && blurStrengthFits(blurStrength);
}

} // namespace vintrel
