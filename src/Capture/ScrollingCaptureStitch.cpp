// Joining the pages of a scrolling capture into one image.
#include "Capture/ScrollingCapture.h"

#include "Foundation/YUpCanvas.h"
#include "Rendering/FrameRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace vintrel::ScrollingCapture {

int64_t stitchedHeight(const std::vector<Image> &pages, const std::vector<int> &overlapRows)
{
    int64_t height = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        height += pages[i].pixelHeight();
        if (i > 0 && i - 1 < overlapRows.size())
            height -= overlapRows[i - 1];
    }
    return height;
}

int64_t stitchCapacity(int pixelWidth)
{
    return std::min<int64_t>(YUpCanvas::maxPixelSide,
                             YUpCanvas::maxPixelArea / std::max(1, pixelWidth));
}

std::optional<Image> stitch(const std::vector<Image> &pages, const std::vector<int> &overlapRows)
{
    if (pages.empty())
        return Image();
    if (pages.size() == 1)
        return pages.front();
    const int width = pages.front().pixelWidth();
    const int64_t height = stitchedHeight(pages, overlapRows);
    if (width <= 0 || height <= 0 || height > stitchCapacity(width))
        return std::nullopt;
    // Not cleared: every row is written below. A tall image gets huge pages where the
    // system offers them, which spares most of the page faults of its first writes.
    const size_t stride = size_t(width) * sizeof(QRgb);
    constexpr size_t hugePage = size_t(2) << 20;
    const size_t size = (stride * size_t(height) + hugePage - 1) / hugePage * hugePage;
    void *buffer = std::aligned_alloc(hugePage, size);
    if (!buffer)
        return std::nullopt;
    madvise(buffer, size, MADV_HUGEPAGE);
    QImage joined(static_cast<uchar *>(buffer), width, int(height), qsizetype(stride),
                  QImage::Format_ARGB32_Premultiplied, &std::free, buffer);
    if (joined.isNull()) {
        std::free(buffer);
        return std::nullopt;
    }

    // The joins are whole pixel rows. Each later page lies over the band it shares with the
    // one before, so of each page only the rows that the next one does not cover are copied.
    int64_t top = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const QImage &page = pages[i].bitmap();
        const int covered = i < overlapRows.size() && i + 1 < pages.size() ? overlapRows[i] : 0;
        const int rows = std::max(0, page.height() - covered);
        const size_t bytes = size_t(std::min(width, page.width())) * sizeof(QRgb);
        for (int y = 0; y < rows && top + y < height; ++y) {
            uchar *target = joined.scanLine(int(top + y));
            std::memcpy(target, page.constScanLine(y), bytes);
            // A narrower page (never so in a capture) leaves the rest transparent.
            std::memset(target + bytes, 0, size_t(joined.bytesPerLine()) - bytes);
        }
        top += rows;
    }
    return Image::fromQImage(joined, FrameRenderer::pixelScale(pages.front()));
}

} // namespace vintrel::ScrollingCapture
