#pragma once

// A capture for benchmarks: a 3840x2160-point screen at a given pixel scale, filled with
// gradients and noise so that no filter or encoder meets a flat image.

#include "Foundation/Image.h"

#include <QImage>

#include <random>

namespace vintrel::bench {

inline const Size capturePoints(3840, 2160);

inline Image syntheticCapture(double scale)
{
    QImage bitmap(int(capturePoints.width * scale), int(capturePoints.height * scale),
                  QImage::Format_ARGB32_Premultiplied);
    std::mt19937 rng(7);
    for (int y = 0; y < bitmap.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x)
            line[x] = qRgb((x / 7) & 0xff, (y / 5) & 0xff, int(rng() & 0x3f) + 120);
    }
    return Image::fromQImage(bitmap, scale);
}

} // namespace vintrel::bench
