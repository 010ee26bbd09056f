/*
 * Sizes, wraps and draws text notes. fit and refitHeight lay the text out with MarkupTextLayout at
 * a width from wrapWidth, then rewrite the note's corners, with start lower-left and end
 * upper-right. draw lays the text out again from the box it gets, so the wrap width it derives
 * decides the lines shown. Bubble notes get pads scaled to the font, a tail point and a rounded
 * outline from shapePath, while plain notes use a 2-point pad and no outline. fit and refitHeight
 * keep the box's left edge and top, and move only its bottom.
 */
#include "Markup/TextCallout.h"

#include "Foundation/YUpCanvas.h"
#include "Markup/Annotation.h"
#include "Markup/AnnotationHitTest.h"
#include "Markup/InkStyle.h"
#include "Markup/MarkupTextLayout.h"

#include <algorithm>
#include <cmath>

namespace vintrel::TextCallout {

namespace {

// Pads of plain text when fitting; plain text is drawn without an inset.
constexpr double plainPad = 2;
// A fitted box is this much wider than its text, beyond the pads.
constexpr double widthSlack = 4;

struct Pads {
    double horizontal;
    double vertical;
};

// Bubble pads scale with the font; plain text uses 2 points on every side.
Pads padsFor(const Annotation &note)
{
    if (note.textBubble)
        return {horizontalPad(note.fontSize), verticalPad(note.fontSize)};
    return {plainPad, plainPad};
}

QFont fontFor(const Annotation &note)
{
    return InkStyle::annotationFont(note.fontSize, note.textStyle == MarkupTextStyle::goofy);
}

// The width text wraps at inside a box: the box less its pads and the same slack that fitting
// adds, rounded up to a whole point, never below `floor`. Deriving the wrap width exactly as
// fitting derives the new width makes fitting idempotent, and the drawing lay out the very
// lines that were fitted.
double wrapWidth(double boxWidth, double horizontal, double floor)
{
    // Example: a box 120 wide with pad 8 and floor 56 gives 120 - 16 - 4 = 100. Subtracting 1e-6
    // before ceil stops a width a hair above a whole point from rounding up to the next one.
    return std::ceil(std::max(boxWidth - 2 * horizontal - widthSlack, floor) - 1e-6);
}

QString measuredText(const QString &text)
{
    // Empty text is laid out as a single space, so it still measures one line's height.
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

} // namespace

double horizontalPad(double f)
{
    // Example: font 14 gives 8 and 5, both floors; font 30 gives 12.6 and 8.4.
    return std::max(8.0, 0.42 * f);
}

double verticalPad(double f)
{
    return std::max(5.0, 0.28 * f);
}

Size emptySize(double f)
{
    // Font 14 gives 29.4 + 16 = 45.4 wide by 18.9 + 10 = 28.9 high.
    return {2.1 * f + 2 * horizontalPad(f), 1.35 * f + 2 * verticalPad(f)};
}

Point defaultTail(const Rect &box, double f)
{
    // minY is the lower edge in y-up space; at font 14 the tail sits 9 points below it.
    return {box.midX(), box.minY() - std::max(9.0, 0.5 * f)};
}

Rect textRect(const Annotation &note)
{
    return AnnotationHitTest::textRect(note);
}

Point resolvedTail(const Annotation &note)
{
    return note.control ? *note.control : defaultTail(textRect(note), note.fontSize);
}

QColor contrastingFill(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // Rec. 709 luma weights on the colour's channels; above 0.62 counts as light. Pure yellow
    // gives 0.93, so black text; pure blue gives 0.07, so white text.
    const double luminance = 0.2126 * rgb.redF() + 0.7152 * rgb.greenF() + 0.0722 * rgb.blueF();
    return luminance > 0.62 ? QColor(Qt::black) : QColor(Qt::white);
}

Corners placeEmpty(Point p, double f)
{
    const Size size = emptySize(f);
    // With y up, `end` carries the top-left corner's y and `start` lies one height below it.
    return {Point(p.x, p.y - size.height), Point(p.x + size.width, p.y)};
}

void fit(Annotation &note, const std::optional<QString> &text)
{
    if (note.kind != AnnotationKind::text)
        return;
    const QString s = text.value_or(note.text);
    const Pads pads = padsFor(note);
    const Size empty = emptySize(note.fontSize);
    const Rect box = textRect(note);
    // The wrap width never falls below four font sizes, so fitting a narrow box can widen it.
    const MarkupTextLayout layout(measuredText(s), fontFor(note),
                                  wrapWidth(box.width(), pads.horizontal, 4 * note.fontSize));
    const Size measured = layout.size();
    // Example at font 14 with a bubble: text measuring 60 by 17 gives width max(45.4, 60 + 16 + 4)
    // = 80 and height max(28.9, 17 + 10) = 28.9. Fitting again wraps at ceil(80 - 16 - 4) = 60,
    // giving the same lines, so the box stays the same.
    const double width =
        s.isEmpty()
            ? empty.width
            : std::max(empty.width, std::ceil(measured.width) + 2 * pads.horizontal + widthSlack);
    const double height =
        s.isEmpty() ? empty.height
                    : std::max(empty.height, std::ceil(measured.height) + 2 * pads.vertical);
    // Left and top come from whichever corner holds them, so the corners need not be ordered.
    const double left = std::min(note.start.x, note.end.x);
    const double top = std::max(note.start.y, note.end.y);
    note.start = Point(left, top - height);
    note.end = Point(left + width, top);
    // Only a missing tail is filled in; a tail already set stays.
    if (note.textBubble && !note.control)
        note.control = defaultTail(textRect(note), note.fontSize);
}

void refitHeight(Annotation &note)
{
    if (note.kind != AnnotationKind::text)
        return;
    const Pads pads = padsFor(note);
    // Keeps the left edge, top and width, and moves only the bottom edge. The wrap floor here is
    // two font sizes.
    const Rect box = textRect(note);
    const MarkupTextLayout layout(measuredText(note.text), fontFor(note),
                                  wrapWidth(box.width(), pads.horizontal, 2 * note.fontSize));
    const double height = std::max(emptySize(note.fontSize).height,
                                   std::ceil(layout.size().height) + 2 * pads.vertical);
    note.start = Point(box.minX(), box.maxY() - height);
    note.end = Point(box.minX() + box.width(), box.maxY());
}

QPainterPath shapePath(const Rect &rect, Point t, double f)
{
    // Corner radius is 0.28 of the font size, at least 6, but no more than 0.28 of the shorter
    // side. Tail base is 0.62 of the font size, at least 10, capped by 0.42 of the shorter side or
    // 8, whichever is larger.
    const double shorter = std::min(rect.width(), rect.height());
    const double corner = std::min(std::max(6.0, 0.28 * f), 0.28 * shorter);
    const double base = std::min(std::max(10.0, 0.62 * f), std::max(8.0, 0.42 * shorter));
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(rect.toQt(), corner, corner);

    const double left = rect.minX() - t.x;
    const double right = t.x - rect.maxX();
    const double below = rect.minY() - t.y;
    const double above = t.y - rect.maxY();
    // out is how far the tail point lies beyond the box on its farthest side; at 2 points or less
    // no tail is drawn.
    const double out = std::max({left, right, below, above});
    if (out <= 2)
        return path;

    const double half = base / 2;
    // Keeps the tail's base centre under the tail point but clear of the rounded corners.
    auto alongX = [&] {
        return std::min(std::max(t.x, rect.minX() + corner + half), rect.maxX() - corner - half);
    };
    auto alongY = [&] {
        return std::min(std::max(t.y, rect.minY() + corner + half), rect.maxY() - corner - half);
    };
    Point first;
    Point second;
    // The tail leaves from the side it lies farthest beyond. Ties go to below, then above, then
    // right over left.
    if (below == out) {
        const double x0 = alongX();
        first = Point(x0 - half, rect.minY());
        second = Point(x0 + half, rect.minY());
    } else if (above == out) {
        const double x0 = alongX();
        first = Point(x0 + half, rect.maxY());
        second = Point(x0 - half, rect.maxY());
    } else if (left > right) {
        const double y0 = alongY();
        first = Point(rect.minX(), y0 + half);
        second = Point(rect.minX(), y0 - half);
    } else {
        const double y0 = alongY();
        first = Point(rect.maxX(), y0 - half);
        second = Point(rect.maxX(), y0 + half);
    }
    path.moveTo(first.toQt());
    path.lineTo(t.toQt());
    path.lineTo(second.toQt());
    path.closeSubpath();
    return path;
}

void draw(YUpCanvas &canvas, const Annotation &note)
{
    if (!canvas.isValid())
        return;
    const Rect box = textRect(note);
    const QFont font = fontFor(note);
    // Plain text draws nothing when the text is empty; otherwise its lines go left-aligned in the
    // note's colour, with no inset.
    if (!note.textBubble) {
        if (note.text.isEmpty())
            return;
        const MarkupTextLayout layout(note.text, font,
                                      wrapWidth(box.width(), plainPad, 2 * note.fontSize));
        canvas.drawUpright(
            box, [&](QPainter &p) { layout.draw(p, box.width(), Qt::AlignLeft, note.color); });
        return;
    }
    // The bubble is filled in the note's colour even when the text is empty. The text goes centred
    // within the padded width, in black or white chosen against that fill.
    canvas.painter().fillPath(shapePath(box, resolvedTail(note), note.fontSize), note.color);
    if (note.text.isEmpty())
        return;
    const double hp = horizontalPad(note.fontSize);
    const double vp = verticalPad(note.fontSize);
    const MarkupTextLayout layout(note.text, font, wrapWidth(box.width(), hp, 2 * note.fontSize));
    // Only the inset box's top-left corner matters: lines run down from it.
    const Rect innerTop(box.minX() + hp, box.maxY() - vp, 0, 0);
    canvas.drawUpright(innerTop, [&](QPainter &p) {
        layout.draw(p, box.width() - 2 * hp, Qt::AlignHCenter, contrastingFill(note.color));
    });
}

} // namespace vintrel::TextCallout
