/*
 * Checks the annotation record and the image overlay through their public queries: the raw names
 * of each annotation kind, the record's defaults, which kinds and styles enable which
 * capabilities, when hand-drawn ink applies, translation by shifted, field-wise equality and the
 * stored-markup limits. The anonymous-namespace helpers build one record per kind with fixed
 * geometry and gather the kinds for which a capability query holds. Capability tests can then
 * compare whole sets.
 */
#include "Markup/Annotation.h"
#include "Markup/ImageOverlay.h"

#include <gtest/gtest.h>

#include <set>

using namespace vintrel;

namespace {
using K = AnnotationKind;

// Only the kind varies between records built here: the span is (0,0) to (10,10) and every other
// field keeps its default, so later expectations such as shifted end points rest on those corners.
Annotation of(K kind)
{
    return Annotation{.kind = kind, .start = {0, 0}, .end = {10, 10}};
}

// Calls the given const member query on a fresh record of each kind from allCases. A set
// comparison then fails on an extra kind as well as on a missing one.
std::set<K> kindsWhere(bool (Annotation::*query)() const)
{
    std::set<K> kinds;
    for (const K kind : allCases<K>()) {
        if ((of(kind).*query)())
            kinds.insert(kind);
    }
    return kinds;
}
} // namespace

// The raw strings must follow the order allCases returns, and enumFromRaw must invert rawValue.
// The second loop shows that lookup is exact: unlisted names, a capitalised spelling and the empty
// string all yield no value.
TEST(AnnotationKind, RawValuesInDeclarationOrder)
{
    const char *expected[] = {"arrow", "highlight", "conceal", "counter",   "text",     "rectangle",
                              "oval",  "spotlight", "ruler",   "magnifier", "freehand", "line"};
    const auto kinds = allCases<K>();
    ASSERT_EQ(kinds.size(), 12u);
    for (size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(rawValue(kinds[i]), expected[i]);
        EXPECT_EQ(enumFromRaw<K>(expected[i]), kinds[i]);
    }
    for (const char *older : {"number", "pen", "blur", "filledRectangle", "Arrow", ""})
        EXPECT_FALSE(enumFromRaw<K>(older).has_value()) << older;
}

TEST(Annotation, DefaultsOfTheRecord)
{
    const Annotation a = of(K::rectangle);
    EXPECT_FALSE(a.id.isNull());
    EXPECT_EQ(peltoHex(a.color), "#FE0000");
    EXPECT_EQ(a.fontSize, 18);
    EXPECT_EQ(a.lineWidth, 4);
    EXPECT_EQ(a.endCap, ArrowCap::chevron);
    EXPECT_EQ(a.blurStrength, 0.55);
    EXPECT_TRUE(a.eraseMatchesBackground);
    EXPECT_TRUE(a.textBubble);
    EXPECT_EQ(a.spotlightShape, SpotlightShape::rounded);
    EXPECT_FALSE(a.control.has_value());
    // Two records built the same way get different ids, so each construction draws a fresh id
    // rather than sharing a default.
    EXPECT_NE(of(K::arrow).id, of(K::arrow).id);
}

TEST(Annotation, CapabilitiesByKind)
{
    EXPECT_EQ(kindsWhere(&Annotation::supportsLineWidth),
              (std::set<K>{K::arrow, K::highlight, K::counter, K::rectangle, K::oval, K::ruler,
                           K::freehand, K::line}));
    EXPECT_EQ(kindsWhere(&Annotation::supportsFontSize), (std::set<K>{K::text, K::counter}));
    EXPECT_EQ(kindsWhere(&Annotation::supportsShapeFill), (std::set<K>{K::rectangle, K::oval}));
    EXPECT_EQ(kindsWhere(&Annotation::supportsHandDrawn),
              (std::set<K>{K::arrow, K::text, K::rectangle, K::oval, K::freehand}));
    // Canvas expansion holds for every kind except conceal, spotlight, ruler and magnifier.
    EXPECT_EQ(kindsWhere(&Annotation::expandsCanvas),
              (std::set<K>{K::arrow, K::highlight, K::counter, K::text, K::rectangle, K::oval,
                           K::freehand, K::line}));
}

TEST(Annotation, CapabilitiesThatDependOnStyle)
{
    Annotation conceal = of(K::conceal);
    // For a conceal record, colour support follows the conceal type: only erase takes a colour,
    // while blur and pixelate do not.
    for (const auto &[type, colour] : {std::pair{ConcealType::blur, false},
                                       {ConcealType::pixelate, false},
                                       {ConcealType::erase, true}}) {
        conceal.concealType = type;
        EXPECT_EQ(conceal.supportsColor(), colour) << rawValue(type);
    }
    Annotation arrow = of(K::arrow);
    // Dash support follows the arrow type: classic and line allow it, but shape, handdrawn and
    // double_ do not.
    for (const auto &[type, dash] : {std::pair{ArrowType::shape, false},
                                     {ArrowType::classic, true},
                                     {ArrowType::line, true},
                                     {ArrowType::handdrawn, false},
                                     {ArrowType::double_, false}}) {
        arrow.arrowType = type;
        EXPECT_EQ(arrow.supportsDash(), dash) << rawValue(type);
    }
    EXPECT_TRUE(of(K::line).supportsDash());
}

// The handDrawn flag alone does not switch text or rectangles to hand-drawn ink. Text also needs
// the goofy style, and a rectangle needs either the handdrawn fill or shapeCorrection, even with
// an opaque fill. An arrow needs only the handdrawn arrow type. A line ignores that type and
// follows the handDrawn flag.
TEST(Annotation, HandDrawnInkRules)
{
    Annotation text = of(K::text);
    text.handDrawn = true;
    EXPECT_FALSE(text.usesHandDrawnInk());
    text.textStyle = MarkupTextStyle::goofy;
    EXPECT_TRUE(text.usesHandDrawnInk());

    Annotation rect = of(K::rectangle);
    rect.handDrawn = true;
    EXPECT_FALSE(rect.usesHandDrawnInk());
    rect.shapeFill = ShapeFill::handdrawn;
    EXPECT_TRUE(rect.usesHandDrawnInk());
    rect.shapeFill = ShapeFill::opaque;
    rect.shapeCorrection = true;
    EXPECT_TRUE(rect.usesHandDrawnInk());

    Annotation arrow = of(K::arrow);
    EXPECT_FALSE(arrow.usesHandDrawnInk());
    arrow.arrowType = ArrowType::handdrawn;
    EXPECT_TRUE(arrow.usesHandDrawnInk());

    Annotation line = of(K::line);
    line.arrowType = ArrowType::handdrawn;
    EXPECT_FALSE(line.usesHandDrawnInk());
    line.handDrawn = true;
    EXPECT_TRUE(line.usesHandDrawnInk());
}

TEST(Annotation, ShiftedMovesEveryPointAndKeepsIdentity)
{
    Annotation a = of(K::freehand);
    a.points = {{1, 1}, {2, 3}};
    // The offset is added to start, end, every point and any control point, and the id is kept:
    // start (0,0) becomes (5,-2), end (10,10) becomes (15,8), and point (2,3) becomes (7,1).
    const Annotation moved = a.shifted({5, -2});
    EXPECT_EQ(moved.id, a.id);
    EXPECT_EQ(moved.start, Point(5, -2));
    EXPECT_EQ(moved.end, Point(15, 8));
    EXPECT_EQ(moved.points, (std::vector<Point>{{6, -1}, {7, 1}}));
    EXPECT_FALSE(moved.control.has_value());
    EXPECT_EQ(a.shifted({0, 0}), a);

    a.control = Point(4, 4);
    EXPECT_EQ(a.shifted({1, 1}).control, Point(5, 5));
}

TEST(Annotation, EqualityComparesEveryField)
{
    const Annotation a = of(K::oval);
    Annotation b = a;
    EXPECT_EQ(a, b);
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);
    b = a;
    // A control point at (0,0) still differs from having no control point, so the optional's
    // presence is part of equality.
    b.control = Point(0, 0);
    EXPECT_NE(a, b);
    b = a;
    b.handDrawnSeed = 1;
    EXPECT_NE(a, b);
}

TEST(Annotation, LimitsOfStoredMarkup)
{
    Annotation a = of(K::arrow);
    EXPECT_TRUE(a.isWithinLimits());
    // A coordinate exactly at plus or minus maxCoordinate passes, while 1e12 fails. A negative
    // line width also fails, but the most negative stepValue is still accepted.
    a.start = {Annotation::maxCoordinate, -Annotation::maxCoordinate};
    EXPECT_TRUE(a.isWithinLimits());
    a.start = {1e12, 0};
    EXPECT_FALSE(a.isWithinLimits());
    a = of(K::arrow);
    a.lineWidth = -1;
    EXPECT_FALSE(a.isWithinLimits());
    a = of(K::counter);
    a.stepValue = INT64_MIN;
    EXPECT_TRUE(a.isWithinLimits());
}

TEST(ImageOverlay, IdentityAndImageObjectEquality)
{
    QImage pixels(2, 2, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::blue);
    const Image image = Image::fromQImage(pixels);
    const ImageOverlay a{.image = image, .origin = {3, 4}};
    EXPECT_FALSE(a.id.isNull());
    EXPECT_EQ(a.opacity, 1);
    // Overlays built from the same image and origin are unequal because each gets its own id. A
    // copy keeps the id, yet swapping in a bitmap with equal pixels breaks equality, since images
    // compare by object.
    EXPECT_NE(a, (ImageOverlay{.image = image, .origin = {3, 4}}));
    ImageOverlay same = a;
    EXPECT_EQ(a, same);
    same.image = Image::fromQImage(pixels);
    EXPECT_NE(a, same) << "equal pixels in another bitmap are another image";
}
