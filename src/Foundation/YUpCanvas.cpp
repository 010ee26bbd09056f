#include "Foundation/YUpCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vintrel {

namespace {

// A transparent bitmap from calloc: a large block arrives as fresh zero pages, so the clearing
// pass that a filled QImage needs costs nothing. Null when memory runs out.
QImage clearBitmap(int width, int height)
{
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    void *pixels = std::calloc(size_t(height), size_t(bytesPerLine));
    if (!pixels)
        return {};
    QImage bitmap(static_cast<uchar *>(pixels), width, height, bytesPerLine,
                  QImage::Format_ARGB32_Premultiplied, std::free, pixels);
    if (bitmap.isNull())
        std::free(pixels);
    return bitmap;
}

} // namespace

YUpCanvas::YUpCanvas(Size pointSize, double scale, const QColor &fill)
    : m_pointSize(pointSize), m_scale(scale)
{
    if (!std::isfinite(scale) || scale <= 0 || !std::isfinite(pointSize.width) ||
        !std::isfinite(pointSize.height) || pointSize.width <= 0 || pointSize.height <= 0)
        return;
    const double w = std::max(1.0, std::round(pointSize.width * scale));
    const double h = std::max(1.0, std::round(pointSize.height * scale));
    if (w < 1 || h < 1 || w > maxPixelSide || h > maxPixelSide || w * h > double(maxPixelArea))
        return;
    // A subnormal side passes the tests above but makes the pixels per point infinite.
    if (!std::isfinite(w / pointSize.width) || !std::isfinite(h / pointSize.height))
        return;
    m_bitmap = fill.alpha() == 0 ? clearBitmap(int(w), int(h))
                                 : QImage(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (m_bitmap.isNull())
        return;
    if (fill.alpha() != 0)
        m_bitmap.fill(fill);
    beginPainting();
}

YUpCanvas::YUpCanvas(const Image &background)
    : m_pointSize(background.size()), m_scale(background.pixelScale())
{
    if (background.isNull() || !(m_pointSize.width > 0) || !(m_pointSize.height > 0))
        return;
    // Painting detaches the shared bitmap: one copy, and no clearing pass before it.
    m_bitmap = background.bitmap();
    beginPainting();
}

void YUpCanvas::beginPainting()
{
    const double w = m_bitmap.width();
    const double h = m_bitmap.height();
    m_painter = std::make_unique<QPainter>(&m_bitmap);
    m_painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                              QPainter::TextAntialiasing);
    // Points to pixels, then flip so that y grows upwards from the bottom edge.
    m_painter->translate(0, h);
    m_painter->scale(w / m_pointSize.width, -h / m_pointSize.height);
}

YUpCanvas::~YUpCanvas() = default;

std::optional<Image> YUpCanvas::render(Size points, double scale,
                                       const std::function<void(YUpCanvas &)> &draw)
{
    YUpCanvas canvas(points, scale);
    if (!canvas.isValid())
        return std::nullopt;
    draw(canvas);
    Image result = canvas.finish();
    if (result.isNull())
        return std::nullopt;
    return result;
}

double YUpCanvas::densityOf(const Image &image)
{
    if (image.isNull() || !(image.size().width > 0))
        return 1;
    return std::max(1.0, image.pixelScale());
}

void YUpCanvas::drawUpright(const Rect &rect, const std::function<void(QPainter &)> &draw)
{
    if (!m_painter || rect.isNull())
        return;
    const Rect r = rect.standardized();
    m_painter->save();
    m_painter->translate(r.minX(), r.maxY());
    m_painter->scale(1, -1);
    draw(*m_painter);
    m_painter->restore();
}

void YUpCanvas::drawImage(const Rect &rect, const QImage &image)
{
    if (image.isNull())
        return;
    drawUpright(rect, [&](QPainter &p) {
        const Rect r = rect.standardized();
        p.drawImage(QRectF(0, 0, r.width(), r.height()), image);
    });
}

Image YUpCanvas::finish()
{
    if (!m_painter)
        return {};
    m_painter->end();
    m_painter.reset();
    Image result = Image::withPointSize(m_bitmap, m_pointSize);
    m_bitmap = QImage();
    return result;
}

} // namespace vintrel
