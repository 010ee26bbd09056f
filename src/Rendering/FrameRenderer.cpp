/*
 * Flattens a capture, its markup notes and the image overlays laid on it into one bitmap, and
 * reports whether every conceal note was applied. flatten does the work. It widens the canvas to
 * cover the overlays, then draws the notes in list order through drawNote, handing each loupe a
 * source in which the conceals drawn before it are already applied. It then dims around all
 * spotlights at once and finally draws the overlays on top. The checked entry points return none
 * when the result is incomplete, whereas drawAnnotations returns the image regardless.
 * drawAddedAnnotations extends an earlier result with new notes only when those notes cannot
 * depend on the pixels beneath them.
 */
#include "Rendering/FrameRenderer.h"

#include "Foundation/YUpCanvas.h"
#include "Markup/Annotation.h"
#include "Markup/ImageGeometry.h"
#include "Markup/ImageOverlay.h"
#include "Markup/InkStyle.h"
#include "Markup/MagnifierGeometry.h"
#include "Markup/NumberPin.h"
#include "Markup/TextCallout.h"
#include "Markup/TovariMarkup.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vintrel::FrameRenderer {

namespace {

// Applied as black at alpha round(0.55 × 255) = 140.
constexpr double spotlightDimming = 0.55;
// The opacity used for highlights that have no stroke points and fill their rectangle instead.
constexpr double flatHighlightAlpha = 0.35;

// Tolerates the floating-point error that transforms leave on integer coordinates.
bool isWhole(double value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

// The capture lands pixel for pixel when its density matches the result's, so it is copied
// straight into the bitmap instead of being resampled.
void drawCapture(YUpCanvas &canvas, const Image &capture)
{
    const Size size = capture.size();
    QPainter &painter = canvas.painter();
    // In y-up coordinates the capture's top edge lies at y = height, so mapping (0, height) gives
    // the device pixel of its top-left corner.
    const QPointF topLeft = painter.worldTransform().map(QPointF(0, size.height));
    // For example, a capture at scale 2 on a scale 2 canvas translated by whole points lands on
    // whole pixels and is copied; a half-pixel offset or a different scale is resampled instead.
    const bool sameDensity = std::abs(capture.pixelScale() - canvas.scale()) < 1e-9 &&
                             isWhole(topLeft.x()) && isWhole(topLeft.y());
    if (!sameDensity) {
        canvas.drawImage(Rect(0, 0, size.width, size.height), capture);
        return;
    }
    painter.save();
    // Without a transform, the bitmap is placed in device pixels and is not scaled again.
    painter.resetTransform();
    // The canvas is still transparent here, so copying equals drawing over it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Rounding removes the small error that isWhole allowed.
    painter.drawImage(QPoint(int(std::round(topLeft.x())), int(std::round(topLeft.y()))),
                      capture.bitmap());
    // Restores the transform and composition mode for the markup drawn next.
    painter.restore();
}

void drawNote(YUpCanvas &canvas, const Annotation &note, const Scene &scene, long long &nextStep)
{
    switch (note.kind) {
    case AnnotationKind::arrow:
        strokeArrow(canvas, note);
        return;
    case AnnotationKind::highlight:
        drawHighlight(canvas, note);
        return;
    case AnnotationKind::conceal:
        drawConceal(canvas, note, scene);
        return;
    case AnnotationKind::counter:
        // A counter whose stepValue is above 0 shows that number; otherwise it shows nextStep.
        // nextStep advances for every counter either way, so values 0, 5, 0 are shown as 1, 5, 3.
        drawStep(canvas, note.stepValue > 0 ? note.stepValue : nextStep, note,
                 scene.capture.size());
        ++nextStep;
        return;
    case AnnotationKind::text:
        drawLabel(canvas, note);
        return;
    case AnnotationKind::rectangle:
        drawRectangle(canvas, note);
        return;
    case AnnotationKind::oval:
        drawOval(canvas, note);
        return;
    case AnnotationKind::ruler:
        drawRuler(canvas, note, scene);
        return;
    case AnnotationKind::magnifier:
        drawLoupe(canvas, note, scene);
        return;
    case AnnotationKind::freehand:
        strokeFreehand(canvas, note);
        return;
    case AnnotationKind::line:
        strokeLine(canvas, note);
        return;
    case AnnotationKind::spotlight:
        // Spotlights draw nothing here; their holes are cut together in dimAroundSpotlights.
        return; // cut into the dimming afterwards
    }
}

// Darkens everything drawn so far outside the spotlights' holes; where holes overlap, the
// overlap is darkened too.
void dimAroundSpotlights(YUpCanvas &canvas, const Rect &extent,
                         const std::vector<const Annotation *> &spotlights)
{
    // With no spotlights, nothing is dimmed.
    if (spotlights.empty())
        return;
    QPainterPath dimming;
    // Under odd-even filling, a point inside the extent and one hole is covered twice and stays
    // clear, while a point inside two holes is covered three times and is darkened.
    dimming.setFillRule(Qt::OddEvenFill);
    dimming.addRect(extent.toQt());
    for (const Annotation *spotlight : spotlights)
        dimming.addPath(spotlightHole(*spotlight));
    canvas.painter().fillPath(dimming, QColor(0, 0, 0, qRound(spotlightDimming * 255)));
}

} // namespace

double pixelScale(const Image &image)
{
    return YUpCanvas::densityOf(image);
}

std::optional<Image> bitmap(Size points, double scale, const std::function<void(YUpCanvas &)> &draw)
{
    return YUpCanvas::render(points, scale, draw);
}

namespace {

// The result of flatten. complete is false when no bitmap could be made, in which case image is
// the bare capture, or when a conceal failed.
struct Flattened {
    Image image;
    bool complete = false;
};

Flattened flatten(const Image &capture, const std::vector<Annotation> &annotations,
                  const std::vector<ImageOverlay> &overlays, const RenderSettings &settings);

// What a loupe enlarges: the capture with those of the conceal notes drawn before it that
// reach its crop. None when no such note reaches it, so the loupe takes the capture itself.
// When not even a bitmap could be made, the loupe gets an empty image and shows nothing.
std::optional<Image> loupeSource(const Image &capture,
                                 const std::vector<const Annotation *> &concealsBefore,
                                 const Annotation &loupe, const RenderSettings &settings,
                                 const Scene &scene)
{
    // The smooth scaling of the crop reads a little past its edge.
    const Rect sampled =
        MagnifierGeometry::squareCrop(MagnifierGeometry::sourceRect(loupe.start, loupe.end))
            .insetBy(-2, -2);
    // Only conceals earlier in the list whose rectangle touches the sampled area are applied, so
    // later conceals do not show inside the loupe.
    std::vector<Annotation> reaching;
    for (const Annotation *note : concealsBefore)
        if (ImageGeometry::normalizedRect(note->start, note->end).intersects(sampled))
            reaching.push_back(*note);
    if (reaching.empty())
        return std::nullopt;
    // reaching holds only conceal notes, so this nested flatten draws no loupe of its own and
    // recurses only one level.
    const Flattened concealed = flatten(capture, reaching, {}, settings);
    if (concealed.complete)
        return concealed.image;
    // Marks the whole render as incomplete, so the checked entry points refuse it.
    scene.concealFailed = true;
    // A failed patch was covered opaque, which is safe to enlarge; the capture itself is not.
    if (concealed.image.isSameObject(capture))
        return Image{};
    return concealed.image;
}

Flattened flatten(const Image &capture, const std::vector<Annotation> &annotations,
                  const std::vector<ImageOverlay> &overlays, const RenderSettings &settings)
{
    // With nothing to draw, the capture is returned as is and counts as complete.
    if (annotations.empty() && overlays.empty())
        return {capture, true};
    const Size size = capture.size();
    Rect extent(0, 0, size.width, size.height);
    // Overlays can reach past the capture, even to negative coordinates, and the canvas grows to
    // cover them.
    for (const ImageOverlay &overlay : overlays)
        extent = extent.unionWith(Rect(overlay.origin, overlay.image.size()));
    // This scale can differ from capture.pixelScale(); that difference forces the fresh-bitmap
    // path below.
    const double scale = pixelScale(capture);

    std::vector<const Annotation *> spotlights;
    for (const Annotation &note : annotations)
        if (note.kind == AnnotationKind::spotlight)
            spotlights.push_back(&note);

    Scene scene{capture, scale, false, settings.rulerInPoints};
    const auto drawMarkup = [&](YUpCanvas &canvas) {
        // Numbering restarts at 1 on each render.
        long long nextStep = 1;
        std::vector<const Annotation *> concealsSoFar;
        for (const Annotation &note : annotations) {
            std::optional<Image> magnified;
            if (note.kind == AnnotationKind::magnifier)
                magnified = loupeSource(capture, concealsSoFar, note, settings, scene);
            // scene.magnified points into magnified, which lives only for this iteration; it is
            // cleared after the loop so that no dangling pointer survives.
            scene.magnified = magnified ? &*magnified : nullptr;
            drawNote(canvas, note, scene, nextStep);
            // The conceal is recorded only after it is drawn, so a loupe sees only the conceals
            // that come before it.
            if (note.kind == AnnotationKind::conceal)
                concealsSoFar.push_back(&note);
        }
        scene.magnified = nullptr;
        // Dimming comes after every note, so it darkens the markup too, but not the overlays drawn
        // next.
        dimAroundSpotlights(canvas, extent, spotlights);
        // Overlays are what the user laid on top: above the markup, never dimmed or concealed.
        for (const ImageOverlay &overlay : overlays) {
            canvas.painter().save();
            canvas.painter().setOpacity(overlay.opacity);
            canvas.drawImage(Rect(overlay.origin, overlay.image.size()), overlay.image);
            canvas.painter().restore();
        }
    };

    // The usual case: nothing widens the canvas and the capture keeps its density, so the
    // result starts as a copy of the capture's pixels.
    if (extent == Rect(0, 0, size.width, size.height) && capture.pixelScale() == scale) {
        // The canvas starts from the capture's own pixels. If it cannot be made, the code falls
        // through to the fresh-bitmap path.
        YUpCanvas canvas(capture);
        if (canvas.isValid()) {
            drawMarkup(canvas);
            Image result = canvas.finish();
            // A failed finish returns the bare capture, marked incomplete.
            if (result.isNull())
                return {capture, false};
            return {result, !scene.concealFailed};
        }
    }
    const std::optional<Image> result = bitmap(extent.size, scale, [&](YUpCanvas &canvas) {
        // Shifts the extent's minimum corner to the bitmap's origin, so that overlays at negative
        // coordinates still land inside.
        canvas.painter().translate(-extent.minX(), -extent.minY());
        drawCapture(canvas, capture);
        drawMarkup(canvas);
    });
    // When no bitmap could be made, the capture comes back marked incomplete.
    if (!result)
        return {capture, false};
    return {*result, !scene.concealFailed};
}

} // namespace

Image drawAnnotations(const Image &capture, const std::vector<Annotation> &annotations,
                      const std::vector<ImageOverlay> &overlays, const RenderSettings &settings)
{
    // Completeness is dropped here, so the image may be the bare capture or carry an unapplied
    // conceal.
    return flatten(capture, annotations, overlays, settings).image;
}

std::optional<Image> drawAnnotationsChecked(const Image &capture,
                                            const std::vector<Annotation> &annotations,
                                            const std::vector<ImageOverlay> &overlays,
                                            const RenderSettings &settings)
{
    Flattened flat = flatten(capture, annotations, overlays, settings);
    // An incomplete render yields none; ExportService::composed turns that into renderFailed.
    if (!flat.complete)
        return std::nullopt;
    return std::move(flat.image);
}

namespace {

// Kinds whose drawing depends on nothing but the note, so that drawing them last over a
// finished picture equals drawing them last with the rest.
bool drawsOnItsOwn(AnnotationKind kind)
{
    switch (kind) {
    case AnnotationKind::arrow:
    case AnnotationKind::highlight:
    case AnnotationKind::counter:
    case AnnotationKind::text:
    case AnnotationKind::rectangle:
    case AnnotationKind::oval:
    case AnnotationKind::ruler:
    case AnnotationKind::freehand:
    case AnnotationKind::line:
        return true;
    // These kinds read the pixels beneath them or affect notes drawn around them: a conceal alters
    // the pixels, a loupe enlarges them, and a spotlight dims everything drawn before it.
    case AnnotationKind::conceal:
    case AnnotationKind::magnifier:
    case AnnotationKind::spotlight:
        return false;
    }
    // Reached only by values outside the declared kinds, which are treated as not self-contained.
    return false;
}

} // namespace

std::optional<Image> drawAddedAnnotations(const Image &drawn, const Image &capture,
                                          const std::vector<Annotation> &earlier,
                                          const std::vector<Annotation> &added,
                                          const RenderSettings &settings)
{
    const auto isSpotlight = [](const Annotation &note) {
        return note.kind == AnnotationKind::spotlight;
    };
    const auto isSelfContained = [](const Annotation &note) { return drawsOnItsOwn(note.kind); };
    const double scale = pixelScale(capture);
    // None means the shortcut does not apply. This happens when drawn does not match the capture
    // pixel for pixel, when the capture is not at its own density, when an earlier spotlight would
    // have had to dim the added notes too, or when any added note depends on what lies beneath it.
    if (drawn.isNull() || capture.isNull() || drawn.size() != capture.size() ||
        drawn.pixelWidth() != capture.pixelWidth() ||
        drawn.pixelHeight() != capture.pixelHeight() || capture.pixelScale() != scale ||
        std::any_of(earlier.begin(), earlier.end(), isSpotlight) ||
        !std::all_of(added.begin(), added.end(), isSelfContained))
        return std::nullopt;
    // Nothing was added, so the earlier result is already the answer.
    if (added.empty())
        return drawn;
    // Counters without a number of their own count on from the earlier ones.
    long long nextStep = 1 + std::count_if(earlier.begin(), earlier.end(), [](const auto &note) {
                             return note.kind == AnnotationKind::counter;
                         });
    const Scene scene{capture, scale, false, settings.rulerInPoints};
    // The canvas starts from the earlier result's pixels.
    YUpCanvas canvas(drawn);
    if (!canvas.isValid())
        return std::nullopt;
    for (const Annotation &note : added)
        drawNote(canvas, note, scene, nextStep);
    Image result = canvas.finish();
    if (result.isNull())
        return std::nullopt;
    return result;
}

void strokeArrow(YUpCanvas &canvas, const Annotation &note)
{
    TovariMarkup::drawArrow(canvas, note);
}

void drawHighlight(YUpCanvas &canvas, const Annotation &note)
{
    // Two or more points make a stroked highlight; otherwise the start and end rectangle is filled
    // at 0.35 opacity.
    if (note.points.size() >= 2) {
        TovariMarkup::drawHighlight(canvas.painter(), note.points, note.color, note.lineWidth);
        return;
    }
    QColor flat = note.color;
    flat.setAlphaF(flatHighlightAlpha);
    canvas.painter().fillRect(ImageGeometry::normalizedRect(note.start, note.end).toQt(), flat);
}

void drawStep(YUpCanvas &canvas, long long number, const Annotation &note, Size imageSize)
{
    // The digit count of the number is passed in, so the pin's geometry can allow for it.
    const NumberPin::Geometry pin =
        NumberPin::geometry(note, imageSize, NumberPin::digitsFor(number));
    NumberPin::draw(canvas, number, pin.center, pin.tip, pin.radius, note.color);
}

void drawLabel(YUpCanvas &canvas, const Annotation &note)
{
    TextCallout::draw(canvas, note);
}

void strokeFreehand(YUpCanvas &canvas, const Annotation &note)
{
    InkStyle::Points points = note.points;
    // A stroke without points is drawn as a straight line from start to end.
    if (points.empty())
        points = {note.start, note.end};
    const bool sketchy = note.usesHandDrawnInk();
    // When hand-drawn ink is on, the wobbled points are the ones stroked, using the note's seed
    // and sketchAmplitude.
    if (sketchy)
        points = InkStyle::wobble(points, note.handDrawnSeed, sketchAmplitude(note), false);
    // Freehand strokes are never dashed.
    InkStyle::strokeInk(canvas.painter(), points, note.color, note.lineWidth, sketchy,
                        note.handDrawnSeed);
}

void strokeLine(YUpCanvas &canvas, const Annotation &note)
{
    // Unlike freehand strokes, straight lines pass the note's dashStyle.
    InkStyle::strokeInk(canvas.painter(), {note.start, note.end}, note.color, note.lineWidth,
                        note.usesHandDrawnInk(), note.handDrawnSeed, note.dashStyle);
}

QPainterPath spotlightHole(const Annotation &note)
{
    const Rect r = ImageGeometry::normalizedRect(note.start, note.end);
    QPainterPath hole;
    // Oval spotlights cut an ellipse; every other shape cuts a rounded rectangle whose radius
    // cornerRadius derives from the shape and size.
    if (note.spotlightShape == SpotlightShape::oval) {
        hole.addEllipse(r.toQt());
    } else {
        const double k = cornerRadius(note.spotlightShape, r.size);
        hole.addRoundedRect(r.toQt(), k, k);
    }
    return hole;
}

} // namespace vintrel::FrameRenderer
