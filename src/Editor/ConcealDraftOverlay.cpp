/*
 * Draws the live conceal patch and slows down the end point it follows. The overlay maps its view
 * points into image points to ask the tile cache for a blurred, pixellated or erase tile, then
 * scales that tile into its frame. DebouncedConcealDraft gives callers the end point to put in the
 * overlay and signals moved() when a delayed update changes it.
 */
#include "Editor/ConcealDraftOverlay.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Rendering/RedactTileCache.h"

#include <QPainter>

#include <algorithm>

namespace vintrel {

QRectF ConcealDraftOverlay::frame() const
{
    const Rect region = ImageGeometry::normalizedRect(ImageGeometry::viewToImage(start, layout),
                                                      ImageGeometry::viewToImage(end, layout));
    const Rect view = ImageGeometry::imageRectToView(region, layout);
    // The region goes through image points and back, so the frame and the tile cover the same
    // area. A side under 1 grows about its centre: a zero-width drag at x 50 spans 49.5 to 50.5.
    const double width = std::max(view.width(), 1.0);
    const double height = std::max(view.height(), 1.0);
    return QRectF(view.midX() - width / 2, view.midY() - height / 2, width, height);
}

void ConcealDraftOverlay::paint(QPainter &painter, RedactTileCache &tiles) const
{
    const Rect region = ImageGeometry::normalizedRect(ImageGeometry::viewToImage(start, layout),
                                                      ImageGeometry::viewToImage(end, layout));
    const QRectF box = frame();
    const QPainterPath shape = continuousCorners::roundedRect(box, 4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape, Qt::IntersectClip);
    std::optional<Image> tile;
    bool smooth = false;
    switch (concealType) {
    case ConcealType::blur:
    case ConcealType::pixelate:
        tile =
            tiles.previewRedact(image, region, concealType == ConcealType::pixelate, blurStrength);
        break;
    case ConcealType::erase:
        // Without a background-matching tile, or when the cache gives none, the patch is filled
        // flat with eraseColor. Only the erase case turns on smooth scaling.
        if (eraseMatchesBackground)
            tile = tiles.previewErase(image, region);
        smooth = true;
        if (!tile)
            painter.fillRect(box, eraseColor);
        break;
    }
    if (tile && !tile->isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.drawImage(box, tile->bitmap());
    }
    painter.restore();
    // The outline is drawn after the clip is restored, so its outer half is not cut away by the
    // rounded shape.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.7f), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

Point DebouncedConcealDraft::follow(Point end)
{
    if (!m_lastEnd) {
        m_lastEnd = end;
        m_stableEnd = end;
        return end;
    }
    if (!(*m_lastEnd == end)) {
        m_lastEnd = end;
        const quint64 generation = m_generation;
        Scheduler::shared().after(delaySeconds, this, [this, end, generation] {
            if (generation != m_generation)
                return;
            m_stableEnd = end;
            emit moved();
        });
    }
    return m_stableEnd.value_or(end);
}

void DebouncedConcealDraft::reset()
{
    m_stableEnd.reset();
    m_lastEnd.reset();
    ++m_generation;
}

} // namespace vintrel
