// The renderer's own drawings: conceal patches, rectangles, ovals and rulers.
#include "Rendering/FrameRenderer.h"

#include "Foundation/YUpCanvas.h"
#include "Markup/Annotation.h"
#include "Markup/ImageGeometry.h"
#include "Markup/InkStyle.h"
#include "Rendering/RedactTileCache.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vintrel::FrameRenderer {

namespace {

// Areas no larger than this on either side are skipped, because the check below needs both sides
// strictly larger; a 2 × 50 patch draws nothing.
constexpr double smallestConceal = 2;
// Label text size, set as pixels on the font below.
constexpr double rulerFontSize = 12;
// The label's box starts this far from the line's midpoint along both axes.
constexpr double rulerLabelOffset = 8;

// Fills first, then strokes, so the outline lies over the fill. In hand-drawn mode one loop is
// built from the seed and amplitude, and that same loop is used for both the fill path and the ink
// stroke, so they match.
void drawShape(YUpCanvas &canvas, const Annotation &note, bool oval)
{
    const Rect r = ImageGeometry::normalizedRect(note.start, note.end);
    // A fill opacity of zero skips the fill entirely and leaves only the outline.
    const double alpha = fillOpacity(note.shapeFill);
    const bool sketchy = note.usesHandDrawnInk();
    InkStyle::Points loop;
    if (sketchy)
        loop = oval ? InkStyle::ovalLoop(r, note.handDrawnSeed, sketchAmplitude(note))
                    : InkStyle::rectLoop(r, note.handDrawnSeed, sketchAmplitude(note));
    QPainter &painter = canvas.painter();
    if (alpha > 0) {
        QColor fill = note.color;
        // The note colour's own alpha is replaced, so the fill strength comes only from shapeFill.
        fill.setAlphaF(float(alpha));
        QPainterPath area;
        if (sketchy)
            area = InkStyle::path(loop);
        else if (oval)
            area.addEllipse(r.toQt());
        else
            area.addRect(r.toQt());
        painter.fillPath(area, fill);
    }
    // Hand-drawn shapes always get their ink stroke and return here, even with an opaque fill.
    if (sketchy) {
        InkStyle::strokeInk(painter, loop, note.color, note.lineWidth, true, note.handDrawnSeed,
                            note.dashStyle);
        return;
    }
    // A plain opaque shape gets no outline.
    if (note.shapeFill == ShapeFill::opaque)
        return;
    // Only a basic rectangle has square corners; other rectangle styles get radius 4, and
    // strokeShape ignores the radius for ovals.
    const double radius = !oval && note.rectangleStyle == RectangleStyle::basic ? 0 : 4;
    strokeShape(canvas, r, oval, note.color, note.lineWidth, note.dashStyle, radius);
}

} // namespace

void drawConceal(YUpCanvas &canvas, const Annotation &note, const Scene &scene)
{
    const Size size = scene.capture.size();
    // Clipped to the capture, so any part of the drag outside the image is neither read nor
    // painted.
    const Rect r = ImageGeometry::normalizedRect(note.start, note.end)
                       .intersection(Rect(0, 0, size.width, size.height));
    if (r.isNull() || !(r.width() > smallestConceal && r.height() > smallestConceal))
        return;
    RedactTileCache &tiles = RedactTileCache::shared();
    std::optional<Image> patch;
    if (note.concealType == ConcealType::erase) {
        // Without background matching, erase is a plain fill in the note colour, with the colour's
        // alpha as given.
        if (!note.eraseMatchesBackground) {
            canvas.painter().fillRect(r.toQt(), note.color);
            return;
        }
        patch = tiles.erasePatch(scene.capture, r, note.id);
    } else {
        // One call serves both blur and pixelate; the flag picks pixelate and blurStrength is
        // passed in either case.
        patch = tiles.redact(scene.capture, r, note.concealType == ConcealType::pixelate,
                             note.blurStrength, note.id);
    }
    if (!patch) {
        // Never leave the area readable: cover it whole and let the caller know.
        QColor cover = note.color;
        // Alpha forced to 255 together with Source composition below replaces the pixels outright
        // instead of blending, so a translucent note colour cannot let the content show through.
        cover.setAlpha(255);
        canvas.painter().save();
        canvas.painter().setCompositionMode(QPainter::CompositionMode_Source);
        canvas.painter().fillRect(r.toQt(), cover);
        canvas.painter().restore();
        // Tells the caller after drawing that this conceal fell back to a solid cover.
        scene.concealFailed = true;
        return;
    }
    canvas.drawImage(r, *patch);
}

void drawRectangle(YUpCanvas &canvas, const Annotation &note)
{
    drawShape(canvas, note, false);
}

void drawOval(YUpCanvas &canvas, const Annotation &note)
{
    drawShape(canvas, note, true);
}

void strokeShape(YUpCanvas &canvas, const Rect &rect, bool oval, const QColor &color, double width,
                 LineDashStyle dash, double cornerRadius)
{
    QPainterPath outline;
    if (oval)
        outline.addEllipse(rect.toQt());
    else
        outline.addRoundedRect(rect.toQt(), cornerRadius, cornerRadius);
    QPainter &painter = canvas.painter();
    painter.save();
    QPen pen = InkStyle::pen(color, width, dash);
    // Miter joins keep rectangle corners sharp when the radius is zero.
    pen.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(outline, pen);
    painter.restore();
}

void drawRuler(YUpCanvas &canvas, const Annotation &note, const Scene &scene)
{
    // Rulers are labelled in points until the unit preference is wired to the renderer.
    drawRuler(canvas, note.start, note.end, note.color, note.lineWidth, true, scene.pixelScale);
}

void drawRuler(YUpCanvas &canvas, Point a, Point b, const QColor &color, double width,
               bool usePoints, double pixelScale)
{
    QPainter &painter = canvas.painter();
    painter.save();
    QPen pen(color, width);
    // Flat caps end the line exactly at a and b, so the drawn length matches the measured one.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.drawLine(a.toQt(), b.toQt());
    painter.restore();

    // Example: from (0,0) to (3,4) gives 5; in pixel mode with pixelScale 2 that becomes 10,
    // labelled "10 px".
    double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!usePoints)
        length *= pixelScale;
    // "%.0f" rounds to a whole number, so 5.4 gives "5 pt".
    const QString label = QString::asprintf("%.0f %s", length, usePoints ? "pt" : "px");
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(rulerFontSize));
    font.setWeight(QFont::Medium);
    const QFontMetricsF metrics(font);
    // The box is sized to the measured text and offset from the midpoint, so the label sits beside
    // the line rather than on it.
    const Rect box((a.x + b.x) / 2 + rulerLabelOffset, (a.y + b.y) / 2 + rulerLabelOffset,
                   metrics.horizontalAdvance(label), metrics.height());
    canvas.drawUpright(box, [&](QPainter &p) {
        p.setFont(font);
        p.setPen(color);
        // The baseline sits one ascent below the callback's origin, so the ascenders start at the
        // origin instead of rising above it.
        p.drawText(QPointF(0, metrics.ascent()), label);
    });
}

} // namespace vintrel::FrameRenderer
