#pragma once

#include <QPainterPath>
#include <QString>

namespace vintrel {

// A parser for the subset of SVG path data that small glyphs need: move, line, horizontal and
// vertical line, cubic curve, elliptical arc and close, absolute and relative. Arcs become
// cubic curves (at most a quarter turn each). Coordinates are taken as they stand, in the path
// data's own units.
//
// It never fails: a number that does not convert reads as 0, a missing arc flag as false, and
// an unsupported command, or anything the parser cannot advance through, ends the path there.
namespace SVGPath {

QPainterPath parse(const QString &data);

} // namespace SVGPath

} // namespace vintrel
