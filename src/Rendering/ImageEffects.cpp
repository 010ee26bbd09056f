/*
 * Provides three pixel operations on premultiplied ARGB images: a Gaussian blur of a region,
 * pixelation on a grid anchored at a chosen origin, and a tinted soft shadow built from a shape's
 * alpha. The blur copies the region plus a margin into a 16-bit four-channel plane. It runs three
 * box passes along each row, then three down the columns, and narrows the result back to bytes,
 * with rows or column slices split across threads by background::parallelFor. The shadow uses the
 * same three-box approximation on alpha alone, in one thread. Requests over a fixed working pixel
 * count, and invalid inputs, return a null image.
 */
#include "Rendering/ImageEffects.h"

#include "Foundation/Background.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vintrel::effects {

namespace {

// Three box passes are used; boxWidths returns exactly this many widths.
constexpr int passes = 3;
// Two working planes of 8 bytes a pixel; beyond this a request is refused, not attempted.
constexpr qint64 maxWorkingPixels = qint64(1) << 27;

// Widths of three box filters whose succession approximates a Gaussian of `sigma`.
std::array<int, passes> boxWidths(double sigma)
{
    // Example: sigma 2 gives sqrt(17) ≈ 4.12, so lower is 3 and upper is 5. mIdeal is (48 − 27 −
    // 36 − 9) / (−16) = 1.5, which rounds to 2, giving widths 3, 3, 5.
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = int(std::floor(ideal));
    // Widths stay odd so each window is centred on its pixel; width 1 means the pass changes
    // nothing.
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double mIdeal =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
        (-4.0 * lower - 4.0);
    const int m = int(std::lround(mIdeal));
    std::array<int, passes> widths{};
    // m at or below 0 makes every pass wide, and m of 3 or more makes every pass narrow.
    for (int i = 0; i < passes; ++i)
        widths[size_t(i)] = i < m ? lower : upper;
    return widths;
}

// Working buffer: 4 channels per pixel as 16-bit values, rows of `width` pixels.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> data;
    // Row y starts width × 4 values in, with channels interleaved per pixel.
    std::uint16_t *row(int y) { return data.data() + size_t(y) * size_t(width) * 4; }
};

// Reciprocal of a box window in 32-bit fixed point; rounding it up keeps a flat field exactly
// flat through every pass.
std::uint64_t reciprocal(int window)
{
    // Rounds 2^32 / window up; reciprocal(3) is 1431655766. A flat run of v sums to 3v, and 3v
    // times that value exceeds v · 2^32 by only 2v. Adding half and shifting therefore gives back
    // exactly v.
    return ((std::uint64_t(1) << 32) + std::uint64_t(window) - 1) / std::uint64_t(window);
}

constexpr std::uint64_t half = std::uint64_t(1) << 31;

// One box pass along a row of `length` pixels, edges clamped. `padded` is scratch space.
// Running sums keep the cost independent of the radius.
void boxRow(std::uint16_t *line, int length, int radius, std::vector<std::uint32_t> &padded)
{
    // A zero radius or a single pixel leaves the row unchanged.
    if (radius <= 0 || length <= 1)
        return;
    // Padding of radius on the left and radius + 1 on the right keeps the entering pointer inside
    // for the last output. Example: length 4, radius 1 gives 7 slots copied from source pixels 0,
    // 0, 1, 2, 3, 3, 3.
    const size_t paddedLength = size_t(length) + 2 * size_t(radius) + 1;
    padded.resize(paddedLength * 4);
    for (size_t i = 0; i < paddedLength; ++i) {
        const int source = std::clamp(int(i) - radius, 0, length - 1);
        for (int c = 0; c < 4; ++c)
            padded[i * 4 + c] = line[size_t(source) * 4 + c];
    }
    const std::uint64_t scale = reciprocal(2 * radius + 1);
    std::array<std::uint32_t, 4> sum{};
    // Primes the sum with the window centred on output 0.
    for (size_t i = 0; i <= 2 * size_t(radius); ++i)
        for (int c = 0; c < 4; ++c)
            sum[size_t(c)] += padded[i * 4 + c];
    for (int i = 0; i < length; ++i) {
        std::uint16_t *out = line + size_t(i) * 4;
        const std::uint32_t *enter = padded.data() + (size_t(i) + 2 * size_t(radius) + 1) * 4;
        const std::uint32_t *leave = padded.data() + size_t(i) * 4;
        for (int c = 0; c < 4; ++c) {
            out[c] = std::uint16_t((std::uint64_t(sum[size_t(c)]) * scale + half) >> 32);
            // The subtraction may wrap in 32 bits, but the true sum is never negative, so the
            // wrapped result is still correct.
            sum[size_t(c)] += enter[c] - leave[c];
        }
    }
}

// Copies `area`, which may reach past the image, into a plane stored B, G, R, A. Outside rows and
// columns stay zero (transparent) in Transparent mode; otherwise they repeat the nearest edge
// pixel.
Plane sample(const QImage &source, const QRect &area, EdgeMode edges)
{
    Plane plane;
    plane.width = area.width();
    plane.height = area.height();
    plane.data.assign(size_t(plane.width) * size_t(plane.height) * 4, 0);
    const int w = source.width();
    const int h = source.height();
    // Each range writes only its own plane rows, so threads never share output.
    background::parallelFor(plane.height, 64, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            int sy = area.top() + y;
            if (sy < 0 || sy >= h) {
                if (edges == EdgeMode::Transparent)
                    continue;
                sy = std::clamp(sy, 0, h - 1);
            }
            const auto *src = reinterpret_cast<const QRgb *>(source.constScanLine(sy));
            std::uint16_t *dst = plane.row(y);
            for (int x = 0; x < plane.width; ++x) {
                int sx = area.left() + x;
                if (sx < 0 || sx >= w) {
                    if (edges == EdgeMode::Transparent)
                        continue;
                    sx = std::clamp(sx, 0, w - 1);
                }
                const QRgb p = src[sx];
                // Eight bits of headroom keep the rounding of repeated passes invisible.
                dst[size_t(x) * 4 + 0] = std::uint16_t(qBlue(p) << 8);
                dst[size_t(x) * 4 + 1] = std::uint16_t(qGreen(p) << 8);
                dst[size_t(x) * 4 + 2] = std::uint16_t(qRed(p) << 8);
                dst[size_t(x) * 4 + 3] = std::uint16_t(qAlpha(p) << 8);
            }
        }
    });
    return plane;
}

// The box passes down the columns. Every output row is one running sum over whole rows, so
// memory is read row by row; slices of columns go to separate threads.
Plane boxColumns(Plane source, const std::array<int, passes> &widths)
{
    // The target starts as a copy so each slice can ping-pong its own columns between the two
    // planes.
    Plane target = source;
    const int height = source.height;
    background::parallelFor(source.width, 64, [&](int firstColumn, int endColumn) {
        const size_t offset = size_t(firstColumn) * 4;
        const size_t channels = size_t(endColumn - firstColumn) * 4;
        std::vector<std::uint32_t> sum(channels);
        Plane *from = &source;
        Plane *to = &target;
        for (int width : widths) {
            const int radius = (width - 1) / 2;
            // A skipped pass also skips the swap below, so `from` still names the plane holding
            // the latest values.
            if (radius <= 0 || height <= 1)
                continue;
            const std::uint64_t scale = reciprocal(width);
            std::fill(sum.begin(), sum.end(), 0);
            for (int k = -radius; k <= radius; ++k) {
                // Rows above the top clamp to row 0, so the starting window counts the top row
                // radius + 1 times.
                const std::uint16_t *row = from->row(std::clamp(k, 0, height - 1)) + offset;
                for (size_t i = 0; i < channels; ++i)
                    sum[i] += row[i];
            }
            for (int y = 0; y < height; ++y) {
                std::uint16_t *out = to->row(y) + offset;
                const std::uint16_t *enter =
                    from->row(std::min(y + radius + 1, height - 1)) + offset;
                const std::uint16_t *leave = from->row(std::max(y - radius, 0)) + offset;
                for (size_t i = 0; i < channels; ++i) {
                    out[i] = std::uint16_t((std::uint64_t(sum[i]) * scale + half) >> 32);
                    sum[i] += std::uint32_t(enter[i]) - leave[i];
                }
            }
            std::swap(from, to);
        }
        // Every slice ran the same passes, so all results sit in the same plane; keep them in
        // `source`.
        if (from != &source)
            for (int y = 0; y < height; ++y)
                std::copy_n(target.row(y) + offset, channels, source.row(y) + offset);
    });
    // After every slice has copied back, `source` holds all the blurred columns.
    return source;
}

QImage premultipliedArgb(const QImage &source)
{
    // Returns the image as it is when no conversion is needed.
    if (source.format() == QImage::Format_ARGB32_Premultiplied)
        return source;
    return source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::uint8_t toByte(std::uint16_t v)
{
    // Rounds to the nearest byte. 0xFF80 plus 128 would shift to 256, so the result is capped at
    // 255.
    return std::uint8_t(std::min<std::uint32_t>(255, (std::uint32_t(v) + 128) >> 8));
}

} // namespace

int shadowMargin(double sigma)
{
    // Three sigma holds nearly all of a Gaussian's weight, plus two pixels of slack. Sigma 2 gives
    // 8, and zero or negative sigma gives 0.
    return sigma > 0 ? int(std::ceil(3.0 * std::min(sigma, maxSigma))) + 2 : 0;
}

QImage gaussianBlur(const QImage &input, const QRect &region, double sigma, EdgeMode edges)
{
    if (input.isNull() || region.isEmpty() || !std::isfinite(sigma))
        return {};
    sigma = std::min(sigma, maxSigma);
    const QImage source = premultipliedArgb(input);
    const int margin = shadowMargin(sigma);
    // The margin lets pixels near the region's edge blur with their real neighbours, not only with
    // repeated edge values.
    const QRect area = region.adjusted(-margin, -margin, margin, margin);
    // Checked before the plane is allocated, since the area grows with sigma through the margin.
    if (qint64(area.width()) * area.height() > maxWorkingPixels)
        return {};
    QImage result(region.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return {};
    Plane plane = sample(source, area, edges);

    // Below 0.5 no pass runs, and the region is only copied out through the plane.
    if (sigma >= 0.5) {
        const auto widths = boxWidths(sigma);
        // Every row gets all three passes before any column pass; each range keeps its own scratch
        // buffer.
        background::parallelFor(plane.height, 32, [&](int firstRow, int endRow) {
            std::vector<std::uint32_t> scratch;
            for (int y = firstRow; y < endRow; ++y)
                for (int width : widths)
                    boxRow(plane.row(y), plane.width, (width - 1) / 2, scratch);
        });
        plane = boxColumns(std::move(plane), widths);
    }

    background::parallelFor(region.height(), 64, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            auto *dst = reinterpret_cast<QRgb *>(result.scanLine(y));
            // Offsetting by the margin in both directions maps output (0, 0) to the region's
            // top-left corner.
            const std::uint16_t *src = plane.row(y + margin) + size_t(margin) * 4;
            for (int x = 0; x < region.width(); ++x) {
                const std::uint16_t *p = src + size_t(x) * 4;
                const std::uint8_t a = toByte(p[3]);
                // Premultiplied colour can never exceed its alpha.
                dst[x] = qRgba(std::min(toByte(p[2]), a), std::min(toByte(p[1]), a),
                               std::min(toByte(p[0]), a), a);
            }
        }
    });
    return result;
}

QImage pixelate(const QImage &input, const QRect &region, int cellSize, const QPoint &gridOrigin)
{
    if (input.isNull() || region.isEmpty() || cellSize <= 0)
        return {};
    const QImage source = premultipliedArgb(input);
    QImage result(region.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return {};
    const int w = source.width();
    const int h = source.height();
    // Rounds toward minus infinity: floorDiv(-1, 8) is -1, not 0, so cells left of the origin are
    // numbered correctly.
    auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // QRect's right() and bottom() are inclusive. Example: region left 10, right 25, origin 0,
    // cell 8 gives columns 1 to 3.
    const int firstCol = floorDiv(region.left() - gridOrigin.x(), cellSize);
    const int lastCol = floorDiv(region.right() - gridOrigin.x(), cellSize);
    const int firstRow = floorDiv(region.top() - gridOrigin.y(), cellSize);
    const int lastRow = floorDiv(region.bottom() - gridOrigin.y(), cellSize);

    for (int row = firstRow; row <= lastRow; ++row) {
        const int y0 = gridOrigin.y() + row * cellSize;
        for (int col = firstCol; col <= lastCol; ++col) {
            const int x0 = gridOrigin.x() + col * cellSize;
            std::array<std::uint64_t, 4> sum{};
            // Cells crossing the image border read clamped edge pixels, so edge colours weigh more
            // in their mean.
            for (int y = y0; y < y0 + cellSize; ++y) {
                const auto *line =
                    reinterpret_cast<const QRgb *>(source.constScanLine(std::clamp(y, 0, h - 1)));
                for (int x = x0; x < x0 + cellSize; ++x) {
                    const QRgb p = line[std::clamp(x, 0, w - 1)];
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                    sum[3] += qAlpha(p);
                }
            }
            // Premultiplied channels are averaged directly, with each mean rounded to nearest.
            const std::uint64_t n = std::uint64_t(cellSize) * std::uint64_t(cellSize);
            const QRgb mean = qRgba(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n),
                                    int((sum[2] + n / 2) / n), int((sum[3] + n / 2) / n));
            // Only the part inside the region is written. Example: the cell at 8–15 with region
            // left 10 fills columns 10 to 15, which are result columns 0 to 5.
            const QRect cell = QRect(x0, y0, cellSize, cellSize).intersected(region);
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                auto *dst = reinterpret_cast<QRgb *>(result.scanLine(y - region.top()));
                std::fill(dst + (cell.left() - region.left()),
                          dst + (cell.right() - region.left() + 1), mean);
            }
        }
    }
    return result;
}

namespace {

// One box pass over a single channel, edges clamped to the line. A 32-bit reciprocal keeps a
// flat run exactly flat.
void boxAlphaLine(std::uint16_t *line, int length, int radius, std::vector<std::uint16_t> &tmp)
{
    if (radius <= 0 || length <= 1)
        return;
    // The copy is needed because the line is overwritten in place while later windows still need
    // the original values.
    tmp.assign(line, line + length);
    const std::uint64_t window = std::uint64_t(2 * radius + 1);
    const std::uint64_t scale = ((std::uint64_t(1) << 32) + window - 1) / window;
    const std::uint64_t round = std::uint64_t(1) << 31;
    auto at = [&](int i) { return std::uint32_t(tmp[size_t(std::clamp(i, 0, length - 1))]); };
    std::uint32_t sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += at(i);
    for (int i = 0; i < length; ++i) {
        line[i] = std::uint16_t((std::uint64_t(sum) * scale + round) >> 32);
        sum += at(i + radius + 1);
        sum -= at(i - radius);
    }
}

} // namespace

QImage shadowOf(const QImage &input, double sigma, const QColor &color)
{
    if (input.isNull() || !std::isfinite(sigma))
        return {};
    sigma = std::min(sigma, maxSigma);
    const QImage shape = premultipliedArgb(input);
    const int margin = shadowMargin(sigma);
    // Only the alpha matters: it is blurred alone, over the shape with room on every side for
    // the blur to spread into, and the outer margin is cut off again at the end.
    const int pad = 2 * margin;
    // Example: a 100-wide shape with sigma 2 has margin 8 and pad 16, so the working width is 132
    // and the result is 116 wide.
    const int width = shape.width() + 2 * pad;
    const int height = shape.height() + 2 * pad;
    if (qint64(width) * height > maxWorkingPixels)
        return {};
    // Zero-filled padding means the clamped line ends read fully transparent alpha.
    std::vector<std::uint16_t> alpha(size_t(width) * size_t(height), 0);
    for (int y = 0; y < shape.height(); ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
        std::uint16_t *dst = alpha.data() + size_t(y + pad) * size_t(width) + size_t(pad);
        for (int x = 0; x < shape.width(); ++x)
            dst[x] = std::uint16_t(qAlpha(src[x]) << 8);
    }
    if (sigma >= 0.5) {
        const auto widths = boxWidths(sigma);
        std::vector<std::uint16_t> tmp;
        for (int y = 0; y < height; ++y)
            for (int w : widths)
                boxAlphaLine(alpha.data() + size_t(y) * size_t(width), width, (w - 1) / 2, tmp);
        // Each column is gathered into a contiguous buffer so the same line filter serves both
        // directions.
        std::vector<std::uint16_t> column(static_cast<size_t>(height));
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y)
                column[size_t(y)] = alpha[size_t(y) * size_t(width) + size_t(x)];
            for (int w : widths)
                boxAlphaLine(column.data(), height, (w - 1) / 2, tmp);
            for (int y = 0; y < height; ++y)
                alpha[size_t(y) * size_t(width) + size_t(x)] = column[size_t(y)];
        }
    }

    // The shape sits margin pixels in from the result's top-left corner; the outer margin of the
    // padding is dropped.
    QImage result(shape.width() + 2 * margin, shape.height() + 2 * margin,
                  QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return {};
    const QRgb tint = color.rgba();
    const int tintAlpha = qAlpha(tint);
    for (int y = 0; y < result.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        const std::uint16_t *src =
            alpha.data() + size_t(y + margin) * size_t(width) + size_t(margin);
        for (int x = 0; x < result.width(); ++x) {
            // Example: blurred alpha 128 with tint alpha 255 gives a = 128, and a red of 200
            // becomes 200 × 128 / 255 = 100, which stays premultiplied.
            const int a = toByte(src[x]) * tintAlpha / 255;
            line[x] = qRgba(qRed(tint) * a / 255, qGreen(tint) * a / 255, qBlue(tint) * a / 255, a);
        }
    }
    return result;
}

} // namespace vintrel::effects
