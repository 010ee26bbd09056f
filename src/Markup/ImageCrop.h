#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"

#include <optional>

namespace vintrel {

// Cuts a capture down to a rectangle in image points, at its full pixel resolution.
namespace ImageCrop {

// The part of `rect` that lies inside the image, with the image's pixel density; none when
// that part is 1 pixel or less across, or the image has no bitmap.
std::optional<Image> crop(const Image &image, const Rect &rect);

} // namespace ImageCrop
} // namespace vintrel
