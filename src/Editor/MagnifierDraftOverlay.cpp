/*
 * geometry() turns the drag's view points into image points, has MagnifierGeometry derive the
 * source and loupe rectangles from them, and maps both back to view frames. paint() draws the
 * wedge, then the dashed source frame, then the clipped loupe tile with its ring, so each later
 * layer covers the earlier ones. The painter's state is saved and restored around all of it.
 */
#include "Editor/MagnifierDraftOverlay.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Markup/MagnifierGeometry.h"
#include "Rendering/FrameRenderer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vintrel {

namespace {

// Grows a degenerate rectangle to 1 x 1 about its centre: a zero-width rectangle at midX 20 spans
// 19.5 to 20.5.
QRectF centredFrame(const Rect &view)
{
    const double width = std::max(view.width(), 1.0);
    const double height = std::max(view.height(), 1.0);
    return QRectF(view.midX() - width / 2, view.midY() - height / 2, width, height);
}

} // namespace

MagnifierDraftOverlay::Geometry MagnifierDraftOverlay::geometry() const
{
    const Point a = ImageGeometry::viewToImage(start, layout);
    const Point b = ImageGeometry::viewToImage(end, layout);
    Geometry g;
    g.source = MagnifierGeometry::sourceRect(a, b);
    g.loupe = MagnifierGeometry::loupeRect(g.source, layout.imageSize);
    g.sourceFrame = centredFrame(ImageGeometry::imageRectToView(g.source, layout));
    g.loupeFrame = centredFrame(ImageGeometry::imageRectToView(g.loupe, layout));
    return g;
}

void MagnifierDraftOverlay::paint(QPainter &painter) const
{
    const Geometry g = geometry();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The wedge is drawn only when pointer() gives one.
    if (const auto wedge = MagnifierGeometry::pointer(g.source, g.loupe)) {
        QPainterPath path;
        path.moveTo(ImageGeometry::imageToView(wedge->left, layout).toQt());
        path.lineTo(ImageGeometry::imageToView(wedge->tip, layout).toQt());
        path.lineTo(ImageGeometry::imageToView(wedge->right, layout).toQt());
        path.closeSubpath();
        painter.fillPath(path, QColor::fromRgbF(1, 1, 1, 0.92f));
        painter.strokePath(path, QPen(QColor::fromRgbF(0, 0, 0, 0.28f), 1));
    }
    const QPainterPath frame = continuousCorners::roundedRect(g.sourceFrame, 2);
    // Both passes use the same dash pattern: the dark pass first, the light pass over it.
    for (const QColor &color :
         {QColor::fromRgbF(0, 0, 0, 0.35f), QColor::fromRgbF(1, 1, 1, 0.72f)}) {
        QPen pen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setDashPattern({4, 3});
        pen.setDashOffset(0);
        painter.strokePath(frame, pen);
    }
    // The loupe and its ring are skipped when previewLoupe() returns nothing.
    if (const std::optional<Image> tile = FrameRenderer::previewLoupe(image, g.source)) {
        QPainterPath circle;
        circle.addEllipse(g.loupeFrame);
        // The inner save limits the circular clip and smooth scaling to the tile.
        painter.save();
        painter.setClipPath(circle, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(g.loupeFrame, tile->bitmap());
        painter.restore();
        // A 4-wide dark stroke under a 2.5-wide white one leaves a dark rim around the white ring.
        painter.strokePath(circle, QPen(QColor::fromRgbF(0, 0, 0, 0.28f), 4));
        painter.strokePath(circle, QPen(Qt::white, 2.5));
    }
    painter.restore();
}

} // namespace vintrel
