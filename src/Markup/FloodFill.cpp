#include "Markup/FloodFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace vintrel::FloodFill {

namespace {

// A speck of this many pixels or fewer is not a selection.
constexpr long long minimumPixels = 16;

struct Span {
    int y;
    int x;
};

} // namespace

std::optional<Result> boundingRect(const Image &image, Point seed, int tolerance)
{
    if (image.isNull())
        return std::nullopt;
    const QImage &bitmap = image.bitmap();
    const int width = bitmap.width();
    const int height = bitmap.height();
    const Size size = image.size();
    const double scale = std::max(1.0, width / std::max(size.width, 1.0));
    const double fx = std::floor(seed.x * scale);
    const double fy = std::floor((size.height - seed.y) * scale);
    if (!(fx >= 0 && fy >= 0 && fx < width && fy < height))
        return std::nullopt;
    const int px = int(fx);
    const int py = int(fy);

    // Premultiplied ARGB32 throughout, so like is always compared with like.
    const auto pixelAt = [&](int x, int y) {
        return reinterpret_cast<const QRgb *>(bitmap.constScanLine(y))[x];
    };
    const QRgb target = pixelAt(px, py);
    const auto matches = [&](QRgb c) {
        return std::abs(qRed(c) - qRed(target)) <= tolerance &&
               std::abs(qGreen(c) - qGreen(target)) <= tolerance &&
               std::abs(qBlue(c) - qBlue(target)) <= tolerance;
    };

    // Scanline fill: one byte per pixel marks what was taken, and the pending list holds one
    // entry per run still to extend, so memory stays bounded by the bitmap.
    std::vector<std::uint8_t> taken(size_t(width) * size_t(height), 0);
    std::vector<Span> pending{{py, px}};
    long long count = 0;
    int minX = px;
    int maxX = px;
    int minY = py;
    int maxY = py;

    const auto queueRuns = [&](int y, int from, int to) {
        if (y < 0 || y >= height)
            return;
        const std::uint8_t *row = taken.data() + size_t(y) * size_t(width);
        bool inRun = false;
        for (int x = from; x <= to; ++x) {
            const bool open = !row[x] && matches(pixelAt(x, y));
            if (open && !inRun)
                pending.push_back({y, x});
            inRun = open;
        }
    };

    while (!pending.empty()) {
        const Span span = pending.back();
        pending.pop_back();
        std::uint8_t *row = taken.data() + size_t(span.y) * size_t(width);
        if (row[span.x] || !matches(pixelAt(span.x, span.y)))
            continue;
        int left = span.x;
        while (left > 0 && !row[left - 1] && matches(pixelAt(left - 1, span.y)))
            --left;
        int right = span.x;
        while (right + 1 < width && !row[right + 1] && matches(pixelAt(right + 1, span.y)))
            ++right;
        std::fill(row + left, row + right + 1, std::uint8_t(1));
        count += right - left + 1;
        minX = std::min(minX, left);
        maxX = std::max(maxX, right);
        minY = std::min(minY, span.y);
        maxY = std::max(maxY, span.y);
        // Only the pixels directly above and below the run: the region is 4-connected.
        queueRuns(span.y - 1, left, right);
        queueRuns(span.y + 1, left, right);
    }

    if (count <= minimumPixels)
        return std::nullopt;
    const Rect rect(minX / scale, size.height - (maxY + 1) / scale, (maxX - minX + 1) / scale,
                    (maxY - minY + 1) / scale);
    return Result{rect, count};
}

} // namespace vintrel::FloodFill
