/*
 * Checks the style enums in MarkupStyles: their case order from allCases, raw names, labels and
 * symbols; enumFromRaw reading a raw name back; and the values derived from styles, namely dash
 * lengths, spotlight corner radii and fill opacities.
 */
#include "Markup/MarkupStyles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vintrel;

namespace {
// Raw values joined in declaration order, with the label of each case.
template <typename E> std::string describe()
{
    // Builds "raw=Label;" for each case in declaration order, and also checks that each raw name
    // reads back to its own case.
    std::string text;
    for (const E value : allCases<E>()) {
        text += std::string(rawValue(value)) + "=" + enumLabel(value).toStdString() + ";";
        EXPECT_EQ(enumFromRaw<E>(rawValue(value)), value);
    }
    return text;
}
} // namespace

TEST(MarkupStyles, RawValuesAndLabelsInOrder)
{
    EXPECT_EQ(describe<LineDashStyle>(), "solid=Solid;dashed=Dashed;dotted=Dotted;");
    // The chevron's label is "Arrow", so labels are not derived from raw names.
    EXPECT_EQ(describe<ArrowCap>(), "none=None;chevron=Arrow;circle=Circle;");
    EXPECT_EQ(describe<ArrowPathStyle>(),
              "straight=Straight;curveRight=Curve right;curveLeft=Curve left;");
    EXPECT_EQ(describe<ArrowType>(),
              "shape=Shape;classic=Classic;line=Line;handdrawn=Hand drawn;double=Double;");
    EXPECT_EQ(describe<ConcealType>(), "blur=Blur;pixelate=Pixelate;erase=Erase;");
    EXPECT_EQ(describe<ShapeFill>(), "transparent=Transparent;translucent=Translucent;"
                                     "opaque=Opaque;handdrawn=Hand drawn;");
    EXPECT_EQ(describe<MarkupTextStyle>(), "sans=Sans;goofy=Goofy;");
    EXPECT_EQ(describe<RectangleStyle>(), "rounded=Rounded;basic=Basic;");
    EXPECT_EQ(describe<SpotlightShape>(), "rounded=Rounded;oval=Oval;");
    EXPECT_EQ(enumSymbol(ArrowCap::chevron), "arrowtriangle.right.fill");
    EXPECT_EQ(enumSymbol(RectangleStyle::rounded), "rectangle.roundedtop");
}

TEST(MarkupStyles, OlderAndForeignNamesAreNotRawValues)
{
    // Only exact raw names are accepted: labels, retired names, trailing spaces, empty text and
    // the identifier spelling double_ all give nothing.
    for (const char *text : {"tapered", "outlined", "Shape", "shape ", ""})
        EXPECT_FALSE(enumFromRaw<ArrowType>(text).has_value()) << text;
    EXPECT_FALSE(enumFromRaw<LineDashStyle>("dash").has_value());
    EXPECT_FALSE(enumFromRaw<ArrowType>("double_").has_value());
}

TEST(MarkupStyles, DashLengths)
{
    struct Case {
        LineDashStyle style;
        double width;
        std::vector<double> expected;
    };
    // Dashed widths of 0.5 and 1 both give 3 on and 2 off, and width 4 gives 12 and 8. Dotted at
    // width 4 gives a zero-length dash with a gap of 8. Solid always gives an empty list.
    const Case cases[] = {
        {LineDashStyle::dashed, 0.5, {3, 2}}, {LineDashStyle::dashed, 1, {3, 2}},
        {LineDashStyle::dashed, 4, {12, 8}},  {LineDashStyle::dotted, 4, {0, 8}},
        {LineDashStyle::solid, 4, {}},        {LineDashStyle::solid, 0, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lengths(c.style, c.width), c.expected) << rawValue(c.style) << " " << c.width;
}

TEST(MarkupStyles, SpotlightCornerRadiusAndFillOpacity)
{
    // A rounded 20 x 300 spotlight gets radius 8, 100 x 200 gets 12, and an oval of 500 x 500 gets
    // 14.
    EXPECT_EQ(cornerRadius(SpotlightShape::rounded, {20, 300}), 8);
    EXPECT_DOUBLE_EQ(cornerRadius(SpotlightShape::rounded, {100, 200}), 12);
    EXPECT_EQ(cornerRadius(SpotlightShape::oval, {500, 500}), 14);

    EXPECT_EQ(fillOpacity(ShapeFill::transparent), 0);
    EXPECT_EQ(fillOpacity(ShapeFill::translucent), 0.35);
    EXPECT_EQ(fillOpacity(ShapeFill::opaque), 1);
    EXPECT_EQ(fillOpacity(ShapeFill::handdrawn), 1);
}
