#pragma once

#include "Foundation/Geometry.h"

namespace vintrel {

struct Annotation;

// Pointer questions about annotations. Points are in image space.
namespace AnnotationHitTest {

// The box of a text note: its start-end rectangle when at least 8 x 8 points, else estimated
// from the text and font size, hanging down from `end`.
Rect textRect(const Annotation &note);
// Distance from `p` to the segment a-b; to `a` when the ends coincide.
double distanceToSegment(Point p, Point a, Point b);

} // namespace AnnotationHitTest
} // namespace vintrel
