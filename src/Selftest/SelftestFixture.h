#pragma once

#include "Foundation/Image.h"

#include <QColor>

namespace vintrel {

// The generated image the self-test edits: `fill` everywhere but a 16 by 16 square of `mark`
// at the top-left corner, opaque, 8-bit sRGB, one pixel per point. Colours are converted to
// sRGB and each component rounded to the nearest byte (halves away from zero), so a fill of
// (0.1, 0.12, 0.18) is stored as #1A1F2E.
namespace selftestFixture {

// Width and height in pixels; a side below 1 gives a null image.
Image make(int width, int height, const QColor &fill, const QColor &mark);

// The run's own: 400 by 300, fill (0.1, 0.12, 0.18), mark pure red.
Image standard();

inline constexpr int markSide = 16;

} // namespace selftestFixture
} // namespace vintrel
