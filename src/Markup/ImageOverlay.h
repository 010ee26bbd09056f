#pragma once

#include "Foundation/Geometry.h"
#include "Foundation/Image.h"

#include <QUuid>

namespace vintrel {

// An image laid over the capture beside its annotations, drawn above the markup.
struct ImageOverlay {
    QUuid id = QUuid::createUuid();
    Image image{};
    // Where its lower-left corner sits, in image points of the capture.
    Point origin{};
    double opacity = 1;

    // Images compare as objects (the same shared bitmap), not by their pixels.
    friend bool operator==(const ImageOverlay &a, const ImageOverlay &b)
    {
        return a.id == b.id && a.image.isSameObject(b.image) && a.origin == b.origin &&
               a.opacity == b.opacity;
    }
};

} // namespace vintrel
