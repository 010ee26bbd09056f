#pragma once

#include "Foundation/Geometry.h"
#include "Markup/Annotation.h"
#include "Markup/EditorTool.h"
#include "Markup/ToolStyle.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vintrel {

// The making of a new note from a finished drawing gesture: which fields each tool sets from
// the tool styles, and the geometry it settles on (text boxes, counter pins, magnifier
// sources, ruler snapping). Points are image points.
namespace NewAnnotation {

// What a drawing drag recorded besides its two ends: the path of a path tool, the bend of an
// arrow and the wobble seed the note keeps (0: none drawn yet, so a fresh one is taken).
struct Trace {
    std::vector<Point> points;
    std::optional<Point> control;
    std::uint64_t seed = 0;
};

// A text drag smaller than this wide is taken for a click.
inline constexpr double minimumTextBoxWidth = 24;

// The note `tool` makes from a gesture from `from` to `to` (equal for a click) with `style`;
// none for a tool that draws nothing. A counter's pin is placed within `imageSize`; a text box
// is empty, fitted, and sized from the drag or placed at `from` when the drag is too small.
std::optional<Annotation> made(EditorTool tool, const ToolStyle &style, Point from, Point to,
                               const Trace &trace, Size imageSize);

// The end of a ruler from `start` toward `end`, laid on the nearest multiple of 45 degrees when
// it is within 11.25 degrees of it (22.5 exactly stays), its length kept.
Point snappedRulerEnd(Point start, Point end);

} // namespace NewAnnotation
} // namespace vintrel
