#pragma once

#include "Foundation/Geometry.h"

#include <QPointF>

namespace vintrel {

// X root pixels to Qt's global space, whose screens keep their native top-left corner and
// divide the rest by their scale; unchanged outside every screen. GUI thread.
QPointF qtPointFromNative(Point native);

} // namespace vintrel
