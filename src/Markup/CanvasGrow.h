#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"
#include "Markup/ImageGeometry.h"

#include <QColor>

#include <optional>

namespace vintrel {

struct Annotation;

// Grows a capture where markup reaches past its edges, filling each new margin with the mean
// colour along that edge so the capture looks as if it had been taken larger. Image space.
namespace CanvasGrow {

enum class Side { left, right, bottom, top };

// The rectangle the note really paints on, margins of its stroke and arrow head included.
Rect coverageBox(const Annotation &note, Size imageSize);
// The capture with the pads added, at its own pixel density; the very same image when the pads
// are empty, none when no bitmap can be made.
std::optional<Image> expand(const Image &image, const ImageGeometry::EdgePads &pads);
// The mean colour of the two-point strip along a side, opaque; black when it cannot be taken.
QColor edgeColor(const Image &image, Side side);

} // namespace CanvasGrow
} // namespace vintrel
