#pragma once

#include "Foundation/Geometry.h"
#include "Markup/AnnotationKind.h"
#include "Markup/HexColor.h"
#include "Markup/MarkupStyles.h"

#include <QColor>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

namespace vintrel {

// One markup element on a capture. Points are image points: origin bottom-left, y up; they may
// lie outside the image. Build with designated initialisers in field order, for example
// Annotation{.kind = AnnotationKind::arrow, .start = a, .end = b, .lineWidth = 6}; every field
// not named takes the default below, and `id` a fresh UUID.
struct Annotation {
    QUuid id = QUuid::createUuid();
    AnnotationKind kind = AnnotationKind::arrow;
    Point start{};
    Point end{};
    QColor color = peltoInk();
    QString text{};
    double fontSize = 18;
    double lineWidth = 4;
    // Fill alpha as older records kept it; drawing reads shapeFill.
    double fillOpacity = 0;
    std::vector<Point> points{};
    bool handDrawn = false;
    std::uint64_t handDrawnSeed = 0;
    // Bend point of an arrow, tail of a text callout.
    std::optional<Point> control{};
    std::int64_t stepValue = 0;
    LineDashStyle dashStyle = LineDashStyle::solid;
    ArrowCap startCap = ArrowCap::none;
    ArrowCap endCap = ArrowCap::chevron;
    ArrowPathStyle pathStyle = ArrowPathStyle::straight;
    ArrowType arrowType = ArrowType::shape;
    ConcealType concealType = ConcealType::blur;
    double blurStrength = 0.55;
    bool eraseMatchesBackground = true;
    ShapeFill shapeFill = ShapeFill::transparent;
    MarkupTextStyle textStyle = MarkupTextStyle::sans;
    bool textBubble = true;
    bool shapeCorrection = false;
    RectangleStyle rectangleStyle = RectangleStyle::rounded;
    SpotlightShape spotlightShape = SpotlightShape::rounded;

    // Limits of what stored markup may hold, so that no decoded record can make the renderer
    // allocate a huge bitmap. Coordinates are in image points. Step values have no limit: the
    // arithmetic on them saturates.
    static constexpr double maxCoordinate = 1e6;
    static constexpr double maxLength = 1e4;
    // The editor sets 0 … 1; the blur radius grows with it, so far beyond that no value is sane.
    static constexpr double maxBlurStrength = 10;

    friend bool operator==(const Annotation &, const Annotation &) = default;

    // Which style controls of the editor apply to this annotation.
    bool supportsColor() const;
    bool supportsLineWidth() const;
    bool supportsDash() const;
    bool supportsFontSize() const;
    bool supportsShapeFill() const;
    bool supportsHandDrawn() const;
    // Whether markup of this kind may grow the canvas when it reaches past the image.
    bool expandsCanvas() const;
    // Whether the annotation is drawn with hand-drawn ink.
    bool usesHandDrawnInk() const;

    // A copy with every point moved by the offset; the id stays.
    Annotation shifted(Point offset) const;

    // True when every coordinate, length and the blur strength lie within the limits above.
    bool isWithinLimits() const;
};

} // namespace vintrel
