/*
 * Checks NewAnnotation::made, which builds an Annotation from the active EditorTool, the current
 * ToolStyle, the drag's start and end, a Trace of the pointer path with its seed, and the image
 * size. Each drawing tool maps to one AnnotationKind and copies the style fields that kind uses,
 * and every kind takes the ink, line width and the trace's seed. Tools that draw nothing give no
 * annotation.
 */
#include "Markup/NewAnnotation.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vintrel;

namespace {

// Every style away from its default, so a style left behind on the way to the note shows.
ToolStyle unusualStyle()
{
    return ToolStyle{
        .ink = QColor(10, 200, 30),
        .lineWidth = 7,
        .fontSize = 30,
        .counterSize = 22,
        .labelText = QStringLiteral("Note"),
        .handDrawn = false,
        .dashStyle = LineDashStyle::dotted,
        .startCap = ArrowCap::circle,
        .endCap = ArrowCap::none,
        .pathStyle = ArrowPathStyle::curveLeft,
        .arrowType = ArrowType::double_,
        .concealType = ConcealType::erase,
        .spotlightShape = SpotlightShape::oval,
        .blurStrength = 0.9,
        .eraseMatchesBackground = false,
        .shapeFill = ShapeFill::opaque,
        .markupTextStyle = MarkupTextStyle::goofy,
        .textBubble = false,
        .shapeCorrection = true,
        .rectangleStyle = RectangleStyle::basic,
    };
}

} // namespace

TEST(NewAnnotation, EachToolCarriesTheStylesItDrawsWith)
{
    const ToolStyle style = unusualStyle();
    // The seed 7 has to reappear as handDrawnSeed, and the missing control lets the tool choose
    // its own bend.
    const NewAnnotation::Trace trace{
        .points = {{100, 100}, {130, 160}, {200, 120}}, .control = std::nullopt, .seed = 7};
    using K = AnnotationKind;
    const struct {
        EditorTool tool;
        K kind;
        std::function<void(const Annotation &)> check;
    } cases[] = {
        {EditorTool::arrow, K::arrow,
         [](const Annotation &n) {
             EXPECT_EQ(n.dashStyle, LineDashStyle::dotted);
             EXPECT_EQ(n.startCap, ArrowCap::circle);
             EXPECT_EQ(n.endCap, ArrowCap::none);
             EXPECT_EQ(n.pathStyle, ArrowPathStyle::curveLeft);
             EXPECT_EQ(n.arrowType, ArrowType::double_);
             EXPECT_FALSE(n.handDrawn);
             // A curved path without a bend of the drag's own bows by its style.
             EXPECT_TRUE(n.control);
         }},
        {EditorTool::rectangle, K::rectangle,
         [](const Annotation &n) {
             EXPECT_EQ(n.shapeFill, ShapeFill::opaque);
             EXPECT_EQ(n.rectangleStyle, RectangleStyle::basic);
             EXPECT_EQ(n.dashStyle, LineDashStyle::dotted);
             EXPECT_TRUE(n.shapeCorrection);
             // The rectangle comes out hand drawn even though the style's handDrawn is false.
             EXPECT_TRUE(n.handDrawn);
         }},
        {EditorTool::oval, K::oval,
         [](const Annotation &n) {
             EXPECT_EQ(n.shapeFill, ShapeFill::opaque);
             // The oval keeps the rounded rectangle style rather than the style's basic one.
             EXPECT_EQ(n.rectangleStyle, RectangleStyle::rounded);
         }},
        {EditorTool::freehand, K::freehand,
         [](const Annotation &n) {
             EXPECT_FALSE(n.handDrawn);
             EXPECT_FALSE(n.points.empty());
         }},
        {EditorTool::conceal, K::conceal,
         [](const Annotation &n) {
             EXPECT_EQ(n.concealType, ConcealType::erase);
             EXPECT_DOUBLE_EQ(n.blurStrength, 0.9);
             EXPECT_FALSE(n.eraseMatchesBackground);
         }},
        {EditorTool::spotlight, K::spotlight,
         [](const Annotation &n) { EXPECT_EQ(n.spotlightShape, SpotlightShape::oval); }},
        {EditorTool::text, K::text,
         [](const Annotation &n) {
             EXPECT_DOUBLE_EQ(n.fontSize, 30);
             EXPECT_EQ(n.textStyle, MarkupTextStyle::goofy);
             EXPECT_FALSE(n.textBubble);
             // A new text note has no control and no text, and its size comes from fontSize 30,
             // not counterSize.
             EXPECT_FALSE(n.control);
             EXPECT_TRUE(n.text.isEmpty());
         }},
        {EditorTool::counter, K::counter,
         [](const Annotation &n) { EXPECT_DOUBLE_EQ(n.fontSize, 22); }},
    };
    // The counter case expects fontSize 22, which comes from counterSize, not fontSize.
    for (const auto &c : cases) {
        // Tags every failure inside the loop with the tool's raw name.
        SCOPED_TRACE(std::string(rawValue(c.tool)));
        const std::optional<Annotation> note =
            NewAnnotation::made(c.tool, style, {100, 100}, {200, 160}, trace, {400, 300});
        ASSERT_TRUE(note);
        EXPECT_EQ(note->kind, c.kind);
        EXPECT_EQ(note->color, style.ink);
        EXPECT_DOUBLE_EQ(note->lineWidth, 7);
        EXPECT_EQ(note->handDrawnSeed, 7u);
        c.check(*note);
    }
    // Select, crop and backdrop are tools that draw nothing, so each gives no annotation.
    for (EditorTool tool : {EditorTool::select, EditorTool::crop, EditorTool::backdrop})
        EXPECT_FALSE(NewAnnotation::made(tool, style, {0, 0}, {50, 50}, trace, {400, 300}));
}
