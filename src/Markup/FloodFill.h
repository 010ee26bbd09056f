#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"

#include <optional>

namespace vintrel {

// Finds the 4-connected patch of similar colour around a pixel of a capture and reports the
// box holding it, for a quick selection.
namespace FloodFill {

struct Result {
    Rect rect; // image points, origin bottom-left
    long long pixelCount = 0;
};

constexpr int defaultTolerance = 28;

// None for a seed outside the image, an image without a bitmap, or a patch of 16 pixels or
// fewer. A pixel joins when no channel differs from the seed's by more than `tolerance`.
std::optional<Result> boundingRect(const Image &image, Point seed,
                                   int tolerance = defaultTolerance);

} // namespace FloodFill
} // namespace vintrel
