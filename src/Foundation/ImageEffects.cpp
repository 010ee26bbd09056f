#include "Foundation/ImageEffects.h"

#include "Foundation/Background.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vintrel::effects {

namespace {

constexpr int passes = 3;
// Two working planes of 8 bytes a pixel; beyond this a request is refused, not attempted.
constexpr qint64 maxWorkingPixels = qint64(1) << 27;

// Widths of three box filters whose succession approximates a Gaussian of `sigma`.
std::array<int, passes> boxWidths(double sigma)
{
    const double ideal = std::sqrt(12.0 * sigma * sigma / passes + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double mIdeal =
        (12.0 * sigma * sigma - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
        (-4.0 * lower - 4.0);
    const int m = int(std::lround(mIdeal));
    std::array<int, passes> widths{};
    for (int i = 0; i < passes; ++i)
        widths[size_t(i)] = i < m ? lower : upper;
    return widths;
}

// Working buffer: 4 channels per pixel as 16-bit values, rows of `width` pixels.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> data;
    std::uint16_t *row(int y) { return data.data() + size_t(y) * size_t(width) * 4; }
};

// Reciprocal of a box window in 32-bit fixed point; rounding it up keeps a flat field exactly
// flat through every pass.
std::uint64_t reciprocal(int window)
{
    return ((std::uint64_t(1) << 32) + std::uint64_t(window) - 1) / std::uint64_t(window);
}

constexpr std::uint64_t half = std::uint64_t(1) << 31;

// One box pass along a row of `length` pixels, edges clamped. `padded` is scratch space.
// Running sums keep the cost independent of the radius.
void boxRow(std::uint16_t *line, int length, int radius, std::vector<std::uint32_t> &padded)
{
    if (radius <= 0 || length <= 1)
        return;
    const size_t paddedLength = size_t(length) + 2 * size_t(radius) + 1;
    padded.resize(paddedLength * 4);
    for (size_t i = 0; i < paddedLength; ++i) {
        const int source = std::clamp(int(i) - radius, 0, length - 1);
        for (int c = 0; c < 4; ++c)
            padded[i * 4 + c] = line[size_t(source) * 4 + c];
    }
    const std::uint64_t scale = reciprocal(2 * radius + 1);
    std::array<std::uint32_t, 4> sum{};
    for (size_t i = 0; i <= 2 * size_t(radius); ++i)
        for (int c = 0; c < 4; ++c)
            sum[size_t(c)] += padded[i * 4 + c];
    for (int i = 0; i < length; ++i) {
        std::uint16_t *out = line + size_t(i) * 4;
        const std::uint32_t *enter = padded.data() + (size_t(i) + 2 * size_t(radius) + 1) * 4;
        const std::uint32_t *leave = padded.data() + size_t(i) * 4;
        for (int c = 0; c < 4; ++c) {
            out[c] = std::uint16_t((std::uint64_t(sum[size_t(c)]) * scale + half) >> 32);
            sum[size_t(c)] += enter[c] - leave[c];
        }
    }
}

// One source row, or the row the edges repeat, across `columns`, as 16-bit channels.
void sampleRow(const QImage &source, int sy, int firstColumn, EdgeMode edges, std::uint16_t *dst,
               int length)
{
    std::fill_n(dst, size_t(length) * 4, std::uint16_t(0));
    const int w = source.width();
    const int h = source.height();
    if (sy < 0 || sy >= h) {
        if (edges == EdgeMode::transparent)
            return;
        sy = std::clamp(sy, 0, h - 1);
    }
    const auto *src = reinterpret_cast<const QRgb *>(source.constScanLine(sy));
    for (int x = 0; x < length; ++x) {
        int sx = firstColumn + x;
        if (sx < 0 || sx >= w) {
            if (edges == EdgeMode::transparent)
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

// The row passes, for the region's columns over `planeHeight` rows from `firstRow`. Each source
// row is blurred along `lineLength` columns from `firstColumn`, and only the region's columns
// are kept: the passes down the columns need nothing else. Rows beyond the source repeat its
// edge rows (or are transparent), so those are blurred once and copied.
Plane rowsBlurred(const QImage &source, const QRect &region, int firstColumn, int lineLength,
                  int firstRow, int planeHeight, const std::array<int, passes> &widths,
                  EdgeMode edges)
{
    const int height = source.height();
    const size_t keptChannels = size_t(region.width()) * 4;
    const size_t keptOffset = size_t(region.left() - firstColumn) * 4;
    Plane plane;
    plane.width = region.width();
    plane.height = planeHeight;
    plane.data.assign(size_t(planeHeight) * keptChannels, 0);
    const auto blurRow = [&](int sy, std::uint16_t *out, std::vector<std::uint16_t> &line,
                             std::vector<std::uint32_t> &scratch) {
        line.resize(size_t(lineLength) * 4);
        sampleRow(source, sy, firstColumn, edges, line.data(), lineLength);
        for (int width : widths)
            boxRow(line.data(), lineLength, (width - 1) / 2, scratch);
        std::copy_n(line.data() + keptOffset, keptChannels, out);
    };

    const int firstInside = std::max(firstRow, 0);
    const int lastInside = std::min(firstRow + planeHeight - 1, height - 1);
    background::parallelFor(std::max(0, lastInside - firstInside + 1), 16, [&](int begin, int end) {
        std::vector<std::uint16_t> line;
        std::vector<std::uint32_t> scratch;
        for (int sy = firstInside + begin; sy < firstInside + end; ++sy)
            blurRow(sy, plane.row(sy - firstRow), line, scratch);
    });
    if (edges == EdgeMode::transparent)
        return plane;

    std::vector<std::uint16_t> line;
    std::vector<std::uint16_t> edge(keptChannels);
    std::vector<std::uint32_t> scratch;
    const auto repeat = [&](int edgeRow, int beginRow, int endRow) {
        if (beginRow >= endRow)
            return;
        const std::uint16_t *from = nullptr;
        if (edgeRow >= firstRow && edgeRow < firstRow + planeHeight) {
            from = plane.row(edgeRow - firstRow);
        } else {
            blurRow(edgeRow, edge.data(), line, scratch);
            from = edge.data();
        }
        for (int y = beginRow; y < endRow; ++y)
            std::copy_n(from, keptChannels, plane.row(y));
    };
    repeat(0, 0, std::min(planeHeight, -firstRow));
    repeat(height - 1, std::max(0, height - firstRow), planeHeight);
    return plane;
}

// The box passes down the columns. Every output row is one running sum over whole rows, so
// memory is read row by row; slices of columns go to separate threads.
Plane boxColumns(Plane source, const std::array<int, passes> &widths)
{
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
            if (radius <= 0 || height <= 1)
                continue;
            const std::uint64_t scale = reciprocal(width);
            std::fill(sum.begin(), sum.end(), 0);
            for (int k = -radius; k <= radius; ++k) {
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
    return source;
}

QImage premultipliedArgb(const QImage &source)
{
    if (source.format() == QImage::Format_ARGB32_Premultiplied)
        return source;
    return source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::uint8_t toByte(std::uint16_t v)
{
    return std::uint8_t(std::min<std::uint32_t>(255, (std::uint32_t(v) + 128) >> 8));
}

} // namespace

int shadowMargin(double sigma)
{
    return sigma > 0 ? int(std::ceil(3.0 * std::min(sigma, maxSigma))) + 2 : 0;
}

namespace {

// The stretch [first, last] of pixels along one axis that a blur of [regionFirst, regionLast]
// works on: the margin around the region, cut back to `reach` pixels past the source's edges.
// Beyond that every pass sees the same repeated (or transparent) pixels on both sides of the
// cut, so the pixels of the region come out as they would with the whole margin.
std::pair<int, int> workingSpan(int regionFirst, int regionLast, int margin, int sourceLength,
                                int reach)
{
    const int first = std::max(regionFirst - margin, std::min(regionFirst, -reach));
    const int last = std::min(regionLast + margin, std::max(regionLast, sourceLength - 1 + reach));
    return {first, last};
}

} // namespace

QImage gaussianBlur(const QImage &input, const QRect &region, double sigma, EdgeMode edges)
{
    if (input.isNull() || region.isEmpty() || !std::isfinite(sigma))
        return {};
    sigma = std::min(sigma, maxSigma);
    const QImage source = premultipliedArgb(input);
    const bool blurs = sigma >= 0.5;
    const std::array<int, passes> widths = blurs ? boxWidths(sigma) : std::array<int, passes>{};
    // How far a pass still tells the source's edge from what lies beyond it: the sum of the box
    // radii, and one more for a transparent edge.
    int reach = 1;
    for (int width : widths)
        reach += std::max(0, (width - 1) / 2);
    const int margin = shadowMargin(sigma);
    const auto [firstColumn, lastColumn] =
        workingSpan(region.left(), region.right(), margin, source.width(), reach);
    const auto [firstRow, lastRow] =
        workingSpan(region.top(), region.bottom(), margin, source.height(), reach);
    const int lineLength = lastColumn - firstColumn + 1;
    const int planeHeight = lastRow - firstRow + 1;
    if (qint64(planeHeight) * region.width() > maxWorkingPixels)
        return {};
    QImage result(region.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return {};

    Plane plane =
        rowsBlurred(source, region, firstColumn, lineLength, firstRow, planeHeight, widths, edges);
    if (blurs)
        plane = boxColumns(std::move(plane), widths);

    const int rowOffset = region.top() - firstRow;
    background::parallelFor(region.height(), 64, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            auto *dst = reinterpret_cast<QRgb *>(result.scanLine(y));
            const std::uint16_t *src = plane.row(y + rowOffset);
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
    auto floorDiv = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const int firstCol = floorDiv(region.left() - gridOrigin.x(), cellSize);
    const int lastCol = floorDiv(region.right() - gridOrigin.x(), cellSize);
    const int firstRow = floorDiv(region.top() - gridOrigin.y(), cellSize);
    const int lastRow = floorDiv(region.bottom() - gridOrigin.y(), cellSize);

    for (int row = firstRow; row <= lastRow; ++row) {
        const int y0 = gridOrigin.y() + row * cellSize;
        for (int col = firstCol; col <= lastCol; ++col) {
            const int x0 = gridOrigin.x() + col * cellSize;
            std::array<std::uint64_t, 4> sum{};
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
            const std::uint64_t n = std::uint64_t(cellSize) * std::uint64_t(cellSize);
            const QRgb mean = qRgba(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n),
                                    int((sum[2] + n / 2) / n), int((sum[3] + n / 2) / n));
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
    const int width = shape.width() + 2 * pad;
    const int height = shape.height() + 2 * pad;
    if (qint64(width) * height > maxWorkingPixels)
        return {};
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
            const int a = toByte(src[x]) * tintAlpha / 255;
            line[x] = qRgba(qRed(tint) * a / 255, qGreen(tint) * a / 255, qBlue(tint) * a / 255, a);
        }
    }
    return result;
}

} // namespace vintrel::effects
