#include "Foundation/YUpCanvas.h"

#include <algorithm>
#include <cmath>

namespace vintrel {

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
    m_bitmap = QImage(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (m_bitmap.isNull())
        return;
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
