#pragma once

#include "Foundation/EnumTable.h"
#include "Foundation/Geometry.h"

#include <vector>

namespace vintrel {

// The per-kind styles of an annotation. Each is stored by its raw text (annotation JSON and the
// editor's remembered styles), so the raw values below are a file format: never rename them.
// Use rawValue / enumFromRaw / enumLabel / enumSymbol / allCases from Foundation/EnumTable.h.

enum class LineDashStyle { solid, dashed, dotted };
enum class ArrowCap { none, chevron, circle };
enum class ArrowPathStyle { straight, curveRight, curveLeft };
// `double` is a keyword, so the double-headed arrow is `double_`; its raw value is "double".
enum class ArrowType { shape, classic, line, handdrawn, double_ };
enum class ConcealType { blur, pixelate, erase };
enum class ShapeFill { transparent, translucent, opaque, handdrawn };
enum class MarkupTextStyle { sans, goofy };
enum class RectangleStyle { rounded, basic };
enum class SpotlightShape { rounded, oval };

// Dash pattern handed to the stroking code, alternating painted and unpainted lengths, scaled
// by the stroke width (at least 1). Empty for solid strokes.
std::vector<double> lengths(LineDashStyle style, double width);

// Corner radius of a rounded spotlight hole: 12% of the shorter side, kept within 8 … 14.
// The same for both shapes; only rounded holes use it.
double cornerRadius(SpotlightShape shape, Size size);

// Fill alpha of a rectangle or oval with this fill.
double fillOpacity(ShapeFill fill);

template <> struct EnumTable<LineDashStyle> {
    static constexpr std::array<EnumCase<LineDashStyle>, 3> cases{{
        {LineDashStyle::solid, "solid", "Solid", "line.diagonal"},
        {LineDashStyle::dashed, "dashed", "Dashed", "line.horizontal.3.decrease"},
        {LineDashStyle::dotted, "dotted", "Dotted", "ellipsis"},
    }};
};

template <> struct EnumTable<ArrowCap> {
    static constexpr std::array<EnumCase<ArrowCap>, 3> cases{{
        {ArrowCap::none, "none", "None", "minus"},
        {ArrowCap::chevron, "chevron", "Arrow", "arrowtriangle.right.fill"},
        {ArrowCap::circle, "circle", "Circle", "circle.fill"},
    }};
};

template <> struct EnumTable<ArrowPathStyle> {
    static constexpr std::array<EnumCase<ArrowPathStyle>, 3> cases{{
        {ArrowPathStyle::straight, "straight", "Straight", "arrow.up.right"},
        {ArrowPathStyle::curveRight, "curveRight", "Curve right", "arrow.turn.up.right"},
        {ArrowPathStyle::curveLeft, "curveLeft", "Curve left", "arrow.turn.up.left"},
    }};
};

template <> struct EnumTable<ArrowType> {
    static constexpr std::array<EnumCase<ArrowType>, 5> cases{{
        {ArrowType::shape, "shape", "Shape", "arrowshape.turn.up.right"},
        {ArrowType::classic, "classic", "Classic", "arrow.up.right"},
        {ArrowType::line, "line", "Line", "arrow.forward"},
        {ArrowType::handdrawn, "handdrawn", "Hand drawn", "scribble"},
        {ArrowType::double_, "double", "Double", "arrow.left.arrow.right"},
    }};
};

template <> struct EnumTable<ConcealType> {
    static constexpr std::array<EnumCase<ConcealType>, 3> cases{{
        {ConcealType::blur, "blur", "Blur", "drop.halffull"},
        {ConcealType::pixelate, "pixelate", "Pixelate", "square.grid.3x3"},
        {ConcealType::erase, "erase", "Erase", "eraser"},
    }};
};

template <> struct EnumTable<ShapeFill> {
    static constexpr std::array<EnumCase<ShapeFill>, 4> cases{{
        {ShapeFill::transparent, "transparent", "Transparent", "square"},
        {ShapeFill::translucent, "translucent", "Translucent", "square.lefthalf.filled"},
        {ShapeFill::opaque, "opaque", "Opaque", "square.fill"},
        {ShapeFill::handdrawn, "handdrawn", "Hand drawn", "scribble"},
    }};
};

template <> struct EnumTable<MarkupTextStyle> {
    static constexpr std::array<EnumCase<MarkupTextStyle>, 2> cases{{
        {MarkupTextStyle::sans, "sans", "Sans", "textformat"},
        {MarkupTextStyle::goofy, "goofy", "Goofy", "face.smiling"},
    }};
};

template <> struct EnumTable<RectangleStyle> {
    static constexpr std::array<EnumCase<RectangleStyle>, 2> cases{{
        {RectangleStyle::rounded, "rounded", "Rounded", "rectangle.roundedtop"},
        {RectangleStyle::basic, "basic", "Basic", "rectangle"},
    }};
};

template <> struct EnumTable<SpotlightShape> {
    static constexpr std::array<EnumCase<SpotlightShape>, 2> cases{{
        {SpotlightShape::rounded, "rounded", "Rounded", "rectangle"},
        {SpotlightShape::oval, "oval", "Oval", "circle"},
    }};
};

} // namespace vintrel
