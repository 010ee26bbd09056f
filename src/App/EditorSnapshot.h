#pragma once

#include "Foundation/Image.h"
#include "Markup/Annotation.h"
#include "Markup/ImageOverlay.h"

#include <optional>
#include <vector>

namespace vintrel {

// One restorable editor state: the markup in drawing order, the base image of that moment
// (shared, never copied) and the image layers. Nothing else: not the selection, the marquee or
// the frame style.
struct EditorSnapshot {
    std::vector<Annotation> annotations{};
    std::optional<Image> image{};
    std::vector<ImageOverlay> overlays{};
};

} // namespace vintrel
