/*
 * Pins how annotationJson writes annotations to JSON and reads them back. It covers decoding the
 * smallest record with its defaults, migrating older keys, the exact keys and order written, exact
 * round trips including full 64-bit seeds, and which inputs are refused, relaxed or clamped.
 * Helpers build records around a fixed id from JSON text, decode them while reporting any error,
 * and round-trip an annotation through toBytes and fromBytes. A fixture file of older records
 * checks the migration field by field.
 */
#include "Markup/AnnotationJson.h"
#include "support/TestPaths.h"

#include <nlohmann/json.hpp>

#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace vintrel;
using json::Json;

namespace {

// The fixed id is in upper case without braces; the braced form of the same id is refused further
// down.
const char *const kId = "12345678-9ABC-4DEF-8123-456789ABCDEF";

Json parsed(const std::string &text)
{
    // Unparsable text fails the calling test and yields an empty Json, so later checks fail rather
    // than crash.
    auto result = json::parse(QByteArray::fromStdString(text));
    EXPECT_TRUE(result.ok()) << text;
    return result.ok() ? result.value() : Json();
}

// The smallest valid record plus the given members (text of members without braces).
Json record(const std::string &members = {})
{
    // For example, record(R"("stepValue":3)") gives
    // {"id":…,"kind":"arrow","start":[1,2],"end":[3,4],"stepValue":3}.
    std::string text =
        std::string(R"({"id":")") + kId + R"(","kind":"arrow","start":[1,2],)" + R"("end":[3,4])";
    if (!members.empty())
        text += "," + members;
    return parsed(text + "}");
}

Annotation decoded(const Json &object)
{
    // On failure, the object and the error message go to the test output and a default Annotation
    // is returned.
    auto result = annotationJson::decode(object);
    EXPECT_TRUE(result.ok()) << object.dump() << " "
                             << (result.ok() ? "" : result.error().message().toStdString());
    return result.ok() ? result.value() : Annotation();
}

Annotation roundTrip(const Annotation &a)
{
    // Wraps the annotation in a one-element list. Any failure, or a result not of exactly one
    // annotation, yields a default Annotation, and the failure is already recorded by the
    // expectations here.
    auto bytes = annotationJson::toBytes({a});
    EXPECT_TRUE(bytes.ok());
    auto back = annotationJson::fromBytes(bytes.ok() ? bytes.value() : QByteArray());
    EXPECT_TRUE(back.ok()) << (back.ok() ? "" : back.error().message().toStdString());
    return back.ok() && back->size() == 1 ? back->front() : Annotation();
}

} // namespace

TEST(AnnotationJson, SmallestRecordTakesTheDecoderDefaults)
{
    Annotation a = decoded(record());
    EXPECT_EQ(a.id, QUuid::fromString(QString::fromLatin1(kId)));
    EXPECT_EQ(a.kind, AnnotationKind::arrow);
    EXPECT_EQ(a.start, Point(1, 2));
    EXPECT_EQ(a.end, Point(3, 4));
    // #FE0000 is also Annotation's own default colour, since the comparison below leaves colour at
    // its default.
    EXPECT_EQ(peltoHex(a.color), "#FE0000");
    EXPECT_EQ(a.spotlightShape, SpotlightShape::oval);
    EXPECT_EQ(a.concealType, ConcealType::blur);
    EXPECT_EQ(a.shapeFill, ShapeFill::transparent);
    EXPECT_EQ(a.textStyle, MarkupTextStyle::sans);
    EXPECT_FALSE(a.shapeCorrection);

    // Apart from the spotlight shape, everything else is the record's own default.
    Annotation expected{.id = a.id, .kind = AnnotationKind::arrow, .start = {1, 2}, .end = {3, 4}};
    expected.spotlightShape = SpotlightShape::oval;
    EXPECT_EQ(a, expected);
}

TEST(AnnotationJson, OlderRecordsMigrate)
{
    // The fixture holds 13 older records, in the same order as the rows of the table below.
    QFile file(testPaths::fixtures() + QStringLiteral("/markup/legacy-annotations.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto list = annotationJson::fromBytes(file.readAll());
    ASSERT_TRUE(list.ok()) << list.error().message().toStdString();
    // The count is asserted first because the loop indexes expected by a's size.
    ASSERT_EQ(list->size(), 13u);
    const std::vector<Annotation> &a = list.value();

    using K = AnnotationKind;
    struct Expected {
        K kind;
        ShapeFill fill;
        ConcealType conceal;
        MarkupTextStyle textStyle;
        ArrowType arrowType;
        bool shapeCorrection;
    };
    const Expected expected[] = {
        {K::rectangle, ShapeFill::opaque, ConcealType::blur, MarkupTextStyle::sans,
         ArrowType::shape, false},
        {K::rectangle, ShapeFill::handdrawn, ConcealType::blur, MarkupTextStyle::goofy,
         ArrowType::shape, true},
        {K::conceal, ShapeFill::transparent, ConcealType::pixelate, MarkupTextStyle::sans,
         ArrowType::shape, false},
        {K::conceal, ShapeFill::transparent, ConcealType::erase, MarkupTextStyle::sans,
         ArrowType::shape, false},
        {K::conceal, ShapeFill::transparent, ConcealType::blur, MarkupTextStyle::sans,
         ArrowType::shape, false},
        {K::counter, ShapeFill::transparent, ConcealType::blur, MarkupTextStyle::sans,
         ArrowType::shape, false},
        {K::freehand, ShapeFill::transparent, ConcealType::blur, MarkupTextStyle::goofy,
         ArrowType::shape, false},
        {K::text, ShapeFill::transparent, ConcealType::blur, MarkupTextStyle::goofy,
         ArrowType::shape, false},
        {K::arrow, ShapeFill::transparent, ConcealType::blur, MarkupTextStyle::sans,
         ArrowType::shape, false},
        {K::arrow, ShapeFill::transparent, ConcealType::blur, MarkupTextStyle::sans,
         ArrowType::line, false},
        {K::arrow, ShapeFill::transparent, ConcealType::blur, MarkupTextStyle::sans,
         ArrowType::shape, false},
        {K::rectangle, ShapeFill::translucent, ConcealType::blur, MarkupTextStyle::sans,
         ArrowType::shape, false},
        {K::spotlight, ShapeFill::transparent, ConcealType::blur, MarkupTextStyle::sans,
         ArrowType::shape, false},
    };
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].kind, expected[i].kind);
        EXPECT_EQ(a[i].shapeFill, expected[i].fill);
        EXPECT_EQ(a[i].concealType, expected[i].conceal);
        EXPECT_EQ(a[i].textStyle, expected[i].textStyle);
        EXPECT_EQ(a[i].arrowType, expected[i].arrowType);
        EXPECT_EQ(a[i].shapeCorrection, expected[i].shapeCorrection);
    }
    EXPECT_EQ(a[0].id, QUuid::fromString(QStringLiteral("0f0e0d0c-0b0a-4908-8706-050403020100")));
    EXPECT_EQ(peltoHex(a[0].color), "#00FF00");
    EXPECT_EQ(a[2].blurStrength, 0.8);
    EXPECT_FALSE(a[3].eraseMatchesBackground);
    EXPECT_EQ(a[5].stepValue, 3);
    EXPECT_EQ(a[6].points.size(), 3u);
    // The largest uint64 is read without loss.
    EXPECT_EQ(a[6].handDrawnSeed, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(a[7].text, "Draft");
    EXPECT_FALSE(a[8].control.has_value());
    EXPECT_EQ(a[12].spotlightShape, SpotlightShape::oval);
}

TEST(AnnotationJson, ShapeFillDerivedFromOlderFields)
{
    struct Case {
        const char *kind;
        const char *members;
        ShapeFill fill;
    };
    // 0.5 gives translucent, 0.95 gives opaque and 0 gives transparent. handDrawn with full
    // opacity gives handdrawn, the filledRectangle kind is opaque even at opacity 0, and arrows
    // stay transparent. An explicit shapeFill key wins over fillOpacity.
    const Case cases[] = {
        {"rectangle", R"("fillOpacity":0.5)", ShapeFill::translucent},
        {"rectangle", R"("fillOpacity":0.95)", ShapeFill::opaque},
        {"rectangle", R"("fillOpacity":0)", ShapeFill::transparent},
        {"oval", R"("fillOpacity":1,"handDrawn":true)", ShapeFill::handdrawn},
        {"filledRectangle", R"("fillOpacity":0)", ShapeFill::opaque},
        {"arrow", R"("fillOpacity":1)", ShapeFill::transparent},
        {"rectangle", R"("fillOpacity":0.5,"shapeFill":"opaque")", ShapeFill::opaque},
    };
    for (const Case &c : cases) {
        // Appended piece by piece: GCC 12 warns falsely on a long chain of string additions.
        std::string text = R"({"id":")";
        text.append(kId).append(R"(","kind":")").append(c.kind);
        text.append(R"(","start":[0,0],"end":[1,1],)").append(c.members).append("}");
        const Json o = parsed(text);
        EXPECT_EQ(decoded(o).shapeFill, c.fill) << c.kind << " " << c.members;
    }
}

TEST(AnnotationJson, PresentValuesWinOverOlderKeys)
{
    const Json conceal = parsed(std::string(R"({"id":")") + kId +
                                R"(","kind":"conceal","start":[0,0],"end":[1,1],)"
                                R"("concealType":"pixelate","blurType":"erase"})");
    // The present concealType wins over the older blurType.
    EXPECT_EQ(decoded(conceal).concealType, ConcealType::pixelate);
    // The older face name is read first, and then the present key is not read at all.
    EXPECT_EQ(decoded(record(R"("textPresentation":"goofy","textStyle":"sans")")).textStyle,
              MarkupTextStyle::goofy);
    // Because textStyle is not read when textPresentation is present, its invalid value raises no
    // error here, unlike in the malformed cases. The unknown older name serif becomes sans.
    EXPECT_EQ(decoded(record(R"("textPresentation":"serif","textStyle":"nonsense")")).textStyle,
              MarkupTextStyle::sans);
    // An older conceal method means nothing to other kinds.
    EXPECT_EQ(decoded(record(R"("blurType":"erase")")).concealType, ConcealType::blur);
    // ArrowType::double_ is spelled double in JSON. An unknown arrowType falls back to shape
    // rather than failing.
    EXPECT_EQ(decoded(record(R"("arrowType":"double")")).arrowType, ArrowType::double_);
    EXPECT_EQ(decoded(record(R"("arrowType":"sparkly")")).arrowType, ArrowType::shape);
    // An explicit shapeCorrection false wins over handDrawn.
    EXPECT_EQ(decoded(record(R"("shapeCorrection":false,"handDrawn":true)")).shapeCorrection,
              false);
}

TEST(AnnotationJson, EncodesEveryKeyInOrderAndNoOlderOnes)
{
    const Annotation a{.kind = AnnotationKind::rectangle, .start = {0, 0}, .end = {1, 1}};
    const auto object = annotationJson::encode(a);
    ASSERT_TRUE(object.ok());
    std::vector<std::string> keys;
    // items() walks the encoded object in the order its keys were written, which the comparison
    // below pins.
    for (const auto &item : object->items())
        keys.push_back(item.key());
    const std::vector<std::string> expected{"id",
                                            "kind",
                                            "start",
                                            "end",
                                            "colorHex",
                                            "text",
                                            "fontSize",
                                            "lineWidth",
                                            "fillOpacity",
                                            "points",
                                            "handDrawn",
                                            "handDrawnSeed",
                                            "stepValue",
                                            "dashStyle",
                                            "startCap",
                                            "endCap",
                                            "pathStyle",
                                            "arrowType",
                                            "concealType",
                                            "blurStrength",
                                            "eraseMatchesBackground",
                                            "shapeFill",
                                            "textStyle",
                                            "textBubble",
                                            "shapeCorrection",
                                            "rectangleStyle",
                                            "spotlightShape"};
    EXPECT_EQ(keys, expected) << "no control key when there is no control point";
    const std::string id = (*object)["id"];
    // The id is written in upper case without braces.
    EXPECT_EQ(QString::fromStdString(id), a.id.toString(QUuid::WithoutBraces).toUpper());
    // The absent control key decodes back to no control point.
    EXPECT_EQ(roundTrip(a).control, std::nullopt);
}

TEST(AnnotationJson, FillOpacityFollowsTheShapeFill)
{
    Annotation a{.kind = AnnotationKind::rectangle, .start = {0, 0}, .end = {1, 1}};
    a.shapeFill = ShapeFill::translucent;
    a.fillOpacity = 0;
    const auto object = annotationJson::encode(a);
    ASSERT_TRUE(object.ok());
    // A translucent fill writes fillOpacity 0.35 whatever the field held, and 0.35 is what reads
    // back. With a transparent fill, the stored 0.2 passes through unchanged.
    EXPECT_EQ((*object)["fillOpacity"], 0.35);
    EXPECT_EQ((*object)["shapeFill"], "translucent");
    EXPECT_EQ(roundTrip(a).fillOpacity, 0.35);

    a.shapeFill = ShapeFill::transparent;
    a.fillOpacity = 0.2;
    EXPECT_EQ((*annotationJson::encode(a))["fillOpacity"], 0.2);
}

TEST(AnnotationJson, SeedsRoundTripExactlyOverTheWholeRange)
{
    // A double holds integers exactly only up to 2^53. These seeds, 0, 2^53 + 1, 2^63 + 1 and the
    // maximum, check that the seed is carried as an exact integer.
    for (const std::uint64_t seed :
         {std::uint64_t(0), (std::uint64_t(1) << 53) + 1, (std::uint64_t(1) << 63) + 1,
          std::numeric_limits<std::uint64_t>::max()}) {
        Annotation a{.kind = AnnotationKind::freehand, .start = {0, 0}, .end = {0, 0}};
        a.handDrawnSeed = seed;
        EXPECT_EQ(roundTrip(a).handDrawnSeed, seed);
    }
    // The maximum uint64 and a negative step are read straight from text.
    const Json text = record(R"("handDrawnSeed":18446744073709551615,"stepValue":-7)");
    EXPECT_EQ(decoded(text).handDrawnSeed, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(decoded(text).stepValue, -7);
}

TEST(AnnotationJson, EveryFieldRoundTrips)
{
    // Every field is set away from its default, including text with a newline, quotes and
    // non-ASCII characters, so any field that is dropped or altered breaks the equality.
    Annotation a{
        .kind = AnnotationKind::text,
        .start = {-12.25, 400.5},
        .end = {1e5, -3},
        .color = QColor::fromRgb(0x12, 0xAB, 0xEF),
        .text = QString::fromUtf8("Line 1\n\"quoted\" \u00e9\u2603"),
        .fontSize = 31.5,
        .lineWidth = 0.75,
        .fillOpacity = 0.35,
        .points = {{1, 2}, {3.5, -4.25}},
        .handDrawn = true,
        .handDrawnSeed = 0xDEADBEEFCAFEF00DULL,
        .control = Point(7, 8),
        .stepValue = -42,
        .dashStyle = LineDashStyle::dotted,
        .startCap = ArrowCap::circle,
        .endCap = ArrowCap::none,
        .pathStyle = ArrowPathStyle::curveLeft,
        .arrowType = ArrowType::double_,
        .concealType = ConcealType::erase,
        .blurStrength = 0.125,
        .eraseMatchesBackground = false,
        .shapeFill = ShapeFill::translucent,
        .textStyle = MarkupTextStyle::goofy,
        .textBubble = false,
        .shapeCorrection = true,
        .rectangleStyle = RectangleStyle::basic,
        .spotlightShape = SpotlightShape::rounded,
    };
    EXPECT_EQ(roundTrip(a), a);

    // A colour is rebuilt from its hex text, so only its 8-bit sRGB form survives.
    a.color = QColor::fromRgbF(0.5f, 0.25f, 0.1f, 0.5f);
    const Annotation back = roundTrip(a);
    EXPECT_EQ(peltoHex(back.color), peltoHex(a.color));
    // The half alpha is not kept; the colour that reads back is fully opaque.
    EXPECT_EQ(back.color.alpha(), 255);
}

TEST(AnnotationJson, MalformedRecordsFail)
{
    const std::string id = std::string(R"("id":")") + kId + R"(")";
    const std::string valid = id + R"(,"kind":"arrow","start":[1,2],"end":[3,4])";
    // Each extra gives a known key a wrong JSON type or an unknown spelling, such as a capital
    // letter, a trailing space, an empty string, 2^63 (one past INT64_MAX) or a fraction. Any one
    // of them fails the whole record.
    const char *const extras[] = {
        R"("fontSize":"18")",
        R"("handDrawn":1)",
        R"("points":[[1,2],[3]])",
        R"("points":{"x":1})",
        R"("control":[1])",
        R"("control":"1,2")",
        R"("handDrawnSeed":-1)",
        R"("handDrawnSeed":1.5)",
        R"("stepValue":"3")",
        R"("dashStyle":"Dashed")",
        R"("startCap":"arrow")",
        R"("endCap":"")",
        R"("pathStyle":"curved")",
        R"("concealType":"pixelated")",
        R"("shapeFill":"filled")",
        R"("textStyle":"goofy ")",
        R"("rectangleStyle":"square")",
        R"("spotlightShape":"circle")",
        R"("arrowType":3)",
        R"("colorHex":16711680)",
        R"("blurType":7)",
        R"("textPresentation":true)",
        R"("text":["a"])",
        R"("stepValue":9223372036854775808)",
        R"("stepValue":1.5)",
    };
    for (const char *extra : extras) {
        // Later members replace earlier ones of the same name in the parsed object.
        const Json o = parsed("{" + valid + "," + extra + "}");
        EXPECT_FALSE(annotationJson::decode(o).ok()) << extra;
    }
    // These cases are a missing required key, a null kind, an id in braced, non-UUID or numeric
    // form, a string coordinate, and an array in place of an object. Each must fail.
    const std::string missing[] = {
        R"({"kind":"arrow","start":[1,2],"end":[3,4]})",
        "{" + id + R"(,"start":[1,2],"end":[3,4]})",
        "{" + id + R"(,"kind":"arrow","end":[3,4]})",
        "{" + id + R"(,"kind":"arrow","start":[1,2]})",
        "{" + id + R"(,"kind":null,"start":[1,2],"end":[3,4]})",
        R"({"id":"{12345678-9ABC-4DEF-8123-456789ABCDEF}","kind":"arrow","start":[1,2],"end":[3,4]})",
        R"({"id":"not-a-uuid","kind":"arrow","start":[1,2],"end":[3,4]})",
        R"({"id":5,"kind":"arrow","start":[1,2],"end":[3,4]})",
        "{" + id + R"(,"kind":"arrow","start":[1,"2"],"end":[3,4]})",
        "[1,2]",
    };
    for (const std::string &text : missing)
        EXPECT_FALSE(annotationJson::decode(parsed(text)).ok()) << text;

    // Null counts as absent; unknown keys are ignored; a malformed colour reads as red.
    const Annotation lenient = decoded(
        parsed("{" + valid +
               R"(,"fontSize":null,"future":{"x":1},"colorHex":"blue","points":[[1,2,3]]})"));
    // The null fontSize takes the default 18, and a point with a third number keeps its first two.
    EXPECT_EQ(lenient.fontSize, 18);
    EXPECT_EQ(lenient.color, QColor::fromRgb(255, 0, 0));
    EXPECT_EQ(lenient.points, (std::vector<Point>{{1, 2}}));
}

// A value past the bounds of stored markup is brought within them, so one odd value neither
// reaches the renderer unbounded nor costs the capture the rest of its markup.
TEST(AnnotationJson, ValuesPastTheirBoundsAreClampedNotRefused)
{
    const std::string valid =
        std::string(R"("id":")") + kId + R"(","kind":"arrow","start":[1,2],"end":[3,4])";
    struct Case {
        const char *extra;
        std::function<bool(const Annotation &)> holds;
    };
    // Coordinates beyond maxCoordinate in either sign are clamped to ±maxCoordinate. fontSize is
    // capped at maxLength, lineWidth is raised to 0 and blurStrength is capped at maxBlurStrength,
    // while the int64 extremes of stepValue are kept as they are.
    const double c = Annotation::maxCoordinate;
    const Case cases[] = {
        {R"("start":[1e12,0])", [&](const Annotation &a) { return a.start == Point(c, 0); }},
        {R"("end":[0,-1000001])", [&](const Annotation &a) { return a.end == Point(0, -c); }},
        {R"("points":[[0,0],[5e6,0]])",
         [&](const Annotation &a) { return a.points.at(1) == Point(c, 0); }},
        {R"("control":[0,1e300])", [&](const Annotation &a) { return a.control == Point(0, c); }},
        {R"("fontSize":20000)",
         [](const Annotation &a) { return a.fontSize == Annotation::maxLength; }},
        {R"("lineWidth":-1)", [](const Annotation &a) { return a.lineWidth == 0; }},
        {R"("blurStrength":11)",
         [](const Annotation &a) { return a.blurStrength == Annotation::maxBlurStrength; }},
        {R"("stepValue":9223372036854775807)",
         [](const Annotation &a) { return a.stepValue == INT64_MAX; }},
        {R"("stepValue":-9223372036854775808)",
         [](const Annotation &a) { return a.stepValue == INT64_MIN; }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.extra);
        // The list holds the record with the out-of-range value followed by a plain one, and both
        // must come through.
        const Json list = parsed("[{" + valid + "," + test.extra + "},{" + valid + "}]");
        const auto decoded = annotationJson::decodeList(list);
        ASSERT_TRUE(decoded.ok());
        ASSERT_EQ(decoded->size(), 2u);
        EXPECT_TRUE(test.holds(decoded->front()));
        // What was read can be written and read back unchanged.
        const auto again = annotationJson::fromBytes(*annotationJson::toBytes(*decoded));
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(*again, *decoded);
    }
}
TEST(AnnotationJson, OneBadRecordFailsTheArray)
{
    // dump turns each parsed record back into text for the hand-built arrays.
    const std::string good = record().dump();
    const std::string bad = record(R"("dashStyle":"wavy")").dump();
    EXPECT_TRUE(
        annotationJson::fromBytes(QByteArray::fromStdString("[" + good + "," + good + "]")).ok());
    const auto result =
        annotationJson::fromBytes(QByteArray::fromStdString("[" + good + "," + bad + "]"));
    ASSERT_FALSE(result.ok());
    // The error names the record's zero-based index, here 1 for the second record, and the
    // offending key.
    EXPECT_TRUE(result.error().message().contains(QStringLiteral("annotation 1")));
    EXPECT_TRUE(result.error().message().contains(QStringLiteral("dashStyle")));
    // The array's error keeps the kind of the record's.
    EXPECT_EQ(result.error().kind, json::JsonError::Kind::invalidValue);
    // A lone object and unterminated text both fail, while an empty array is a valid empty list.
    EXPECT_FALSE(annotationJson::fromBytes("{}").ok());
    EXPECT_FALSE(annotationJson::fromBytes("[").ok());
    EXPECT_TRUE(annotationJson::fromBytes("[]").ok());
}

TEST(AnnotationJson, EncodingRefusesWhatCouldNotBeReadBack)
{
    Annotation a{.kind = AnnotationKind::arrow, .start = {0, 0}, .end = {1, 1}};
    // Encoding does not clamp as decoding does. NaN, infinity, a coordinate of 2e6 and a blur
    // strength of 1e6 each fail instead.
    a.blurStrength = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(annotationJson::encode(a).ok());
    // Each step first restores the previous bad field, so only one value is out of range at a
    // time.
    a.blurStrength = 0.5;
    a.end = {std::numeric_limits<double>::infinity(), 0};
    EXPECT_FALSE(annotationJson::toBytes({a}).ok());
    a.end = {2e6, 0};
    EXPECT_FALSE(annotationJson::toBytes({a}).ok());
    a.end = {1, 1};
    a.blurStrength = 1e6;
    EXPECT_FALSE(annotationJson::toBytes({a}).ok());
}
