#include "Editor/SelectionHandles.h"

#include "Foundation/EnumTable.h"
#include "Markup/NumberPin.h"
#include "Markup/ResizeGeometry.h"
#include "Markup/TextCallout.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace vintrel {

namespace {

constexpr double outlineWidth = 1.5;
constexpr double outlinePad = 6;
constexpr double ringGap = 5;
// The handles' drop shadow: black at 22 %, 1 pt soft, half a point down.
constexpr double shadowOpacity = 0.22;
constexpr double shadowRadius = 1;
constexpr double shadowDrop = 0.5;

using Handle = AnnotationHitTest::Handle;

QPainterPath gripPath(SelectionHandles::Shape shape, QPointF center, double grow)
{
    const double side = SelectionHandles::size(shape) + 2 * grow;
    const QRectF box(center.x() - side / 2, center.y() - side / 2, side, side);
    QPainterPath path;
    switch (shape) {
    case SelectionHandles::Shape::dot:
        path.addEllipse(box);
        break;
    case SelectionHandles::Shape::square:
        path.addRoundedRect(box, 1, 1);
        break;
    case SelectionHandles::Shape::diamond: {
        QPainterPath square;
        square.addRoundedRect(box, 1, 1);
        QTransform turn;
        turn.translate(center.x(), center.y());
        turn.rotate(45);
        turn.translate(-center.x(), -center.y());
        path = turn.map(square);
        break;
    }
    }
    return path;
}

void strokeDashed(QPainter &painter, const QPainterPath &path)
{
    QColor color = SelectionHandles::chrome();
    color.setAlphaF(0.7);
    QPen pen(color, 1);
    pen.setDashPattern({4, 3}); // in pen widths, which are 1 pt here
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

} // namespace

SelectionHandles::SelectionHandles(Annotation note, ImageGeometry::Layout layout)
    : m_note(std::move(note)), m_layout(layout)
{
}

QColor SelectionHandles::chrome()
{
    return QColor(0, 122, 255);
}

double SelectionHandles::size(Shape shape)
{
    switch (shape) {
    case Shape::dot:
        return 10;
    case Shape::diamond:
        return 8;
    case Shape::square:
        return 9;
    }
    return 10;
}

QPointF SelectionHandles::toView(Point imagePoint) const
{
    const Point view = ImageGeometry::imageToView(imagePoint, m_layout);
    return {view.x, view.y};
}

std::vector<SelectionHandles::Grip> SelectionHandles::grips() const
{
    std::vector<Grip> grips;
    switch (m_note.kind) {
    case AnnotationKind::arrow:
    case AnnotationKind::line:
    case AnnotationKind::ruler:
        grips.push_back({Shape::dot, toView(m_note.start), Handle::start()});
        grips.push_back({Shape::dot, toView(m_note.end), Handle::end()});
        if (m_note.kind == AnnotationKind::arrow)
            grips.push_back(
                {Shape::diamond, toView(AnnotationHitTest::bendApex(m_note)), Handle::control()});
        break;
    case AnnotationKind::counter: {
        const auto pin =
            NumberPin::geometry(m_note, m_layout.imageSize, NumberPin::digitsFor(m_note.stepValue));
        grips.push_back({Shape::square, toView(pin.tip), Handle::start()});
        break;
    }
    case AnnotationKind::text: {
        const Rect box = AnnotationHitTest::textRect(m_note);
        grips.push_back(
            {Shape::square, toView({box.minX(), box.midY()}), Handle::resize(ResizeAnchor::west)});
        grips.push_back(
            {Shape::square, toView({box.maxX(), box.midY()}), Handle::resize(ResizeAnchor::east)});
        if (m_note.textBubble)
            grips.push_back(
                {Shape::square, toView(TextCallout::resolvedTail(m_note)), Handle::control()});
        break;
    }
    default: {
        const Rect box = ResizeGeometry::bounds(m_note, m_layout.imageSize);
        for (ResizeAnchor anchor : allCases<ResizeAnchor>())
            grips.push_back(
                {Shape::dot, toView(ResizeGeometry::point(anchor, box)), Handle::resize(anchor)});
        break;
    }
    }
    return grips;
}

QRectF SelectionHandles::paddedViewBounds() const
{
    Rect box;
    if (m_note.points.size() >= 2) {
        const auto [minX, maxX] =
            std::minmax_element(m_note.points.begin(), m_note.points.end(),
                                [](const Point &a, const Point &b) { return a.x < b.x; });
        const auto [minY, maxY] =
            std::minmax_element(m_note.points.begin(), m_note.points.end(),
                                [](const Point &a, const Point &b) { return a.y < b.y; });
        box = Rect(minX->x, minY->y, std::max(maxX->x - minX->x, 1.0),
                   std::max(maxY->y - minY->y, 1.0));
    } else {
        box = ImageGeometry::normalizedRect(m_note.start, m_note.end);
    }
    const Rect view = ImageGeometry::imageRectToView(box, m_layout);
    return {view.minX() - outlinePad, view.minY() - outlinePad,
            std::max(view.width(), 2.0) + 2 * outlinePad,
            std::max(view.height(), 2.0) + 2 * outlinePad};
}

std::optional<QRectF> SelectionHandles::frameOutline() const
{
    switch (m_note.kind) {
    case AnnotationKind::arrow:
    case AnnotationKind::line:
    case AnnotationKind::ruler:
    case AnnotationKind::counter:
    case AnnotationKind::text:
        return std::nullopt;
    default:
        return paddedViewBounds();
    }
}

std::optional<QRectF> SelectionHandles::counterRing() const
{
    if (m_note.kind != AnnotationKind::counter)
        return std::nullopt;
    const auto pin =
        NumberPin::geometry(m_note, m_layout.imageSize, NumberPin::digitsFor(m_note.stepValue));
    const double radius = pin.radius * m_layout.scale + ringGap;
    const QPointF center = toView(pin.center);
    return QRectF(center.x() - radius, center.y() - radius, 2 * radius, 2 * radius);
}

QRectF SelectionHandles::paintedBounds() const
{
    QRectF bounds;
    const double reach = shadowRadius + shadowDrop + outlineWidth;
    for (const Grip &grip : grips()) {
        // A turned square reaches out to half its diagonal.
        const double half = size(grip.shape) * (grip.shape == Shape::diamond ? 0.71 : 0.5);
        bounds |= QRectF(grip.center, grip.center).adjusted(-half, -half, half, half);
    }
    if (const auto outline = frameOutline())
        bounds |= *outline;
    if (const auto ring = counterRing())
        bounds |= *ring;
    return bounds.adjusted(-reach, -reach, reach, reach);
}

void SelectionHandles::paintGrip(QPainter &painter, Shape shape, QPointF center)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(255 * shadowOpacity)));
    painter.drawPath(gripPath(shape, center + QPointF(0, shadowDrop), shadowRadius / 2));
    const QPainterPath path = gripPath(shape, center, 0);
    painter.setBrush(Qt::white);
    painter.drawPath(path);
    painter.setPen(QPen(chrome(), outlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void SelectionHandles::paint(QPainter &painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (const auto outline = frameOutline()) {
        QPainterPath path;
        path.addRect(*outline);
        strokeDashed(painter, path);
    }
    if (const auto ring = counterRing()) {
        QPainterPath path;
        path.addEllipse(*ring);
        strokeDashed(painter, path);
    }
    for (const Grip &grip : grips())
        paintGrip(painter, grip.shape, grip.center);
    painter.restore();
}

} // namespace vintrel
