#pragma once

#include "Foundation/Geometry.h"

#include <QColor>
#include <QPainterPath>
#include <QString>

#include <optional>

namespace vintrel {

struct Annotation;
class YUpCanvas;

// A text note: wrapped text in its box, plain in the note's colour or in a speech bubble
// filled with it, with a triangular tail. Fitting, measuring and drawing share one layout
// (MarkupTextLayout) and one wrap width, so a fitted box is exactly the box drawn. Points are
// image points, y up.
namespace TextCallout {

struct Corners {
    Point start;
    Point end;
};

double horizontalPad(double fontSize);
double verticalPad(double fontSize);
// The size of a new empty box; always with the bubble's pads.
Size emptySize(double fontSize);
// Below the middle of the box's bottom edge.
Point defaultTail(const Rect &box, double fontSize);
Rect textRect(const Annotation &note);
Point resolvedTail(const Annotation &note);
// Black on light colours, white on dark ones.
QColor contrastingFill(const QColor &color);
// A new empty box whose top-left corner is `topLeft`.
Corners placeEmpty(Point topLeft, double fontSize);
// Shrink-wraps a text note's box to `text` (or its own text), keeping the top-left corner.
// Fitting a fitted box leaves it unchanged. Other kinds are left alone.
void fit(Annotation &note, const std::optional<QString> &text = std::nullopt);
// Recomputes the height after the width was changed by hand.
void refitHeight(Annotation &note);
// The bubble's outline: a rounded rectangle, with a tail when the tail point lies more than 2
// points outside it.
QPainterPath shapePath(const Rect &rect, Point tail, double fontSize);
void draw(YUpCanvas &canvas, const Annotation &note);

} // namespace TextCallout
} // namespace vintrel
