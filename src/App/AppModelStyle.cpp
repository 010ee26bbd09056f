// Restyling the selection, the hand-drawn look, and the edits of selection handles.

#include "App/AppModel.h"
#include "App/AppModelParts.h"
#include "Markup/AnnotationHitTest.h"
#include "Markup/InkStyle.h"
#include "Markup/NumberPin.h"
#include "Markup/ResizeGeometry.h"
#include "Markup/TextCallout.h"
#include "Markup/TovariMarkup.h"

#include <algorithm>

namespace vintrel {

namespace {

using K = AnnotationKind;

// Used only by updateSelectedEndpoint when no captured image exists, so a counter pin's radius is
// then worked out as if the image were 800 by 600 pixels.
constexpr Size styleFallbackImageSize(800, 600);

// Digit count handed to NumberPin. A stepValue below 10 gives 1, and any other value gives 2: step
// 9 gives 1, and steps 12 and 150 both give 2.
int counterDigits(const Annotation &note)
{
    return note.stepValue < 10 ? 1 : 2;
}

// An empty value means "leave this field alone", so a StyleChange touches only the fields it
// carries. It returns true only when it wrote something: lineWidth 3 with value 3 gives false, and
// with value 5 the field becomes 5 and the result is true.
template <typename T> bool assignIfDifferent(T &field, const std::optional<T> &value)
{
    if (!value || field == *value)
        return false;
    field = *value;
    return true;
}

// The path-style rule: the style an arrow shows (from its bend when bent by hand) decides
// whether a curved style changes anything.
bool applyPathStyle(Annotation &note, ArrowPathStyle style)
{
    // Asking for straight is a no-op only when the arrow is both unbent and already straight. In
    // every other case the hand-made bend is dropped as well.
    if (style == ArrowPathStyle::straight) {
        if (!isBent(note) && note.pathStyle == ArrowPathStyle::straight)
            return false;
        note.pathStyle = ArrowPathStyle::straight;
        note.control.reset();
        return true;
    }
    // For a bent arrow, the style shown comes from its geometry rather than the stored field. A
    // hand bend that already looks like the requested curve therefore counts as no change and
    // keeps its exact control point.
    const ArrowPathStyle shown =
        isBent(note) ? TovariMarkup::pathStyle(note.start, note.end, resolvedControl(note))
                     : note.pathStyle;
    if (shown == style)
        return false;
    note.pathStyle = style;
    // The curved style replaces any bend with a control point computed from the two ends.
    note.control = InkStyle::bowControl(note.start, note.end, style);
    return true;
}

// The rules of one restyle pass on one annotation, in their order; true when anything changed.
bool restyle(Annotation &note, const AppModel::StyleChange &c, const std::optional<Size> &image)
{
    // With onlyKind set, annotations of any other kind are skipped whole and report no change.
    if (c.onlyKind && note.kind != *c.onlyKind)
        return false;
    bool changed = false;
    if (c.color && note.supportsColor()) {
        // An erase patch that matches the background counts as changed even when the colour is
        // equal. Picking a colour switches matching off, so the patch shows the chosen colour.
        const bool erasePatch = note.kind == K::conceal && note.concealType == ConcealType::erase;
        if (note.color != *c.color || (erasePatch && note.eraseMatchesBackground)) {
            note.color = *c.color;
            if (note.kind == K::conceal)
                note.eraseMatchesBackground = false;
            changed = true;
        }
    }
    if (note.supportsLineWidth())
        changed |= assignIfDifferent(note.lineWidth, c.lineWidth);
    // Font size moves geometry for two kinds. A counter pin's tip and centre are recomputed from
    // the image size, and without an image they stay where they were. A text box is refitted.
    if (note.supportsFontSize() && assignIfDifferent(note.fontSize, c.fontSize)) {
        changed = true;
        if (note.kind == K::counter && image) {
            const auto pin = NumberPin::geometry(note, *image, counterDigits(note));
            note.start = pin.tip;
            note.end = pin.center;
        } else if (note.kind == K::text) {
            TextCallout::fit(note);
        }
    }
    if (note.supportsDash())
        changed |= assignIfDifferent(note.dashStyle, c.dashStyle);
    // The caps are applied before the path style, and the arrow type after it; each reports its
    // own change.
    if (note.kind == K::arrow) {
        changed |= assignIfDifferent(note.startCap, c.startCap);
        changed |= assignIfDifferent(note.endCap, c.endCap);
        if (c.pathStyle)
            changed |= applyPathStyle(note, *c.pathStyle);
        changed |= assignIfDifferent(note.arrowType, c.arrowType);
    }
    if (note.kind == K::conceal) {
        changed |= assignIfDifferent(note.concealType, c.concealType);
        // This runs after the colour step, so a change that carries both a colour and
        // eraseMatchesBackground true ends with matching switched on.
        changed |= assignIfDifferent(note.eraseMatchesBackground, c.eraseMatchesBackground);
        // The test reads the concealType just assigned, so a change that switches to blur also
        // applies its strength in the same pass.
        if (note.concealType == ConcealType::blur)
            changed |= assignIfDifferent(note.blurStrength, c.blurStrength);
    }
    if (note.supportsShapeFill() && assignIfDifferent(note.shapeFill, c.shapeFill)) {
        // fillOpacity is derived from the new fill rather than taken from the change.
        note.fillOpacity = fillOpacity(note.shapeFill);
        changed = true;
    }
    if (note.kind == K::text && assignIfDifferent(note.textStyle, c.markupTextStyle)) {
        TextCallout::fit(note);
        changed = true;
    }
    if (note.kind == K::text && assignIfDifferent(note.textBubble, c.textBubble)) {
        // A tail is added only when the annotation has none. Turning the bubble off and on again
        // keeps an earlier tail. A new tail is placed from the text's rectangle and font size.
        if (note.textBubble && !note.control)
            note.control =
                TextCallout::defaultTail(AnnotationHitTest::textRect(note), note.fontSize);
        TextCallout::fit(note);
        changed = true;
    }
    // Shape correction uses the same gate as the fill.
    if (note.supportsShapeFill())
        changed |= assignIfDifferent(note.shapeCorrection, c.shapeCorrection);
    if (note.kind == K::rectangle)
        changed |= assignIfDifferent(note.rectangleStyle, c.rectangleStyle);
    return changed;
}

} // namespace

// Returns true whenever targets is non-empty, even if the change edits nothing. Every caller then
// rebuilds the preview. The annotations are edited on a copy and set back once.
bool AppModel::changeEach(const QSet<QUuid> &targets, bool takeStep,
                          const std::function<void(Annotation &)> &change)
{
    if (targets.isEmpty())
        return false;
    // The step comes first, so a target that no rule applies to still leaves one.
    if (takeStep)
        pushUndoSnapshot();
    std::vector<Annotation> annotations = m_annotations;
    for (Annotation &note : annotations) {
        if (targets.contains(note.id))
            change(note);
    }
    setAnnotations(std::move(annotations));
    return true;
}

// Unlike changeEach, this adds no undo step and rebuilds nothing unless some rule reports a
// change.
void AppModel::restyleEach(const std::function<bool(Annotation &)> &rule)
{
    if (m_selection.isEmpty())
        return;
    std::vector<Annotation> annotations = m_annotations;
    bool changed = false;
    for (Annotation &note : annotations) {
        if (m_selection.contains(note.id))
            changed |= rule(note);
    }
    if (!changed)
        return;
    // A run of restyles of one selection is one undo step.
    if (!m_restyleUndoOpen) {
        // The flag stays set until something else clears it, such as withSelftestCanvas. Later
        // restyles of the same run then push no further snapshot.
        pushUndoSnapshot();
        m_restyleUndoOpen = true;
    }
    setAnnotations(std::move(annotations));
    rebuildPreview(0);
}

void AppModel::restyleSelected(const StyleChange &change)
{
    // Without a captured image the size is empty, and a font-size change leaves counter pins where
    // they are.
    const std::optional<Size> image =
        m_capturedImage ? std::optional<Size>(m_capturedImage->size()) : std::nullopt;
    restyleEach([&](Annotation &note) { return restyle(note, change, image); });
}

void AppModel::restyleSelectedSpotlight(SpotlightShape shape)
{
    // Only spotlights take the shape; other selected kinds report no change.
    restyleEach([&](Annotation &note) {
        return note.kind == K::spotlight &&
               assignIfDifferent(note.spotlightShape, std::optional(shape));
    });
}

void AppModel::randomizeHandDrawn()
{
    // Every supported annotation gets a fresh seed and the look switched on. The undo step is
    // pushed even if no selected annotation supports the look.
    if (changeEach(m_selection, true, [](Annotation &note) {
            if (!note.supportsHandDrawn())
                return;
            note.handDrawn = true;
            note.handDrawnSeed = InkStyle::newSeed();
        }))
        rebuildPreview(0);
}

void AppModel::setHandDrawn(bool on)
{
    // A seed of 0 is treated as "none yet", and a fresh one is drawn only then.
    if (changeEach(m_selection, true, [on](Annotation &note) {
            if (!note.supportsHandDrawn())
                return;
            note.handDrawn = on;
            // A kept seed brings back the same wobble when the look is switched on again.
            if (on && note.handDrawnSeed == 0)
                note.handDrawnSeed = InkStyle::newSeed();
        }))
        rebuildPreview(0);
}

void AppModel::straightenSelectedArrows()
{
    // Non-arrows are left untouched, but a non-empty selection still costs one undo step.
    if (changeEach(m_selection, true, [](Annotation &note) {
            if (note.kind != K::arrow)
                return;
            note.control.reset();
            note.pathStyle = ArrowPathStyle::straight;
        }))
        rebuildPreview(0);
}

void AppModel::updateSelectedControl(Point point, bool recordUndo, const std::optional<QUuid> &id)
{
    // Only arrows and text with a bubble take the point as their control. Other targets are
    // unchanged apart from the undo step.
    if (changeEach(targetedIDs(id), recordUndo, [point](Annotation &note) {
            if (note.kind == K::arrow || (note.kind == K::text && note.textBubble))
                note.control = point;
        }))
        rebuildPreview(0);
}

void AppModel::bendSelected(Point through, bool recordUndo, const std::optional<QUuid> &id)
{
    // The point given is one the curve should pass through, so it is converted into a control
    // point for the arrow's current ends.
    if (changeEach(targetedIDs(id), recordUndo, [through](Annotation &note) {
            if (note.kind == K::arrow)
                note.control = InkStyle::controlPassingThrough(through, note.start, note.end);
        }))
        rebuildPreview(0);
}

void AppModel::updateSelectedEndpoint(bool isStart, Point point, bool recordUndo,
                                      const std::optional<QUuid> &id)
{
    // With no captured image, the fallback size decides the pin radius.
    const Size imageSize = imageSizeOr(styleFallbackImageSize);
    const bool changed = changeEach(targetedIDs(id), recordUndo, [&](Annotation &note) {
        if (note.kind == K::counter) {
            // The tip swings around the centre; the centre carries the whole pin.
            const double radius = NumberPin::radius(imageSize, note.fontSize, counterDigits(note));
            // Dragging the tip keeps the radius fixed and only turns the tip around the centre.
            // Dragging the centre moves both by the same delta: with end (10,10) moved to (15,12),
            // the delta is (5,2) and start (30,10) becomes (35,12).
            if (isStart) {
                note.start = NumberPin::rotateTip(note.end, point, radius);
            } else {
                const Point delta = point - note.end;
                note.end = point;
                note.start = note.start + delta;
            }
            return;
        }
        // With start (0,0) and end (10,0) the middle is (5,0). Moving the end to (20,0) puts the
        // middle at (10,0), so any control shifts by (5,0).
        const Point oldMid = InkStyle::midpoint(note.start, note.end);
        (isStart ? note.start : note.end) = point;
        // A bend or a callout's tail follows the middle of the two ends.
        if (note.control)
            note.control = *note.control + (InkStyle::midpoint(note.start, note.end) - oldMid);
    });
    if (changed)
        rebuildPreview(0);
}

void AppModel::updateSelectedResize(ResizeAnchor anchor, Point point, bool lockSquare,
                                    bool recordUndo, const std::optional<QUuid> &id)
{
    // Without an image there are no bounds to resize against, and no undo step is taken.
    if (!m_capturedImage)
        return;
    const Size imageSize = m_capturedImage->size();
    const bool changed = changeEach(targetedIDs(id), recordUndo, [&](Annotation &note) {
        const Rect old = ResizeGeometry::bounds(note, imageSize);
        const auto corners = ResizeGeometry::resizedRect(old, anchor, point, lockSquare);
        // Width and height are held at 1 or more. Corners (10,10) and (10,30) give a rectangle 1
        // wide and 20 high.
        const Rect resized(corners.start.x, corners.start.y,
                           std::max(corners.end.x - corners.start.x, 1.0),
                           std::max(corners.end.y - corners.start.y, 1.0));
        // Free-hand points are mapped proportionally from the old bounds into the new ones. Empty
        // old bounds are skipped to avoid dividing by zero. With old minX 0 and width 100, and new
        // minX 50 and width 200, a point at x 25 moves to 50 + 25/100·200 = 100.
        if (!note.points.empty() && old.width() > 0 && old.height() > 0) {
            for (Point &q : note.points) {
                q = Point(resized.minX() + (q.x - old.minX()) / old.width() * resized.width(),
                          resized.minY() + (q.y - old.minY()) / old.height() * resized.height());
            }
        }
        // The ends take the raw corners, not the clamped rectangle.
        note.start = corners.start;
        note.end = corners.end;
        if (note.kind == K::text)
            TextCallout::refitHeight(note);
    });
    if (!changed)
        return;
    // Growing the canvas is skipped while a live edit is running.
    if (!m_liveEditing)
        growCanvasToFitMarkup();
    rebuildPreview(0);
}

} // namespace vintrel
