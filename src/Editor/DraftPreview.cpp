/*
 * Paints the in-progress look of each editor tool from a DraftPreview value, and builds such a
 * value from a committed note. paint() picks a drawing by tool. Arrows go to the markup arrow
 * code, lines and rulers get a dashed pen, and shapes, counters, text and freehand each get a
 * helper of their own. Ink strokes share strokePoints(). Counters and ruler labels convert view
 * points to image points through the layout, so their placement and lengths are worked out in
 * image points.
 */
#include "Editor/DraftPreview.h"

#include "Design/Tokens/DesignFont.h"
#include "Foundation/EnumTable.h"
#include "Markup/InkStyle.h"
#include "Markup/NumberPin.h"
#include "Markup/TextCallout.h"
#include "Markup/TovariMarkup.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace vintrel {

namespace {

QFont draftFont(double size, QFont::Weight weight)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // QFont refuses point sizes of zero or less, so tiny sizes are floored at 0.5.
    font.setPointSizeF(std::max(size, 0.5));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QColor withOpacity(QColor color, double opacity)
{
    // Multiplies the existing alpha rather than replacing it: a colour at 0.5 alpha with opacity
    // 0.4 ends at 0.2.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QPen strokePen(const QColor &color, double width, LineDashStyle dash, Qt::PenCapStyle cap)
{
    QPen pen(color, width, Qt::SolidLine, cap, Qt::MiterJoin);
    const std::vector<double> pattern = lengths(dash, width);
    if (!pattern.empty()) {
        // Qt counts dashes in pen widths.
        const double w = std::max(width, 1.0);
        QList<qreal> dashes;
        for (double length : pattern)
            dashes.append(std::max(length, 0.001) / w);
        pen.setDashPattern(dashes);
    }
    return pen;
}

std::optional<EditorTool> toolOfKind(AnnotationKind kind)
{
    // The first tool in table order whose kind matches wins; a kind with no tool gives none.
    for (const auto &entry : EnumTable<EditorTool>::cases)
        if (vintrel::kind(entry.value) == kind)
            return entry.value;
    return std::nullopt;
}

} // namespace

void DraftPreview::strokePoints(QPainter &painter, const std::vector<Point> &pts,
                                std::optional<double> width, double opacity) const
{
    if (pts.size() < 2)
        return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(InkStyle::pen(withOpacity(color, opacity), width.value_or(lineWidth)));
    painter.drawPath(InkStyle::path(pts));
    painter.restore();
}

void DraftPreview::paint(QPainter &painter) const
{
    if (!start || !end)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const Rect r = ImageGeometry::normalizedRect(*start, *end);
    switch (tool) {
    case EditorTool::select:
    case EditorTool::crop:
    case EditorTool::backdrop:
    case EditorTool::spotlight:
    case EditorTool::magnifier:
        break;
    case EditorTool::arrow:
        TovariMarkup::drawArrowDraft(painter, *start, *end, control, pathStyle, arrowType, color,
                                     lineWidth, dashStyle, startCap, endCap);
        break;
    case EditorTool::line:
    case EditorTool::ruler:
        painter.setPen(strokePen(color, lineWidth, dashStyle, Qt::RoundCap));
        painter.drawLine(start->toQt(), end->toQt());
        if (tool == EditorTool::ruler) {
            if (const std::optional<RulerLabel> label = rulerLabel()) {
                painter.setPen(color);
                painter.setFont(draftFont(9, QFont::Normal));
                // The label box is 200 x 40 around the label's centre, so the text lands centred
                // on that point.
                const QRectF box(label->center.x - 100, label->center.y - 20, 200, 40);
                painter.drawText(box, Qt::AlignCenter, label->text);
            }
        }
        break;
    case EditorTool::highlight:
        // A highlight is the stroke at three times the line width and 0.4 opacity. Without
        // recorded points it is the straight start-to-end pair.
        strokePoints(painter, points.empty() ? std::vector<Point>{*start, *end} : points,
                     3 * lineWidth, 0.4);
        break;
    case EditorTool::conceal:
        painter.setPen(QPen(withOpacity(Qt::white, 0.7), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r.toQt(), 4, 4);
        break;
    case EditorTool::rectangle:
    case EditorTool::oval:
        paintShape(painter, r, tool == EditorTool::oval);
        break;
    case EditorTool::counter:
        paintCounter(painter);
        break;
    case EditorTool::text:
        paintText(painter, r);
        break;
    case EditorTool::freehand:
        paintFreehand(painter);
        break;
    }
    painter.restore();
}

void DraftPreview::paintShape(QPainter &painter, const Rect &r, bool oval) const
{
    const double fill = fillOpacity(shapeFill);
    // The fill goes first so the outline sits on top; a fill opacity of 0 skips it.
    if (fill > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(color, fill));
        if (oval)
            painter.drawEllipse(r.toQt());
        else
            painter.drawRect(r.toQt());
    }
    if (handDrawn) {
        // The wobble amplitude is sized from the perimeter: a 100 x 50 box passes 300. The
        // hand-drawn loop uses the ink pen and ignores the dash style.
        const double amplitude = InkStyle::amplitude(2 * (r.width() + r.height()), lineWidth);
        strokePoints(painter, oval ? InkStyle::ovalLoop(r, seed, amplitude)
                                   : InkStyle::rectLoop(r, seed, amplitude));
        return;
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(strokePen(color, lineWidth, dashStyle, Qt::FlatCap));
    if (oval)
        painter.drawEllipse(r.toQt());
    else
        painter.drawRect(r.toQt());
}

void DraftPreview::paintCounter(QPainter &painter) const
{
    if (!layout)
        return;
    // The pin is placed in image points, from the tip at the press toward the current end, then
    // mapped back. The radius is multiplied by the layout's scale to reach view points.
    const Point tipImage = ImageGeometry::viewToImage(*start, *layout);
    const Point toward = ImageGeometry::viewToImage(*end, *layout);
    const NumberPin::Placement placed =
        NumberPin::placed(tipImage, toward, layout->imageSize, pinFontSize);
    const double radius = NumberPin::radius(layout->imageSize, pinFontSize, 1) * layout->scale;
    const Point center = ImageGeometry::imageToView(placed.center, *layout);
    const Point tip = ImageGeometry::imageToView(placed.tip, *layout);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(center.toQt(), radius, radius);
    const NumberPin::Shoulders shoulders = NumberPin::shoulders(center, tip, radius);
    QPainterPath pointer;
    pointer.moveTo(shoulders.left.toQt());
    pointer.lineTo(shoulders.tip.toQt());
    pointer.lineTo(shoulders.right.toQt());
    pointer.closeSubpath();
    painter.drawPath(pointer);
    painter.setPen(Qt::white);
    // The number's font is at least 11 points, and its box is twice the disc's width and height
    // around the same centre.
    painter.setFont(draftFont(std::max(11.0, 0.98 * radius), QFont::Bold));
    const QRectF disc(center.x - radius, center.y - radius, 2 * radius, 2 * radius);
    painter.drawText(disc.adjusted(-radius, -radius, radius, radius), Qt::AlignCenter,
                     counterLabel);
}

void DraftPreview::paintText(QPainter &painter, const Rect &r) const
{
    if (textBubble) {
        // Without a control point the tail sits under the box's middle, max(9, half the font size)
        // below it: font 30 puts it 15 below the bottom edge.
        const Point tail =
            control.value_or(Point(r.midX(), r.maxY() + std::max(9.0, 0.5 * fontSize)));
        painter.fillPath(TextCallout::shapePath(r, tail, fontSize), color);
        if (!label.isEmpty()) {
            painter.setPen(Qt::white);
            painter.setFont(draftFont(fontSize, QFont::DemiBold));
            const QRectF box = r.toQt();
            // The label box reaches one box width past each side and one font size above and
            // below, centred on the bubble.
            painter.drawText(box.adjusted(-box.width(), -fontSize, box.width(), fontSize),
                             Qt::AlignCenter, label);
        }
        return;
    }
    painter.setPen(color);
    painter.setFont(draftFont(fontSize, QFont::DemiBold));
    const QFontMetricsF metrics(painter.font());
    // An empty plain label shows the placeholder Text. Its baseline sits 0.2 of a font size plus
    // the ascent below the top, 4 in from the left.
    const QString shown = label.isEmpty() ? QStringLiteral("Text") : label;
    painter.drawText(QPointF(r.minX() + 4, r.minY() + 0.2 * fontSize + metrics.ascent()), shown);
}

void DraftPreview::paintFreehand(QPainter &painter) const
{
    std::vector<Point> stroke = points.empty() ? std::vector<Point>{*start, *end} : points;
    if (handDrawn) {
        // The wobble amplitude is based on the straight start-to-end distance, not on the stroke's
        // own length, and is floored at 1.
        const double length = std::max(std::hypot(end->x - start->x, end->y - start->y), 1.0);
        stroke = InkStyle::wobble(stroke, seed, InkStyle::amplitude(length, lineWidth), false);
    }
    strokePoints(painter, stroke);
}

std::optional<DraftPreview::RulerLabel> DraftPreview::rulerLabel() const
{
    if (!layout || !start || !end)
        return std::nullopt;
    const Point a = ImageGeometry::viewToImage(*start, *layout);
    const Point b = ImageGeometry::viewToImage(*end, *layout);
    // Length is measured in image points. Pixel units multiply it by pixelScale, so 100 points at
    // scale 2 reads 200 px, rounded to a whole number.
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const double value = rulerInPoints ? length : length * pixelScale;
    const QString unit = rulerInPoints ? QStringLiteral("pt") : QStringLiteral("px");
    return RulerLabel{QString::number(value, 'f', 0) + QLatin1Char(' ') + unit,
                      Point((start->x + end->x) / 2 + 10, (start->y + end->y) / 2 - 10)};
}

std::optional<DraftPreview> DraftPreview::live(const Annotation &note,
                                               const ImageGeometry::Layout &layout)
{
    const std::optional<EditorTool> tool = toolOfKind(note.kind);
    if (!tool)
        return std::nullopt;
    DraftPreview draft;
    draft.tool = *tool;
    draft.start = ImageGeometry::imageToView(note.start, layout);
    draft.end = ImageGeometry::imageToView(note.end, layout);
    draft.points.reserve(note.points.size());
    for (const Point &p : note.points)
        draft.points.push_back(ImageGeometry::imageToView(p, layout));
    draft.color = note.color;
    // Line width and font size are scaled to view points. pinFontSize keeps the note's image-point
    // size because paintCounter() works in image points.
    draft.lineWidth = note.lineWidth * layout.scale;
    draft.label = note.text;
    draft.fontSize = note.fontSize * layout.scale;
    if (note.control)
        draft.control = ImageGeometry::imageToView(*note.control, layout);
    draft.handDrawn = note.usesHandDrawnInk();
    draft.seed = note.handDrawnSeed;
    draft.layout = layout;
    draft.pinFontSize = note.fontSize;
    draft.counterLabel =
        note.stepValue >= 1 ? QString::number(note.stepValue) : QStringLiteral("1");
    draft.shapeFill = note.shapeFill;
    draft.markupTextStyle = note.textStyle;
    draft.dashStyle = note.dashStyle;
    draft.startCap = note.startCap;
    draft.endCap = note.endCap;
    draft.pathStyle = note.pathStyle;
    draft.arrowType = note.arrowType;
    draft.textBubble = note.textBubble;
    return draft;
}

} // namespace vintrel
