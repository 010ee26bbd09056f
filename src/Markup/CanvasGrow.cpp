/*
 * Measures how far an annotation paints in image space, and grows a capture by given pads.
 * coverageBox has one rule for counters, one for text, and one for every other kind. expand first
 * samples each edge's mean colour from the untouched original through edgeColor. It then paints
 * the margins on a canvas of the grown size at the image's own density, and copies the capture
 * into the middle unblended.
 */
#include "Markup/CanvasGrow.h"

#include "Foundation/ImagePixels.h"
#include "Foundation/YUpCanvas.h"
#include "Markup/Annotation.h"
#include "Markup/AnnotationHitTest.h"
#include "Markup/NumberPin.h"
#include "Markup/TextCallout.h"

#include <QPainter>

#include <algorithm>

namespace vintrel::CanvasGrow {

namespace {

// Depth in image points of the strip that edgeColor averages; an image narrower or shorter than
// this uses its whole width or height.
constexpr double stripDepth = 2;

// A square of the given side centred on a point, used to cover a pin tip or a callout tail with a
// small fixed box.
Rect squareAround(Point center, double side)
{
    return {center.x - side / 2, center.y - side / 2, side, side};
}

} // namespace

Rect coverageBox(const Annotation &note, Size imageSize)
{
    // Counters are measured through the pin geometry, sized for one digit below 10 and two
    // otherwise; the box joins the whole circle with a 4-point square round the tip.
    if (note.kind == AnnotationKind::counter) {
        const auto pin = NumberPin::geometry(note, imageSize, note.stepValue < 10 ? 1 : 2);
        return squareAround(pin.center, 2 * pin.radius).unionWith(squareAround(pin.tip, 4));
    }
    // Text takes its laid-out rectangle grown by 6 points on each side; a bubble also adds a
    // 16-point square round the point its tail resolves to.
    if (note.kind == AnnotationKind::text) {
        const Rect box = AnnotationHitTest::textRect(note).insetBy(-6, -6);
        if (!note.textBubble)
            return box;
        return box.unionWith(squareAround(TextCallout::resolvedTail(note), 16));
    }
    // Every other kind starts from the box of its two anchors, then widens to hold the bend point
    // and any path points.
    double minX = std::min(note.start.x, note.end.x);
    double maxX = std::max(note.start.x, note.end.x);
    double minY = std::min(note.start.y, note.end.y);
    double maxY = std::max(note.start.y, note.end.y);
    const auto take = [&](Point p) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    };
    // The stored bend point itself: an unbent arrow covers only its ends.
    if (note.control)
        take(*note.control);
    for (const Point &p : note.points)
        take(p);
    // The stroke width is floored at 1. Arrows get room for their head: width 2 gives max(8, 12) =
    // 12 and width 5 gives 20. Other kinds get just the width.
    const double w = std::max(note.lineWidth, 1.0);
    const double margin = note.kind == AnnotationKind::arrow ? std::max(4 * w, 12.0) : w;
    return Rect(minX, minY, maxX - minX, maxY - minY).insetBy(-margin, -margin);
}

QColor edgeColor(const Image &image, Side side)
{
    const Size size = image.size();
    // The depth is capped by the image size, so an image 1 point wide samples its single column.
    const double depthX = std::min(stripDepth, size.width);
    const double depthY = std::min(stripDepth, size.height);
    Rect strip;
    switch (side) {
    case Side::left:
        strip = {0, 0, depthX, size.height};
        break;
    case Side::right:
        // The right and top strips start stripDepth in from the far edge, clamped at 0. Image
        // space has y up, so bottom is the strip at y = 0.
        strip = {std::max(0.0, size.width - stripDepth), 0, depthX, size.height};
        break;
    case Side::bottom:
        strip = {0, 0, size.width, depthY};
        break;
    case Side::top:
        strip = {0, std::max(0.0, size.height - stripDepth), size.width, depthY};
        break;
    }
    return pixels::averageColor(image, strip).value_or(QColor(Qt::black));
}

std::optional<Image> expand(const Image &image, const ImageGeometry::EdgePads &pads)
{
    // Empty pads return the input itself, and no bitmap is made.
    if (pads.isEmpty())
        return image;
    const Size size = image.size();
    // For example, a 100×50 image with left 10 and top 20 grows to 110×70.
    const Size grown(pads.left + size.width + pads.right, pads.bottom + size.height + pads.top);
    // All four are sampled from the original before anything is drawn.
    const QColor left = edgeColor(image, Side::left);
    const QColor right = edgeColor(image, Side::right);
    const QColor bottom = edgeColor(image, Side::bottom);
    const QColor top = edgeColor(image, Side::top);
    // Coordinates are y-up, so the bottom pad sits at y = 0 and the top pad above the image. Left
    // and right pads run the full grown height, so the corners take the side colours; bottom and
    // top span only the image width.
    return YUpCanvas::render(grown, YUpCanvas::densityOf(image), [&](YUpCanvas &canvas) {
        QPainter &painter = canvas.painter();
        if (pads.left > 0)
            painter.fillRect(Rect(0, 0, pads.left, grown.height).toQt(), left);
        if (pads.right > 0)
            painter.fillRect(Rect(pads.left + size.width, 0, pads.right, grown.height).toQt(),
                             right);
        if (pads.bottom > 0)
            painter.fillRect(Rect(pads.left, 0, size.width, pads.bottom).toQt(), bottom);
        if (pads.top > 0)
            painter.fillRect(
                Rect(pads.left, pads.bottom + size.height, size.width, pads.top).toQt(), top);
        // Source composition copies the capture's pixels, alpha included, instead of blending them
        // onto the canvas. save and restore keep that mode from outlasting this draw.
        painter.save();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        canvas.drawImage(Rect(pads.left, pads.bottom, size.width, size.height), image);
        painter.restore();
    });
}

} // namespace vintrel::CanvasGrow
