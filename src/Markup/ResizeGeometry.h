#pragma once

#include "Foundation/EnumTable.h"
#include "Foundation/Geometry.h"
#include "Markup/AnnotationKind.h"

#include <array>
#include <optional>

namespace vintrel {

struct Annotation;

// The eight frame handles of an area note. North anchors sit on the rectangle's minY edge,
// south ones on its maxY edge; in image space, whose y grows upwards, minY is the lower edge.
// Each anchor moves the edges it sits on and no other.
// Stored by raw text equal to the case name (EnumTable).
enum class ResizeAnchor { northWest, north, northEast, east, southEast, south, southWest, west };

template <> struct EnumTable<ResizeAnchor> {
    static constexpr std::array<EnumCase<ResizeAnchor>, 8> cases{{
        {ResizeAnchor::northWest, "northWest"},
        {ResizeAnchor::north, "north"},
        {ResizeAnchor::northEast, "northEast"},
        {ResizeAnchor::east, "east"},
        {ResizeAnchor::southEast, "southEast"},
        {ResizeAnchor::south, "south"},
        {ResizeAnchor::southWest, "southWest"},
        {ResizeAnchor::west, "west"},
    }};
};

// Resize handles: where they sit on a note, which one is under the pointer, and the corners a
// note gets when one is dragged. Image space throughout.
namespace ResizeGeometry {

// Reach of a handle when no slop is given.
constexpr double handleRadius = 8;

// The anchor's point on `rect`.
Point point(ResizeAnchor anchor, const Rect &rect);

bool supportsEightHandles(AnnotationKind kind);
// The box the note's frame handles sit on.
Rect bounds(const Annotation &note, Size imageSize);
std::optional<ResizeAnchor> anchor(Point p, const Annotation &note, Size imageSize,
                                   std::optional<double> slop = std::nullopt);

struct Corners {
    Point start; // lower-left
    Point end;   // upper-right
};
// The new corners when `anchor` of `bounds` is dragged to `to`. A handle dragged across the
// opposite edge flips the box; with `lockSquare` a corner keeps the box square.
Corners resizedRect(const Rect &bounds, ResizeAnchor anchor, Point to, bool lockSquare);

} // namespace ResizeGeometry
} // namespace vintrel
