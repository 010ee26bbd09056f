// The commit of a drawing gesture: one new note of the current tool, with the tool's styles,
// added to the model as one undo step.

#include "Editor/EditorView.h"

#include "App/AppModel.h"
#include "Markup/AnnotationHitTest.h"
#include "Markup/InkStyle.h"
#include "Markup/MagnifierGeometry.h"
#include "Markup/NumberPin.h"
#include "Markup/TextCallout.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vintrel {

namespace {

// A text drag smaller than this is taken for a click, in image points.
constexpr double minimumTextBoxWidth = 24;
// Rulers within this angle of a multiple of 45 degrees lie on it.
constexpr double rulerSnapTolerance = std::numbers::pi / 16;

std::uint64_t freshSeed()
{
    std::uint64_t seed = 0;
    while (seed == 0)
        seed = QRandomGenerator::global()->generate64();
    return seed;
}

// The end of a ruler from `start` toward `end`, laid on the nearest multiple of 45 degrees
// when it is within 11.25 degrees of it (22.5 exactly stays), its length kept.
Point snappedRulerEnd(Point start, Point end)
{
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double angle = std::atan2(dy, dx);
    double nearest = 0;
    double nearestDistance = std::numbers::pi * 2;
    for (int step = -3; step <= 4; ++step) {
        const double candidate = step * std::numbers::pi / 4;
        // Around the circle, so that pi serves angles near it from either side.
        const double distance = std::abs(std::remainder(angle - candidate, 2 * std::numbers::pi));
        if (distance < nearestDistance) {
            nearest = candidate;
            nearestDistance = distance;
        }
    }
    if (nearestDistance >= rulerSnapTolerance)
        return end;
    const double length = std::hypot(dx, dy);
    return {start.x + length * std::cos(nearest), start.y + length * std::sin(nearest)};
}

} // namespace

void EditorView::commit(Point from, Point to)
{
    const std::optional<AnnotationKind> noteKind = kind(m_tool);
    if (!noteKind)
        return;
    const std::optional<Image> &image = m_model.capturedImage();
    if (!image)
        return;
    const CanvasGestureState &g = m_gesture;
    const bool isCounter = m_tool == EditorTool::counter;

    Annotation note{
        .kind = *noteKind,
        .start = from,
        .end = to,
        .color = m_ink,
        .fontSize = isCounter ? m_counterSize : m_fontSize,
        .lineWidth = m_lineWidth,
        .points = g.draftPoints,
    };
    // Every kind keeps one wobble for good, drawn by hand or not.
    note.handDrawnSeed = g.draftSeed != 0 ? g.draftSeed : freshSeed();
    const double simplifyTolerance = std::max(0.8 * m_lineWidth, 2.0);

    switch (m_tool) {
    case EditorTool::rectangle:
    case EditorTool::oval:
    case EditorTool::line: {
        const bool sketched = m_shapeFill == ShapeFill::handdrawn || m_shapeCorrection;
        note.dashStyle = m_dashStyle;
        note.shapeFill = m_shapeFill;
        note.fillOpacity = fillOpacity(m_shapeFill);
        // The hand-drawn toggle is the arrows' and strokes'; shapes take the look from their
        // fill and from shape correction.
        note.shapeCorrection = sketched;
        note.handDrawn = sketched;
        if (m_tool == EditorTool::rectangle)
            note.rectangleStyle = m_rectangleStyle;
        break;
    }
    case EditorTool::freehand:
        note.handDrawn = m_handDrawn;
        note.points = InkStyle::simplify(note.points, simplifyTolerance);
        break;
    case EditorTool::highlight:
        note.fillOpacity = 0.4;
        if (!note.points.empty())
            note.points = InkStyle::simplify(note.points, simplifyTolerance);
        break;
    case EditorTool::conceal:
        note.concealType = m_concealType;
        note.blurStrength = m_blurStrength;
        note.eraseMatchesBackground =
            m_concealType == ConcealType::erase ? m_eraseMatchesBackground : true;
        break;
    case EditorTool::spotlight:
        note.spotlightShape = m_spotlightShape;
        break;
    case EditorTool::arrow:
        note.dashStyle = m_dashStyle;
        note.startCap = m_startCap;
        note.endCap = m_endCap;
        note.pathStyle = m_pathStyle;
        note.arrowType = m_arrowType;
        note.handDrawn = m_handDrawn || m_arrowType == ArrowType::handdrawn;
        note.control = g.draftControl ? g.draftControl
                                      : InkStyle::bowControl(note.start, note.end, m_pathStyle);
        break;
    case EditorTool::text: {
        const Rect r = ImageGeometry::normalizedRect(from, to);
        if (r.size.width < minimumTextBoxWidth || r.size.height < m_fontSize) {
            const TextCallout::Corners box = TextCallout::placeEmpty(from, m_fontSize);
            note.start = box.start;
            note.end = box.end;
        } else {
            note.start = {r.minX(), r.minY()};
            note.end = {r.maxX(), r.maxY()};
        }
        note.text.clear();
        note.textStyle = m_markupTextStyle;
        note.textBubble = m_textBubble;
        if (m_textBubble)
            note.control = TextCallout::defaultTail(AnnotationHitTest::textRect(note), m_fontSize);
        TextCallout::fit(note);
        m_model.addAnnotation(note);
        // The new box opens empty for typing, on the note as the model holds it.
        setInlineTextDraft(QString());
        const auto &notes = m_model.annotations();
        const auto added = std::find_if(notes.begin(), notes.end(),
                                        [&](const Annotation &n) { return n.id == note.id; });
        setEditingText(added != notes.end() ? *added : note);
        return;
    }
    case EditorTool::counter: {
        const NumberPin::Placement pin = NumberPin::placed(from, to, image->size(), m_counterSize);
        note.start = pin.tip;
        note.end = pin.center;
        break;
    }
    case EditorTool::magnifier: {
        const Rect source = MagnifierGeometry::sourceRect(note.start, note.end);
        note.start = {source.minX(), source.minY()};
        note.end = {source.maxX(), source.maxY()};
        break;
    }
    case EditorTool::ruler:
        note.end = snappedRulerEnd(note.start, note.end);
        break;
    default:
        break;
    }
    m_model.addAnnotation(note);
}

} // namespace vintrel
