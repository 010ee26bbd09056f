/*
 * Builds the fixture pixel by pixel. Each colour is turned into four RGBA bytes once, then every
 * pixel of each scanline is given the mark's bytes inside the top-left square and the fill's bytes
 * elsewhere. The bitmap is then wrapped as an Image at scale 1. standard() only fixes the size and
 * colours the run uses.
 */
#include "Selftest/SelftestFixture.h"

#include <QColorSpace>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace vintrel::selftestFixture {

namespace {

std::array<std::uint8_t, 4> bytesOf(const QColor &color)
{
    const QColor rgb = color.spec() == QColor::Rgb ? color : color.toRgb();
    auto byte = [](double component) {
        // Out-of-range components are clamped to 0 and 255 rather than wrapping, and lround sends
        // halves away from zero; red 1.0 gives 255.
        return std::uint8_t(std::clamp(std::lround(component * 255), 0L, 255L));
    };
    // Alpha is always 255, whatever the colour's own alpha.
    return {byte(rgb.redF()), byte(rgb.greenF()), byte(rgb.blueF()), 255};
}

} // namespace

Image make(int width, int height, const QColor &fill, const QColor &mark)
{
    // A zero or negative side returns an empty Image before any QImage is asked for.
    if (width < 1 || height < 1)
        return {};
    // Red, green, blue, alpha in memory order, rows from the top, exactly width * 4 bytes each.
    QImage bitmap(width, height, QImage::Format_RGBA8888_Premultiplied);
    if (bitmap.isNull())
        return {};
    bitmap.setColorSpace(QColorSpace::SRgb);
    const auto fillBytes = bytesOf(fill);
    const auto markBytes = bytesOf(mark);
    for (int y = 0; y < height; ++y) {
        std::uint8_t *row = bitmap.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // In the 400 by 300 fixture, only x and y from 0 to 15 are mark: 256 of its 120000
            // pixels.
            const auto &bytes = (x < markSide && y < markSide) ? markBytes : fillBytes;
            std::copy(bytes.begin(), bytes.end(), row + std::size_t(x) * 4);
        }
    }
    return Image::fromQImage(bitmap, 1.0);
}

Image standard()
{
    return make(400, 300, QColor::fromRgbF(0.1f, 0.12f, 0.18f, 1.0f),
                QColor::fromRgbF(1.0f, 0.0f, 0.0f, 1.0f));
}

} // namespace vintrel::selftestFixture
