// The renderer's magnifier: the dashed source mark, the wedge and the round loupe.
#include "Rendering/FrameRenderer.h"

#include "Foundation/YUpCanvas.h"
#include "Markup/Annotation.h"
#include "Markup/MagnifierGeometry.h"

#include <QPainter>

namespace vintrel::FrameRenderer {

namespace {

QColor black(double alpha)
{
    return QColor::fromRgbF(0, 0, 0, float(alpha));
}

QColor white(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

// Copies the `crop` of the image (image points) scaled onto the circle inscribed in `target`,
// replacing what lies there. Only the part of the crop inside the image is drawn.
void drawCropInCircle(YUpCanvas &canvas, const Image &image, const Rect &crop, const Rect &target)
{
    if (image.isNull() || !(crop.width() > 0))
        return;
    const QImage &bitmap = image.bitmap();
    const double sx = bitmap.width() / std::max(image.size().width, 1.0);
    const double sy = bitmap.height() / std::max(image.size().height, 1.0);
    const QRectF wanted(crop.minX() * sx, (image.size().height - crop.maxY()) * sy,
                        crop.width() * sx, crop.height() * sy);
    const QRectF visible = wanted.intersected(QRectF(bitmap.rect()));
    if (visible.isEmpty())
        return;
    const double k = target.width() / crop.width();
    const QRectF placed((visible.x() - wanted.x()) / sx * k, (visible.y() - wanted.y()) / sy * k,
                        visible.width() / sx * k, visible.height() / sy * k);
    canvas.drawUpright(target, [&](QPainter &p) {
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, target.width(), target.height()));
        p.setClipPath(circle);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(placed, bitmap, visible);
    });
}

void drawLoupeSourceMark(QPainter &painter, const Rect &source)
{
    QPainterPath mark;
    mark.addRoundedRect(source.toQt(), 2, 2);
    for (const QColor &color : {black(0.35), white(0.72)}) {
        // Butt caps, so each dash is exactly 4 long and each gap 3.
        QPen pen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setDashPattern({4, 3});
        pen.setDashOffset(0);
        painter.strokePath(mark, pen);
    }
}

void drawLoupePointer(QPainter &painter, const MagnifierGeometry::Pointer &wedge)
{
    QPainterPath path;
    path.moveTo(wedge.left.toQt());
    path.lineTo(wedge.tip.toQt());
    path.lineTo(wedge.right.toQt());
    path.closeSubpath();
    painter.fillPath(path, white(0.92));
    QPen pen(black(0.28), 1);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(path, pen);
}

} // namespace

void drawLoupe(YUpCanvas &canvas, const Annotation &note, const Scene &scene)
{
    const Rect source = MagnifierGeometry::sourceRect(note.start, note.end);
    const Rect loupe = MagnifierGeometry::loupeRect(source, scene.capture.size());
    QPainter &painter = canvas.painter();
    painter.save();
    drawLoupeSourceMark(painter, source);
    if (const auto wedge = MagnifierGeometry::pointer(source, loupe))
        drawLoupePointer(painter, *wedge);
    painter.restore();

    // The loupe shows the capture's own pixels, not the markup drawn over them, except that
    // what a conceal note before it hides stays hidden.
    drawCropInCircle(canvas, scene.magnified ? *scene.magnified : scene.capture,
                     MagnifierGeometry::squareCrop(source), loupe);

    painter.save();
    QPainterPath outer;
    outer.addEllipse(loupe.insetBy(-0.5, -0.5).toQt());
    painter.strokePath(outer, QPen(black(0.28), 4));
    QPainterPath inner;
    inner.addEllipse(loupe.toQt());
    painter.strokePath(inner, QPen(white(1), 2.5));
    painter.restore();
}

std::optional<Image> previewLoupe(const Image &image, const Rect &source)
{
    const Rect crop = MagnifierGeometry::squareCrop(source);
    if (!(crop.width() > 4))
        return std::nullopt;
    const double side = MagnifierGeometry::loupeSide(source);
    return bitmap(Size(side, side), pixelScale(image), [&](YUpCanvas &canvas) {
        drawCropInCircle(canvas, image, crop, Rect(0, 0, side, side));
    });
}

} // namespace vintrel::FrameRenderer
