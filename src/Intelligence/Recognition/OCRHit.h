#pragma once

#include "Foundation/Geometry.h"

#include <QString>

namespace vintrel {

// One recognised line of text. `box` is in the image's points with the origin at the
// bottom-left corner and y growing upward: a line near the top of the image has a large y.
// `text` is the recogniser's text as it stands: not trimmed, possibly empty.
struct OCRHit {
    QString text;
    Rect box;

    friend bool operator==(const OCRHit &, const OCRHit &) = default;
};

} // namespace vintrel
