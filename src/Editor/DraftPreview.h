#pragma once

#include "Foundation/Geometry.h"
#include "Markup/Annotation.h"
#include "Markup/EditorTool.h"
#include "Markup/ImageGeometry.h"
#include "Markup/MarkupStyles.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QPainter;

namespace vintrel {

// The simple look of a drawing while the pointer is still down: the line, shape, stroke, box
// or pin that follows the drag. Everything is in the canvas's view points (origin top-left,
// y down, zoom applied); `lineWidth` and `fontSize` come already multiplied by the layout's
// scale, `pinFontSize` does not. The committed look is the renderer's; conceal, spotlight and
// magnifier effects have overlays of their own. A plain value: paint() draws vector paths and
// at most one label, and renders no image. GUI thread only.
struct DraftPreview {
    EditorTool tool = EditorTool::select;
    std::optional<Point> start;
    std::optional<Point> end;
    std::vector<Point> points;
    QColor color;
    double lineWidth = 4;
    QString label;
    double fontSize = 18;
    std::optional<Point> control;
    bool handDrawn = false;
    std::uint64_t seed = 0;
    // Needed by counters and rulers; without it a counter draws nothing, a ruler its line only.
    std::optional<ImageGeometry::Layout> layout;
    double pinFontSize = 18;
    QString counterLabel = QStringLiteral("1");
    ShapeFill shapeFill = ShapeFill::transparent;
    MarkupTextStyle markupTextStyle = MarkupTextStyle::sans;
    LineDashStyle dashStyle = LineDashStyle::solid;
    ArrowCap startCap = ArrowCap::none;
    ArrowCap endCap = ArrowCap::chevron;
    ArrowPathStyle pathStyle = ArrowPathStyle::straight;
    ArrowType arrowType = ArrowType::shape;
    bool textBubble = false;
    // The ruler label's unit: points, else bitmap pixels at the capture's pixel scale.
    bool rulerInPoints = true;
    double pixelScale = 1;

    // Draws into a painter set up in the canvas's view points.
    void paint(QPainter &painter) const;

    // The draft that stands in for a committed note while a selection drag moves it; none for a
    // kind without a tool of its name.
    static std::optional<DraftPreview> live(const Annotation &note,
                                            const ImageGeometry::Layout &layout);

    // The ruler label's text and its centre, in view points; none without a layout or points.
    struct RulerLabel {
        QString text;
        Point center;
    };
    std::optional<RulerLabel> rulerLabel() const;

private:
    void strokePoints(QPainter &painter, const std::vector<Point> &points,
                      std::optional<double> width = std::nullopt, double opacity = 1) const;
    void paintShape(QPainter &painter, const Rect &r, bool oval) const;
    void paintCounter(QPainter &painter) const;
    void paintText(QPainter &painter, const Rect &r) const;
    void paintFreehand(QPainter &painter) const;
};

} // namespace vintrel
