/*
 * Builds, paints and measures the overlays drawn over the capture. build() reads the editor, its
 * gesture draft and the model, converting image points to view points with the layout, and fills
 * up to eight optional layers. paint() draws them in field order, and bounds() gives the area they
 * cover so that a repaint can be limited to it. The conceal trail is the only state carried from
 * one build to the next: follow() is called while a conceal draft exists, and reset() otherwise.
 */
#include "Editor/CanvasOverlays.h"

#include "App/AppModel.h"
#include "App/CapturePreferences.h"
#include "Editor/EditorView.h"
#include "Editor/LoupeSource.h"
#include "Markup/NumberPin.h"
#include "Rendering/FrameRenderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

// The rectangle with corners at two points given in any order; for example, (10,40) and (30,20)
// give x 10, y 20, width 20 and height 20.
QRectF spanned(Point a, Point b)
{
    return QRectF(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

QRectF inflated(const QRectF &rect, double by)
{
    return rect.adjusted(-by, -by, by, by);
}

} // namespace

// For example, a drawn size of 800 x 600 at origin (20,10) gives 840 x 620.
Size CanvasOverlays::overlayCanvasSize(const ImageGeometry::Layout &layout)
{
    return Size(layout.drawnSize.width + 2 * layout.origin.x,
                layout.drawnSize.height + 2 * layout.origin.y);
}

CanvasOverlays CanvasOverlays::build(const EditorView &view, const ImageGeometry::Layout &layout,
                                     DebouncedConcealDraft &trail, LoupeSource &loupe,
                                     const QColor &accent)
{
    const AppModel &model = view.model();
    const GestureDraft gesture = view.gestureDraft();
    const EditorTool tool = view.tool();
    // Keeps an absent point absent and converts a present one to view points.
    auto toView = [&](const std::optional<Point> &p) -> std::optional<Point> {
        if (!p)
            return std::nullopt;
        return ImageGeometry::imageToView(*p, layout);
    };
    const std::optional<Point> draftStart = toView(gesture.start);
    const std::optional<Point> draftEnd = toView(gesture.end);
    const bool rulerInPoints = CapturePreferences::showLogicalPixels();
    // Falls back to a scale of 1 when there is no capture.
    const double pixelScale =
        model.capturedImage() ? FrameRenderer::pixelScale(*model.capturedImage()) : 1;

    CanvasOverlays out;
    out.layout = layout;
    out.accent = accent;

    // Layer 1: the drawing in progress; with the counter tool and no drag, the next counter
    // follows the pointer, faint.
    const std::optional<Point> hover =
        view.hoverPoint() ? std::optional(Point::fromQt(*view.hoverPoint())) : std::nullopt;
    // This holds with the counter tool and no drag; the pin then sits at the hover point and is
    // painted at 0.45 opacity.
    const bool counterHover = tool == EditorTool::counter && !draftStart;
    DraftPreview &draft = out.draft;
    draft.tool = tool;
    // Without a drag, only the counter tool takes the hover point as both start and end; other
    // tools leave the draft without ends.
    draft.start = draftStart ? draftStart : (tool == EditorTool::counter ? hover : std::nullopt);
    draft.end = draftEnd ? draftEnd : (tool == EditorTool::counter ? hover : std::nullopt);
    draft.points.reserve(gesture.points.size());
    for (const Point &p : gesture.points)
        draft.points.push_back(ImageGeometry::imageToView(p, layout));
    draft.color = view.ink();
    // Widths and font sizes go from image points to view points; for example, a width of 4 at
    // scale 0.5 becomes 2.
    draft.lineWidth = view.lineWidth() * layout.scale;
    draft.label = view.labelText();
    draft.fontSize = view.fontSize() * layout.scale;
    draft.control = toView(gesture.control);
    draft.handDrawn = view.handDrawn();
    draft.seed = gesture.seed;
    draft.layout = layout;
    // Counter pins use the counter size, while other tools' pins use the font size.
    draft.pinFontSize = tool == EditorTool::counter ? view.counterSize() : view.fontSize();
    draft.counterLabel = view.nextCounterLabel();
    draft.shapeFill = view.shapeFill();
    draft.markupTextStyle = view.markupTextStyle();
    draft.dashStyle = view.dashStyle();
    draft.startCap = view.startCap();
    draft.endCap = view.endCap();
    draft.pathStyle = view.pathStyle();
    draft.arrowType = view.arrowType();
    draft.textBubble = view.textBubble();
    draft.rulerInPoints = rulerInPoints;
    draft.pixelScale = pixelScale;
    out.draftOpacity = counterHover ? 0.45 : 1;

    // Layers 2 to 4 need both ends of a drag.
    const bool drafting = draftStart && draftEnd;
    const std::optional<Image> &capture = model.capturedImage();
    // Layer 2: the conceal patch, its end point trailing the pointer.
    if (tool == EditorTool::conceal && drafting && capture) {
        // The end point shown comes from the trail and may lag behind the pointer. Resetting the
        // trail in the else branch keeps an old end from carrying into the next conceal draft.
        const Point shownEnd = trail.follow(*draftEnd);
        out.conceal = ConcealDraftOverlay{*capture,
                                          *draftStart,
                                          shownEnd,
                                          layout,
                                          view.concealType(),
                                          view.blurStrength(),
                                          view.eraseMatchesBackground(),
                                          view.ink()};
    } else {
        trail.reset();
    }
    const Size canvasSize = overlayCanvasSize(layout);
    // The spotlight needs no capture, but it does need the full canvas size because it dims
    // everything outside its shape.
    if (tool == EditorTool::spotlight && drafting)
        out.spotlight = SpotlightDraftOverlay{*draftStart, *draftEnd, layout, canvasSize,
                                              view.spotlightShape()};
    if (tool == EditorTool::magnifier && drafting && capture)
        out.magnifier = MagnifierDraftOverlay{loupe.image(*capture, model.annotations()),
                                              *draftStart, *draftEnd, layout};

    // Layers 5 and 6: the marquee being dragged (the crop tool's too), then the committed one.
    if ((tool == EditorTool::select || tool == EditorTool::crop) && gesture.marqueeStart &&
        gesture.marqueeEnd)
        out.liveMarquee = spanned(ImageGeometry::imageToView(*gesture.marqueeStart, layout),
                                  ImageGeometry::imageToView(*gesture.marqueeEnd, layout));
    // The committed marquee comes from the model and is shown whatever the tool.
    if (model.marqueeRect())
        out.committedMarquee = ImageGeometry::imageRectToView(*model.marqueeRect(), layout).toQt();

    // Layers 7 and 8: the notes a selection drag moves, then the handles of the selection.
    const QSet<QUuid> &selected = model.selectedAnnotationIDs();
    // The note being typed gets no handles.
    const std::optional<QUuid> editingID =
        view.editingText() ? std::optional(view.editingText()->id) : std::nullopt;
    // Walks the model's notes in model order and keeps only the selected ones.
    for (const Annotation &note : model.annotations()) {
        if (!selected.contains(note.id))
            continue;
        // During a selection drag, each selected note is redrawn from its model ends. Spotlights
        // and magnifiers get their own overlay types; other notes go through DraftPreview::live
        // and are skipped when it returns nothing.
        if (gesture.movesSelection) {
            const Point start = ImageGeometry::imageToView(note.start, layout);
            const Point end = ImageGeometry::imageToView(note.end, layout);
            if (note.kind == AnnotationKind::spotlight) {
                out.liveRows.emplace_back(
                    SpotlightDraftOverlay{start, end, layout, canvasSize, note.spotlightShape});
            } else if (note.kind == AnnotationKind::magnifier && capture) {
                out.liveRows.emplace_back(MagnifierDraftOverlay{
                    loupe.image(*capture, model.annotations(), note.id), start, end, layout});
            } else if (std::optional<DraftPreview> live = DraftPreview::live(note, layout)) {
                live->rulerInPoints = rulerInPoints;
                live->pixelScale = pixelScale;
                out.liveRows.emplace_back(std::move(*live));
            }
        }
        // When no text is being edited, editingID is empty and matches no note, so every selected
        // note gets handles.
        if (note.id != editingID)
            out.handles.push_back(SelectionHandles{note, layout});
    }
    return out;
}

void CanvasOverlays::paintMarquee(QPainter &painter, const QRectF &r, const QColor &accent)
{
    // Keeps the centre and widens each side to at least 1 point; for example, a zero-width marquee
    // at x 50 spans 49.5 to 50.5.
    const QRectF box(r.center().x() - std::max(r.width(), 1.0) / 2,
                     r.center().y() - std::max(r.height(), 1.0) / 2, std::max(r.width(), 1.0),
                     std::max(r.height(), 1.0));
    painter.save();
    QColor fill = accent;
    fill.setAlphaF(0.08f);
    painter.fillRect(box, fill);
    QPen pen(accent, 1.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dashes in pen widths: 6 on, 4 off.
    pen.setDashPattern({6 / 1.5, 4 / 1.5});
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.restore();
}

// Layers are painted in field order, so later layers lie on top of earlier ones.
void CanvasOverlays::paint(QPainter &painter, RedactTileCache &tiles) const
{
    // The reduced opacity is wrapped in save and restore so that it applies to the draft alone.
    if (draftOpacity < 1) {
        painter.save();
        painter.setOpacity(draftOpacity);
        draft.paint(painter);
        painter.restore();
    } else {
        draft.paint(painter);
    }
    if (conceal)
        conceal->paint(painter, tiles);
    if (spotlight)
        spotlight->paint(painter);
    if (magnifier)
        magnifier->paint(painter);
    if (liveMarquee)
        paintMarquee(painter, *liveMarquee, accent);
    if (committedMarquee)
        paintMarquee(painter, *committedMarquee, accent);
    for (const LiveRow &row : liveRows)
        std::visit([&painter](const auto &layer) { layer.paint(painter); }, row);
    for (const SelectionHandles &handle : handles)
        handle.paint(painter);
}

QRectF CanvasOverlays::bounds() const
{
    const Size canvas = overlayCanvasSize(layout);
    const QRectF whole(0, 0, canvas.width, canvas.height);
    // A spotlight, or any live row that is not a DraftPreview (a spotlight or a magnifier), makes
    // the whole canvas the bound.
    if (spotlight)
        return whole;
    for (const LiveRow &row : liveRows)
        if (!std::holds_alternative<DraftPreview>(row))
            return whole;
    // This starts as a null rectangle; uniting a null rectangle with another yields the other, so
    // nothing showing gives an empty result.
    QRectF all;
    auto addDraft = [&](const DraftPreview &d) {
        // A draft without both ends adds nothing, for example a counter preview with no hover
        // point.
        if (!d.start || !d.end)
            return;
        QRectF r = spanned(*d.start, *d.end);
        // Points are added as tiny 0.01 squares because a zero-size rectangle would be dropped
        // from the union.
        for (const Point &p : d.points)
            r |= QRectF(p.x, p.y, 0.01, 0.01);
        if (d.control)
            r |= QRectF(d.control->x, d.control->y, 0.01, 0.01);
        // Strokes, caps, pins, labels and bubbles reach past the points.
        double reach = 3 * d.lineWidth + 2.5 * d.fontSize + 60;
        // The reach adds to the generous margin above; with a width of 2 and a font size of 16 it
        // is 6 + 40 + 60 = 106 points. Counter drafts add three pin radii, scaled to view points.
        if (d.tool == EditorTool::counter && d.layout)
            reach += 3 * NumberPin::radius(d.layout->imageSize, d.pinFontSize, 2) * d.layout->scale;
        // The rectangle is normalised before inflating so that the margin grows outward on every
        // side.
        all |= inflated(r.normalized(), reach);
    };
    addDraft(draft);
    if (conceal)
        all |= inflated(conceal->frame(), 2);
    if (magnifier) {
        const MagnifierDraftOverlay::Geometry g = magnifier->geometry();
        all |= inflated(g.sourceFrame | g.loupeFrame, 4);
    }
    // Each marquee is grown by 3 points to take in its 1.5-point outline.
    for (const std::optional<QRectF> &m : {liveMarquee, committedMarquee})
        if (m)
            all |= inflated(*m, 3);
    for (const LiveRow &row : liveRows)
        if (const auto *d = std::get_if<DraftPreview>(&row))
            addDraft(*d);
    for (const SelectionHandles &handle : handles)
        all |= handle.bounds();
    return all;
}

} // namespace vintrel
