/*
 * Works out where the grab handles of one selected annotation sit, in view points, and paints them
 * along with a dashed frame or ring. groupOf sorts each annotation kind into one of four groups,
 * and marks() places handles for that group by mapping image points through the layout.
 * counterRing and paddedViewBounds supply the dashed outlines, bounds() unions everything that is
 * drawn, and paint draws the outlines first and then the handles. Every method recomputes its
 * result from note and layout on each call, so nothing is cached between them.
 */
#include "Editor/SelectionHandles.h"

#include "Design/Surfaces/ContinuousCorners.h"
#include "Foundation/EnumTable.h"
#include "Markup/NumberPin.h"
#include "Markup/ResizeGeometry.h"
#include "Markup/TextCallout.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>

namespace vintrel {

namespace {

using Handle = AnnotationHitTest::Handle;

// Handle sizes are in view points: marks() converts only the positions through the layout, never
// these sizes, so handles keep one size at every zoom.
constexpr double dotSize = 10;
constexpr double diamondSize = 8;
constexpr double squareSize = 9;

enum class Group { line, number, text, frame };

// Arrow, ruler and line get two endpoint handles, a counter gets one, and text gets its two side
// handles; every other kind falls through to the frame group.
Group groupOf(AnnotationKind kind)
{
    switch (kind) {
    case AnnotationKind::arrow:
    case AnnotationKind::ruler:
    case AnnotationKind::line:
        return Group::line;
    case AnnotationKind::counter:
        return Group::number;
    case AnnotationKind::text:
        return Group::text;
    default:
        return Group::frame;
    }
}

// The diamond is built around the origin and then mapped: the translate-then-rotate transform
// spins it about its own centre before moving it to `at`. A square built at `at` would instead
// swing around the view origin.
QPainterPath markPath(SelectionHandles::Shape shape, Point at)
{
    QPainterPath path;
    switch (shape) {
    case SelectionHandles::Shape::dot:
        path.addEllipse(at.toQt(), dotSize / 2, dotSize / 2);
        break;
    case SelectionHandles::Shape::square:
        path = continuousCorners::roundedRect(
            QRectF(at.x - squareSize / 2, at.y - squareSize / 2, squareSize, squareSize), 1);
        break;
    case SelectionHandles::Shape::diamond: {
        const QPainterPath square = continuousCorners::roundedRect(
            QRectF(-diamondSize / 2, -diamondSize / 2, diamondSize, diamondSize), 1);
        QTransform turn;
        turn.translate(at.x, at.y);
        turn.rotate(45);
        path = turn.map(square);
        break;
    }
    }
    return path;
}

// 1-point outline in the chrome blue at 70% alpha, dashed 4 on and 3 off; the dash lengths are in
// pen widths, so here they are points.
QPen dashedPen()
{
    QPen pen(SelectionHandles::chrome(), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    QColor color = SelectionHandles::chrome();
    color.setAlphaF(0.7f);
    pen.setColor(color);
    pen.setDashPattern({4, 3});
    return pen;
}

} // namespace

QColor SelectionHandles::chrome()
{
    return QColor(0, 122, 255);
}

// Each group calls the same hit-test or geometry helper that decides the handle's hit area, so a
// drawn mark lands where a press on it is recognised.
std::vector<SelectionHandles::Mark> SelectionHandles::marks() const
{
    auto view = [&](Point p) { return ImageGeometry::imageToView(p, layout); };
    std::vector<Mark> out;
    switch (groupOf(note.kind)) {
    case Group::line:
        out.push_back({Shape::dot, view(note.start), Handle::start()});
        out.push_back({Shape::dot, view(note.end), Handle::end()});
        if (note.kind == AnnotationKind::arrow)
            out.push_back(
                {Shape::diamond, view(AnnotationHitTest::bendApex(note)), Handle::control()});
        break;
    case Group::number: {
        // This must match the digit count in counterRing so the tip and the ring describe the same
        // pin: a stepValue of 9 gives 1, and 10 or more gives 2.
        const int digits = note.stepValue < 10 ? 1 : 2;
        const NumberPin::Geometry pin = NumberPin::geometry(note, layout.imageSize, digits);
        out.push_back({Shape::square, view(pin.tip), Handle::start()});
        break;
    }
    case Group::text: {
        const Rect box = AnnotationHitTest::textRect(note);
        out.push_back({Shape::square, view(Point(box.minX(), box.midY())),
                       Handle::resize(ResizeAnchor::west)});
        out.push_back({Shape::square, view(Point(box.maxX(), box.midY())),
                       Handle::resize(ResizeAnchor::east)});
        if (note.textBubble)
            out.push_back(
                {Shape::square, view(TextCallout::resolvedTail(note)), Handle::control()});
        break;
    }
    case Group::frame: {
        const Rect box = ResizeGeometry::bounds(note, layout.imageSize);
        // One dot per case in the ResizeAnchor table, so the number of frame handles follows that
        // table.
        for (const auto &entry : EnumTable<ResizeAnchor>::cases)
            out.push_back({Shape::dot, view(ResizeGeometry::point(entry.value, box)),
                           Handle::resize(entry.value)});
        break;
    }
    }
    return out;
}

// The pin radius is in image units and is scaled to view, then a fixed 5-point gap is added: a
// radius of 12 at scale 0.5 gives 6 + 5 = 11.
std::optional<SelectionHandles::Ring> SelectionHandles::counterRing() const
{
    if (note.kind != AnnotationKind::counter)
        return std::nullopt;
    const int digits = note.stepValue < 10 ? 1 : 2;
    const NumberPin::Geometry pin = NumberPin::geometry(note, layout.imageSize, digits);
    return Ring{ImageGeometry::imageToView(pin.center, layout), pin.radius * layout.scale + 5};
}

// Point-list frames use the bounding box of their points, with width and height floored at 1 image
// unit; otherwise the start/end rectangle is normalised, so dragging in any direction works. The
// view rectangle is then padded by 6 on each side, with each side at least 2. For example, a 100×0
// view box at (10,20) becomes (4,14) sized 112×14.
std::optional<QRectF> SelectionHandles::paddedViewBounds() const
{
    if (groupOf(note.kind) != Group::frame)
        return std::nullopt;
    Rect box;
    if (note.points.size() >= 2) {
        double minX = note.points.front().x, maxX = minX;
        double minY = note.points.front().y, maxY = minY;
        for (const Point &p : note.points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        box = Rect(minX, minY, std::max(maxX - minX, 1.0), std::max(maxY - minY, 1.0));
    } else {
        box = ImageGeometry::normalizedRect(note.start, note.end);
    }
    const Rect v = ImageGeometry::imageRectToView(box, layout);
    return QRectF(v.minX() - 6, v.minY() - 6, std::max(v.width(), 2.0) + 12,
                  std::max(v.height(), 2.0) + 12);
}

// Each mark counts as a 16×16 square about its centre, which covers the 10-point dot, its 1-point
// shadow offset and the stroke. The ring and the frame each grow by 2 for their strokes.
QRectF SelectionHandles::bounds() const
{
    QRectF all;
    for (const Mark &mark : marks())
        all |= QRectF(mark.at.x - 8, mark.at.y - 8, 16, 16);
    if (const auto ring = counterRing())
        all |= QRectF(ring->center.x - ring->radius - 2, ring->center.y - ring->radius - 2,
                      2 * ring->radius + 4, 2 * ring->radius + 4);
    if (const auto frame = paddedViewBounds())
        all |= frame->adjusted(-2, -2, 2, 2);
    return all;
}

void SelectionHandles::paint(QPainter &painter) const
{
    // save/restore keeps the antialiasing hint, pens and brushes from leaking into the caller's
    // painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (const auto frame = paddedViewBounds()) {
        painter.setPen(dashedPen());
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*frame);
    }
    if (const auto ring = counterRing()) {
        painter.setPen(dashedPen());
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ring->center.toQt(), ring->radius, ring->radius);
    }
    for (const Mark &mark : marks()) {
        const QPainterPath shape = markPath(mark.shape, mark.at);
        // A small soft shadow half a point below, then the white fill and the blue outline.
        painter.fillPath(shape.translated(0, 0.5), QColor::fromRgbF(0, 0, 0, 0.11f));
        painter.fillPath(shape.translated(0, 1), QColor::fromRgbF(0, 0, 0, 0.11f));
        painter.fillPath(shape, Qt::white);
        painter.strokePath(shape, QPen(chrome(), 1.5));
    }
    painter.restore();
}

} // namespace vintrel
