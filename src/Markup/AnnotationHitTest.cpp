#include "Markup/AnnotationHitTest.h"

#include "Foundation/TextUnits.h"
#include "Markup/Annotation.h"
#include "Markup/ImageGeometry.h"
#include "Markup/InkStyle.h"
#include "Markup/MagnifierGeometry.h"
#include "Markup/NumberPin.h"
#include "Markup/TextCallout.h"
#include "Markup/TovariMarkup.h"

#include <algorithm>
#include <ranges>

namespace vintrel::AnnotationHitTest {

Rect textRect(const Annotation &note)
{
    const Rect r = ImageGeometry::normalizedRect(note.start, note.end);
    if (r.width() >= 8 && r.height() >= 8)
        return r;
    qsizetype lines = 0;
    qsizetype longest = 4;
    for (const QString &line : note.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        ++lines;
        longest = std::max(longest, text::graphemeCount(line));
    }
    const double width = std::max(double(longest) * note.fontSize * 0.62, 24.0);
    const double height = note.fontSize * 1.35 * double(std::max<qsizetype>(lines, 1));
    return {note.end.x, note.end.y - height, width, height};
}

double distanceToSegment(Point p, Point a, Point b)
{
    return InkStyle::distanceToSegment(p, a, b);
}

namespace {

// Rectangle and wedge tolerances, in image points whatever the zoom.
constexpr double rectangleReach = 4;
constexpr double wedgeReach = 10;

int pinDigits(const Annotation &note)
{
    return note.stepValue < 10 ? 1 : 2;
}

bool nearPolyline(Point p, const InkStyle::Points &points, double reach)
{
    for (size_t i = 1; i < points.size(); ++i)
        if (distanceToSegment(p, points[i - 1], points[i]) < reach)
            return true;
    return false;
}

bool insideGrown(Point p, const Rect &r)
{
    return r.insetBy(-rectangleReach, -rectangleReach).contains(p);
}

bool arrowContains(Point p, const Annotation &note, double slop)
{
    const bool curved = TovariMarkup::isCurved(note);
    const Point control = resolvedControl(note);
    if (curved && p.distanceTo(control) < slop)
        return true;
    double tolerance = std::max(note.lineWidth + 6, slop);
    if (note.arrowType == ArrowType::shape || note.arrowType == ArrowType::handdrawn) {
        const double chord = note.start.distanceTo(note.end);
        tolerance =
            std::max(TovariMarkup::taperedMetrics(note.lineWidth, chord).maxHalfWidth() + 6, slop);
    }
    const double distance = curved ? InkStyle::distanceToQuadratic(p, note.start, control, note.end)
                                   : distanceToSegment(p, note.start, note.end);
    return distance < tolerance;
}

bool magnifierContains(Point p, const Annotation &note, Size imageSize)
{
    const Rect source = ImageGeometry::normalizedRect(note.start, note.end);
    if (insideGrown(p, source))
        return true;
    const Rect loupe = MagnifierGeometry::loupeRect(source, imageSize);
    if (insideGrown(p, loupe))
        return true;
    const auto wedge = MagnifierGeometry::pointer(source, loupe);
    return wedge && (distanceToSegment(p, wedge->left, wedge->tip) < wedgeReach ||
                     distanceToSegment(p, wedge->right, wedge->tip) < wedgeReach);
}

bool freehandContains(Point p, const Annotation &note)
{
    InkStyle::Points line = note.points;
    if (line.empty())
        line = {note.start, note.end};
    if (note.handDrawn)
        line = InkStyle::wobble(line, note.handDrawnSeed, sketchAmplitude(note), false, true, true);
    return nearPolyline(p, line, std::max(note.lineWidth + 4, 8.0));
}

} // namespace

double handleSlop(double scale)
{
    return 10 / std::max(scale, 0.05);
}

std::optional<QUuid> hitTest(Point p, const std::vector<Annotation> &annotations, Size imageSize,
                             double scale)
{
    for (const Annotation &note : std::views::reverse(annotations))
        if (contains(p, note, imageSize, scale))
            return note.id;
    return std::nullopt;
}

bool contains(Point p, const Annotation &note, Size imageSize, double scale)
{
    const double slop = handleSlop(scale);
    switch (note.kind) {
    case AnnotationKind::arrow:
        return arrowContains(p, note, slop);
    case AnnotationKind::line:
    case AnnotationKind::ruler:
        return distanceToSegment(p, note.start, note.end) < std::max(note.lineWidth + 6, slop);
    case AnnotationKind::highlight:
        if (note.points.size() >= 2)
            return nearPolyline(p, note.points, std::max(3 * note.lineWidth, 10.0) + 4);
        return insideGrown(p, ImageGeometry::normalizedRect(note.start, note.end));
    case AnnotationKind::conceal:
    case AnnotationKind::rectangle:
    case AnnotationKind::oval:
    case AnnotationKind::spotlight:
        return insideGrown(p, ImageGeometry::normalizedRect(note.start, note.end));
    case AnnotationKind::magnifier:
        return magnifierContains(p, note, imageSize);
    case AnnotationKind::counter: {
        const auto pin = NumberPin::geometry(note, imageSize, pinDigits(note));
        return NumberPin::contains(p, pin.center, pin.tip, pin.radius);
    }
    case AnnotationKind::text:
        return insideGrown(p, textRect(note)) ||
               (note.textBubble && p.distanceTo(TextCallout::resolvedTail(note)) < slop);
    case AnnotationKind::freehand:
        return freehandContains(p, note);
    }
    return false;
}

Point bendApex(const Annotation &note)
{
    if (TovariMarkup::isCurved(note))
        return InkStyle::quadratic(0.5, note.start, resolvedControl(note), note.end);
    return InkStyle::midpoint(note.start, note.end);
}

std::optional<Handle> handle(Point p, const Annotation &note, Size imageSize, double scale)
{
    const double slop = handleSlop(scale);
    switch (note.kind) {
    case AnnotationKind::arrow: {
        const Point apex = bendApex(note);
        const double toApex = p.distanceTo(apex);
        if (toApex < slop)
            return Handle::control();
        const double toStart = p.distanceTo(note.start);
        const double toEnd = p.distanceTo(note.end);
        // Grabbing the middle part of the shaft bends the arrow.
        if (toStart > slop && toEnd > slop && contains(p, note, imageSize, scale) &&
            toApex <= toStart && toApex <= toEnd)
            return Handle::control();
        break;
    }
    case AnnotationKind::counter: {
        const auto pin = NumberPin::geometry(note, imageSize, pinDigits(note));
        if (p.distanceTo(pin.tip) < slop + 4)
            return Handle::start();
        if (p.distanceTo(pin.center) < slop)
            return Handle::end();
        return std::nullopt;
    }
    case AnnotationKind::text: {
        if (note.textBubble && p.distanceTo(TextCallout::resolvedTail(note)) < slop)
            return Handle::control();
        const Rect box = textRect(note);
        if (p.distanceTo({box.minX(), box.midY()}) < slop)
            return Handle::resize(ResizeAnchor::west);
        if (p.distanceTo({box.maxX(), box.midY()}) < slop)
            return Handle::resize(ResizeAnchor::east);
        return std::nullopt;
    }
    default:
        break;
    }
    if (ResizeGeometry::supportsEightHandles(note.kind) || note.points.size() > 1) {
        if (const auto anchor = ResizeGeometry::anchor(p, note, imageSize, slop))
            return Handle::resize(*anchor);
    }
    if (p.distanceTo(note.start) < slop)
        return Handle::start();
    if (p.distanceTo(note.end) < slop)
        return Handle::end();
    return std::nullopt;
}

} // namespace vintrel::AnnotationHitTest
