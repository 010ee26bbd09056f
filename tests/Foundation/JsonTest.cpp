/*
 * Checks the JSON helpers built on nlohmann::json. parse returns either a value or a JsonError
 * carrying a kind. The read helpers look up a member by name and check both its type and its exact
 * numeric value. Nesting depth is bounded while parsing, and parseDroppingDeep keeps shallow
 * members while marking what lies past the bound as discarded. The anonymous-namespace helpers
 * build nested texts and measure how deep a parsed value goes.
 */
#include "Foundation/Json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace vintrel::json;

namespace {
// Parses a text the test expects to be valid; on failure it records the failure and returns an
// empty value, so later reads fail instead of crashing.
Json parsed(const char *text)
{
    auto result = parse(QByteArray(text));
    EXPECT_TRUE(result.ok()) << text;
    return result.ok() ? result.value() : Json();
}

// Reduces a result to its error, or nullopt on success, so cases of any value type can share one
// table.
template <typename T> std::optional<JsonError> failureOf(const JsonResult<T> &result)
{
    return result ? std::nullopt : std::optional<JsonError>(result.error());
}
} // namespace

TEST(Json, ParseRejectsGarbageWithoutThrowing)
{
    EXPECT_FALSE(parse("{\"a\":").ok());
    EXPECT_FALSE(parse("{} trailing").ok());
    EXPECT_FALSE(parse("").ok());
    EXPECT_TRUE(parse("[1,2]").ok());
}

TEST(Json, IntegersMustBeExact)
{
    const Json o = parsed(R"({"i":3,"f":3.0,"h":3.5,"big":1e300,"neg":-2,"s":"3",
                              "u":18446744073709551615})");
    EXPECT_EQ(readInt(o, "i").value(), 3);
    // 3.0 is accepted as an integer because it has no fractional part, while 3.5 is not exact and
    // 1e300 does not fit.
    EXPECT_EQ(readInt(o, "f").value(), 3);
    EXPECT_FALSE(readInt(o, "h").ok());
    EXPECT_FALSE(readInt(o, "big").ok());
    EXPECT_FALSE(readInt(o, "s").ok());
    // The largest unsigned 64-bit value does not fit a signed read but is accepted by readUInt.
    EXPECT_FALSE(readInt(o, "u").ok());
    EXPECT_EQ(readUInt(o, "u").value(), 18446744073709551615ULL);
    EXPECT_FALSE(readUInt(o, "neg").ok());
}

TEST(Json, UnsignedRoundTripsAboveTwoToThe63)
{
    Json o;
    // 0xF000000000000001 has its top bit set, so it survives only if it is written and read back
    // as unsigned.
    o["seed"] = std::uint64_t(0xF000000000000001ULL);
    const Json back = parsed(dump(o).constData());
    EXPECT_EQ(readUInt(back, "seed").value(), 0xF000000000000001ULL);
}

TEST(Json, TypesAndPresence)
{
    const Json o = parsed(R"({"b":true,"n":1,"s":"x","a":[],"o":{},"z":null})");
    EXPECT_TRUE(readBool(o, "b").value());
    EXPECT_FALSE(readBool(o, "n").ok()); // a number is not a Boolean
    EXPECT_FALSE(readString(o, "n").ok());
    EXPECT_EQ(readString(o, "s").value(), QStringLiteral("x"));
    EXPECT_TRUE(readArray(o, "a").ok());
    EXPECT_FALSE(readArray(o, "o").ok());
    EXPECT_TRUE(readObject(o, "o").ok());
    EXPECT_FALSE(readDouble(o, "missing").ok());
    EXPECT_TRUE(readDouble(o, "missing").error().message().contains(QStringLiteral("missing")));
    // A missing member and an explicit null both read as an empty optional.
    EXPECT_FALSE(readOptionalDouble(o, "missing").value().has_value());
    EXPECT_FALSE(readOptionalDouble(o, "z").value().has_value());
    EXPECT_FALSE(readOptionalDouble(o, "s").ok()); // present with the wrong type still fails
    EXPECT_FALSE(readBool(Json::array(), "b").ok());
}

TEST(Json, FailuresNameTheirKind)
{
    // Callers branch on the kind: a missing member is often fine where a mistyped one is not.
    const Json o = parsed(R"({"b":true,"n":1,"h":3.5,"big":1e300,"neg":-2})");
    // Each case pairs a failing call with the error kind it must report; every lambda takes the
    // shared object, so parse failures and member reads fit in one table.
    const struct {
        const char *name;
        std::optional<JsonError> (*failure)(const Json &);
        JsonError::Kind kind;
    } cases[] = {
        {"cut short", [](const Json &) { return failureOf(parse("{\"a\":")); },
         JsonError::Kind::malformed},
        {"a NUL byte", [](const Json &) { return failureOf(parse(QByteArray("[1]\0", 4))); },
         JsonError::Kind::malformed},
        {"absent member", [](const Json &v) { return failureOf(readArray(v, "absent")); },
         JsonError::Kind::missing},
        {"number read as an array", [](const Json &v) { return failureOf(readArray(v, "n")); },
         JsonError::Kind::wrongType},
        {"member of an array",
         [](const Json &) { return failureOf(readObject(Json::array(), "b")); },
         JsonError::Kind::wrongType},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto failure = c.failure(o);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->kind, c.kind);
    }
    // Numbers of the right type but the wrong value.
    EXPECT_EQ(readInt(o, "h").error().kind, JsonError::Kind::invalidValue);
    EXPECT_EQ(readInt(o, "big").error().kind, JsonError::Kind::invalidValue);
    EXPECT_EQ(readUInt(o, "neg").error().kind, JsonError::Kind::invalidValue);
    EXPECT_EQ(readBool(o, "n").error().kind, JsonError::Kind::wrongType);
    EXPECT_EQ(readDouble(o, "absent").error().kind, JsonError::Kind::missing);
}

TEST(Json, ParseRefusesANulByteAnywhere)
{
    // The parser would stop at a NUL and accept the document before it.
    const QByteArray refused[] = {QByteArray("[1]\0garbage", 11), QByteArray("[1]\0", 4),
                                  QByteArray("\0[1]", 4), QByteArray("[\"a\0b\"]", 7)};
    for (const QByteArray &bytes : refused) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        EXPECT_FALSE(parse(bytes).ok());
    }
    // An escaped NUL is an ordinary character of a text.
    const Json escaped = parsed(R"(["a\u0000b"])");
    // The decoded text has the escaped NUL as its middle character, giving a length of three.
    EXPECT_EQ(asString(escaped[0], "text").value(), QString(QStringLiteral("a") + QChar(0) + u'b'));
}

TEST(Json, TextsKeepALeadingByteOrderMark)
{
    const QChar bom(0xFEFF);
    // The first element uses an escape and the other two use raw UTF-8 byte order marks; none is
    // stripped from the start of its text.
    const Json texts = parsed("[\"\\uFEFFa\", \"\xEF\xBB\xBF\", \"\xEF\xBB\xBF\xEF\xBB\xBFz\"]");
    EXPECT_EQ(asString(texts[0], "text").value(), QString(bom) + u'a');
    EXPECT_EQ(asString(texts[1], "text").value(), QString(bom));
    EXPECT_EQ(asString(texts[2], "text").value(), QString(bom) + bom + u'z');
    EXPECT_EQ(toStdString(toQString("\xEF\xBB\xBF"
                                    "b")),
              "\xEF\xBB\xBF"
              "b");
}

namespace {
// Builds depth opening brackets followed by as many closing ones, for example "[[]]" for depth 2.
QByteArray nestedArrays(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}
// Builds objects nested through the key "a" and ending in "{}", so depth 2 gives {"a":{}}.
QByteArray nestedObjects(int depth)
{
    return QByteArray("{\"a\":").repeated(depth - 1) + "{}" + QByteArray(depth - 1, '}');
}
// Follows the first element down each level, counting each non-empty container; an empty container
// at the bottom adds one more, so "[[]]" gives 2.
int depthOf(const Json &value)
{
    int deepest = 0;
    const Json *level = &value;
    while (level->is_structured() && !level->empty()) {
        ++deepest;
        level = &level->front();
    }
    return deepest + (level->is_structured() ? 1 : 0);
}
} // namespace

TEST(Json, NestingPastTheBoundIsRefusedWhileParsing)
{
    const struct {
        const char *name;
        int depth;
    } depths[] = {{"3,000,000 levels", 3'000'000},
                  {"100,000 levels", 100'000},
                  {"one past the bound", maximumDepth + 1},
                  {"exactly the bound", maximumDepth}};
    for (const auto &d : depths) {
        for (const auto &[shape, text] :
             {std::pair{"arrays", nestedArrays(d.depth)}, {"objects", nestedObjects(d.depth)}}) {
            SCOPED_TRACE(std::string(d.name) + " of " + shape);
            const auto result = parse(text);
            // Texts at or below maximumDepth must parse to exactly that depth and dump back to the
            // same bytes; deeper ones must fail as malformed with a message naming the nesting.
            if (d.depth <= maximumDepth) {
                ASSERT_TRUE(result.ok());
                EXPECT_EQ(depthOf(*result), d.depth);
                // What is handed out can be copied and written like any value.
                const Json copy = *result;
                EXPECT_EQ(dump(copy), text);
            } else {
                ASSERT_FALSE(result.ok());
                EXPECT_EQ(result.error().kind, JsonError::Kind::malformed);
                EXPECT_TRUE(result.error().message().contains(QStringLiteral("nested")));
            }
        }
    }
    // A deep text is refused even where it is cut short or followed by garbage.
    EXPECT_FALSE(parse(QByteArray(100'000, '[')).ok());
    // The bound holds while reading, so a text within the bound but followed by garbage still
    // fails on the trailing character.
    EXPECT_FALSE(parse(nestedArrays(maximumDepth) + "x").ok());
    // A reader of its own format may set a bound of its own.
    EXPECT_TRUE(parse(nestedArrays(70), 70).ok());
    EXPECT_FALSE(parse(nestedArrays(71), 70).ok());
}

TEST(Json, DroppingDeepKeepsTheShallowMembers)
{
    const QByteArray text = R"({"before":1,"deep":)" + nestedArrays(3'000'000) + R"(,"edge":)" +
                            nestedArrays(3) + R"(,"after":{"x":[true]}})";
    // With a bound of 4 that counts the outer object as level 1, "deep" keeps its arrays down to
    // level 4 and the element below is discarded. "edge" ends at level 4 and is kept whole.
    const auto result = parseDroppingDeep(text, 4);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(readInt(*result, "before").value(), 1);
    EXPECT_TRUE(result->at("deep").is_array());
    EXPECT_TRUE(result->at("deep").at(0).at(0).at(0).is_discarded());
    EXPECT_EQ(depthOf(result->at("edge")), 3);
    EXPECT_EQ(result->at("after"), Json::parse(R"({"x":[true]})"));
    // Only depth is forgiven: what is not JSON is still refused.
    EXPECT_FALSE(parseDroppingDeep(text + ",", 4).ok());
    EXPECT_FALSE(parseDroppingDeep(QByteArray("[1]\0", 4), 4).ok());
}

TEST(Json, ArraysAndObjectsAreReadInPlace)
{
    const Json o = parsed(R"({"a":[1,2],"o":{"k":"v"}})");
    // Comparing addresses shows that the array and object reads return references into the parsed
    // value rather than copies.
    EXPECT_EQ(&readArray(o, "a").value(), &o.at("a"));
    EXPECT_EQ(&readObject(o, "o").value(), &o.at("o"));
}
