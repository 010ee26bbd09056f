#pragma once

#include "Foundation/Geometry.h"

#include <QColor>
#include <QPainterPath>

namespace vintrel {

struct Annotation;
class YUpCanvas;

// A counter drawn as a pin: a disc carrying the number and a spike pointing at a spot of the
// capture. The radius is derived from the capture's size, the size setting and the digits, so
// pins scale with the capture. Points are image points, y up; angles in radians.
namespace NumberPin {

constexpr double defaultTipAngle = 3.9269908169872414; // 5π/4: down and to the left
constexpr double tipLength = 1.82;                     // centre to tip, in radii
constexpr double shoulder = 0.95; // where the spike meets the rim, either side of the tip

struct Geometry {
    Point center;
    Point tip;
    double radius = 0;
};

struct Placement {
    Point center;
    Point tip;
};

struct Shoulders {
    Point left;
    Point right;
    Point tip;
    double angle = 0;
};

struct Shapes {
    QPainterPath body;
    QPainterPath spike;
};

double radius(Size imageSize, double fontSize, int digits = 1);
double tipDistance(double radius);
// Direction from the note's centre (`end`) to its tip (`start`).
double tipAngle(const Annotation &note);
// The stored `start` only gives the direction: the tip lies exactly 1.82 r from the centre.
Geometry geometry(const Annotation &note, Size imageSize, int digits = 1);
// A new pin pointing at `tip`, its disc on the side of `toward`.
Placement placed(Point tip, Point toward, Size imageSize, double fontSize);
// Turns an existing pin's tip toward `toward`, keeping its distance.
Point rotateTip(Point center, Point toward, double radius);
Shoulders shoulders(Point center, Point tip, double radius);
Shapes shapes(Point center, Point tip, double radius);
bool contains(Point p, Point center, Point tip, double radius);
// 1 digit below 10, else 2.
int digitsFor(long long number);
void draw(YUpCanvas &canvas, long long number, Point center, Point tip, double radius,
          const QColor &color);

// A counter stored before counters had a tip: its centre lies less than 4 points from its tip.
bool isLegacyCircleCounter(const Annotation &note);
// Re-places a legacy circle counter so that its old position becomes the tip.
void normalizeCounterIfNeeded(Annotation &note, Size imageSize);

} // namespace NumberPin
} // namespace vintrel
