#pragma once

#include "Markup/HexColor.h"
#include "Markup/MarkupStyles.h"

#include <QColor>
#include <QString>

namespace vintrel {

// The styles the editor's tools draw new notes with, as one value: what the properties strip
// shows, what a new note takes, and what the editor remembers between captures. The defaults
// are those of a fresh profile.
struct ToolStyle {
    QColor ink = peltoInk();
    double lineWidth = 4;
    double fontSize = 18;
    // Counters keep their size apart from text.
    double counterSize = 14;
    QString labelText = QStringLiteral("Text");
    bool handDrawn = true;
    LineDashStyle dashStyle = LineDashStyle::solid;
    ArrowCap startCap = ArrowCap::none;
    ArrowCap endCap = ArrowCap::chevron;
    ArrowPathStyle pathStyle = ArrowPathStyle::straight;
    ArrowType arrowType = ArrowType::shape;
    ConcealType concealType = ConcealType::blur;
    SpotlightShape spotlightShape = SpotlightShape::rounded;
    double blurStrength = 0.55;
    // New erase patches take the colour around them rather than the ink.
    bool eraseMatchesBackground = true;
    ShapeFill shapeFill = ShapeFill::transparent;
    MarkupTextStyle markupTextStyle = MarkupTextStyle::sans;
    bool textBubble = true;
    bool shapeCorrection = false;
    RectangleStyle rectangleStyle = RectangleStyle::rounded;

    friend bool operator==(const ToolStyle &, const ToolStyle &) = default;
};

} // namespace vintrel
