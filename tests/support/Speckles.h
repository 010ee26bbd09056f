#pragma once

#include <QImage>
#include <QRandomGenerator>

namespace vintrel::testing {

// An opaque picture of coloured speckles, every row unlike the others: nothing in it repeats,
// so no filter or encoder meets a flat image.
inline QImage speckles(int width, int height, quint32 seed = 7)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

} // namespace vintrel::testing
