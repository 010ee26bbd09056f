/*
 * Checks that typed preference keys read and write a PreferenceStore through their own rule:
 * fallbacks, limits, wrong stored types, older texts for a choice, and custom encoders. The keys
 * namespace declares each rule once, and the fixture gives every test a fresh store file in a
 * temporary folder. The read test stores a raw value for each case, reads it through the key, and
 * then checks that the raw value is unchanged. The write test checks what each rule stores or
 * refuses. The last test works through the shared store, following changes and using a prefixed
 * key family.
 */
#include "Foundation/Preference.h"

#include "support/ScopedShared.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace vintrel;

namespace {
// Values for the Choice preference; the texts that are stored for them come from the EnumTable
// specialization below.
enum class Fruit { apple, pear, plum };
} // namespace

// Maps each Fruit to its stored text; matching is exact, so "Plum" is not plum and reads as the
// fallback pear.
template <> struct vintrel::EnumTable<Fruit> {
    static constexpr std::array<EnumCase<Fruit>, 3> cases{{
        {Fruit::apple, "apple"},
        {Fruit::pear, "pear"},
        {Fruit::plum, "plum"},
    }};
};

namespace {

// Positive numbers as their decimal text; anything else does not encode.
std::optional<QByteArray> encodeCount(const int &count)
{
    // Because of the nullopt, set refuses zero and negatives: count.set(-1) returns false and
    // leaves "5" stored.
    return count > 0 ? std::optional(QByteArray::number(count)) : std::nullopt;
}

// Bytes that toInt cannot read, such as "x", give nullopt, and the key then reads as 0 since it
// has no fallback.
std::optional<int> decodeCount(const QByteArray &bytes)
{
    bool ok = false;
    const int count = bytes.toInt(&ok);
    return ok ? std::optional(count) : std::nullopt;
}

// A table declared as a subsystem would declare its own.
namespace keys {
// Lets a stored "pomme" still read as apple.
constexpr std::array<preference::OlderText<Fruit>, 1> olderFruits{{{"pomme", Fruit::apple}}};

// Flag reads any stored integer other than 0 as true ("flag: 2"), while a text is a wrong type and
// gives the fallback.
constexpr Preference<preference::Flag> strict{"strict", {.fallback = true}};
// Unlike Flag, text is accepted: "no" reads as false.
constexpr Preference<preference::LenientFlag> lenient{"lenient", {.fallback = true}};
// Reads clamp into [1, 12], so 0.5 reads 1 and 99 reads 12, but set stores 50 as it is; text "8"
// and true read as the fallback 4.
constexpr Preference<preference::Number> width{"width", {.fallback = 4, .low = 1, .high = 12}};
// No limits, so 1e6 reads back unchanged.
constexpr Preference<preference::Number> strength{"strength", {.fallback = 0.5}};
// A fraction is made whole on read (2.5 reads 3), -4 clamps to 1, and clampOnWrite makes set(99)
// store 30.
constexpr Preference<preference::WholeNumber> seconds{
    "seconds", {.fallback = 3, .low = 1, .high = 30, .clampOnWrite = true}};
// Zero falls back to 20000, while a text of digits such as "5000" is accepted.
constexpr Preference<preference::PositiveInteger> height{"height", {.fallback = 20000}};
// An empty stored text is kept; only a non-text value falls back.
constexpr Preference<preference::Text> label{"label", {.fallback = "Text"}};
// Fallback is a function; an empty stored text gives "/default", other text such as "~/Shots"
// comes back unexpanded.
constexpr Preference<preference::Folder> folder{
    "folder", {.fallback = [] { return QStringLiteral("/default"); }}};
// Reads the stored text via EnumTable or olderFruits; other case, numbers or unknown texts give
// pear.
constexpr Preference<preference::Choice<Fruit>> fruit{
    "fruit", {.fallback = Fruit::pear, .olderTexts = olderFruits}};
// No fallback: value is optional, a stored text reads as nothing, and set(nullopt) removes the
// key.
constexpr Preference<preference::Bytes> blob{"blob", {}};
// Stores whatever encode returns and reads through decode.
constexpr Preference<preference::Encoded<int>> count{
    "count", {.decode = &decodeCount, .encode = &encodeCount}};
// Flags sharing the prefix "off_": key("region") is "off_region", and owns() recognises only
// prefixed names.
constexpr PreferenceFamily<preference::LenientFlag> off{"off_", {}};
} // namespace keys

// m_dir is declared before m_store so it is built first and filePath names a real folder when the
// store is made.
class PreferenceTableTest : public ::testing::Test {
protected:
    PreferenceTableTest() : m_store(m_dir.filePath("preferences.json")) {}

    QTemporaryDir m_dir;
    PreferenceStore m_store;
};

} // namespace

TEST_F(PreferenceTableTest, EachRuleReadsDefaultsLimitsAndWrongTypes)
{
    PreferenceStore &store = m_store;
    // Converts the enum to int so it compares with the int expectations in the table.
    const auto fruit = [&] { return QVariant(int(keys::fruit.value(store))); };
    // A missing value becomes an invalid QVariant so it equals the {} expectation.
    const auto blob = [&] {
        const auto bytes = keys::blob.value(store);
        return bytes ? QVariant(*bytes) : QVariant();
    };
    struct Case {
        const char *what;
        QString key;
        QVariant stored; // invalid: nothing stored
        std::function<QVariant()> read;
        QVariant expected;
    };
    const Case cases[] = {
        {"flag: default", "strict", {}, [&] { return QVariant(keys::strict.value(store)); }, true},
        {"flag: 0", "strict", qint64(0), [&] { return QVariant(keys::strict.value(store)); },
         false},
        {"flag: 2", "strict", qint64(2), [&] { return QVariant(keys::strict.value(store)); }, true},
        {"flag: text", "strict", "no", [&] { return QVariant(keys::strict.value(store)); }, true},
        {"lenient: default",
         "lenient",
         {},
         [&] { return QVariant(keys::lenient.value(store)); },
         true},
        {"lenient: text", "lenient", "no", [&] { return QVariant(keys::lenient.value(store)); },
         false},
        {"number: default", "width", {}, [&] { return QVariant(keys::width.value(store)); }, 4.0},
        {"number: below", "width", 0.5, [&] { return QVariant(keys::width.value(store)); }, 1.0},
        {"number: above", "width", qint64(99), [&] { return QVariant(keys::width.value(store)); },
         12.0},
        {"number: text", "width", "8", [&] { return QVariant(keys::width.value(store)); }, 4.0},
        {"number: Boolean", "width", true, [&] { return QVariant(keys::width.value(store)); }, 4.0},
        {"number: unclamped", "strength", 1e6,
         [&] { return QVariant(keys::strength.value(store)); }, 1e6},
        {"whole: fraction", "seconds", 2.5,
         [&] { return QVariant(qint64(keys::seconds.value(store))); }, qint64(3)},
        {"whole: integral double", "seconds", 7.0,
         [&] { return QVariant(qint64(keys::seconds.value(store))); }, qint64(7)},
        {"whole: below", "seconds", qint64(-4),
         [&] { return QVariant(qint64(keys::seconds.value(store))); }, qint64(1)},
        {"positive: zero", "height", qint64(0),
         [&] { return QVariant(qint64(keys::height.value(store))); }, qint64(20000)},
        {"positive: text of digits", "height", "5000",
         [&] { return QVariant(qint64(keys::height.value(store))); }, qint64(5000)},
        {"text: default", "label", {}, [&] { return QVariant(keys::label.value(store)); }, "Text"},
        {"text: empty stays", "label", "", [&] { return QVariant(keys::label.value(store)); }, ""},
        {"text: number", "label", qint64(3), [&] { return QVariant(keys::label.value(store)); },
         "Text"},
        {"folder: empty", "folder", "", [&] { return QVariant(keys::folder.value(store)); },
         "/default"},
        {"folder: as it stands", "folder", "~/Shots",
         [&] { return QVariant(keys::folder.value(store)); }, "~/Shots"},
        {"choice: default", "fruit", {}, fruit, int(Fruit::pear)},
        {"choice: raw value", "fruit", "plum", fruit, int(Fruit::plum)},
        {"choice: another case", "fruit", "Plum", fruit, int(Fruit::pear)},
        {"choice: older text", "fruit", "pomme", fruit, int(Fruit::apple)},
        {"choice: number", "fruit", qint64(0), fruit, int(Fruit::pear)},
        {"bytes: missing", "blob", {}, blob, {}},
        {"bytes: text", "blob", "abc", blob, {}},
        {"encoded: decodes", "count", QByteArray("12"),
         [&] { return QVariant(keys::count.value(store)); }, 12},
        {"encoded: does not decode", "count", QByteArray("x"),
         [&] { return QVariant(keys::count.value(store)); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with the key removed, so a value left by an earlier case for the same
        // key cannot leak in.
        store.remove(c.key);
        // An invalid stored variant means the case reads with the key absent.
        if (c.stored.isValid()) {
            ASSERT_TRUE(store.setObject(c.key, c.stored));
        }
        EXPECT_EQ(c.read(), c.expected);
        // Fallbacks and clamped reads must leave the raw stored value, or its absence, untouched.
        EXPECT_EQ(store.object(c.key), c.stored) << "reading never rewrites";
    }
}

TEST_F(PreferenceTableTest, WritesFollowTheirRule)
{
    PreferenceStore &store = m_store;
    // 50 is outside width's [1, 12], yet set succeeds and stores 50.0 because Number clamps only
    // on read.
    EXPECT_TRUE(keys::width.set(store, 50));
    EXPECT_EQ(store.object("width"), QVariant(50.0)) << "stored unclamped";
    EXPECT_FALSE(keys::width.set(store, std::nan("")));
    EXPECT_TRUE(keys::seconds.set(store, 99));
    EXPECT_EQ(store.object("seconds"), QVariant(qint64(30))) << "clamped on write";
    EXPECT_TRUE(keys::fruit.set(store, Fruit::plum));
    EXPECT_EQ(store.object("fruit"), QVariant("plum"));
    // A lone high surrogate is not valid text, so set fails and the key stays absent.
    EXPECT_FALSE(keys::label.set(store, QString(QChar(0xD800))));
    EXPECT_FALSE(store.contains("label"));

    ASSERT_TRUE(keys::blob.set(store, QByteArray("raw")));
    EXPECT_TRUE(keys::blob.set(store, std::nullopt));
    EXPECT_FALSE(store.contains("blob")) << "writing nothing removes the key";

    ASSERT_TRUE(keys::count.set(store, 5));
    // The refused write leaves the earlier "5" in place, which data() returns as raw bytes.
    EXPECT_FALSE(keys::count.set(store, -1)) << "does not encode";
    EXPECT_EQ(store.data("count"), QByteArray("5"));
    keys::count.remove(store);
    EXPECT_FALSE(store.contains("count"));
}

TEST_F(PreferenceTableTest, FamiliesAndFollowersUseTheSharedStoreThroughTheRule)
{
    // Installs a store in its own file as the shared one for this scope; key calls without a store
    // argument use it.
    const vintrel::testing::ScopedShared<PreferenceStore> shared(
        std::make_shared<PreferenceStore>(m_dir.filePath("shared.json")));

    QObject context;
    QList<double> widths;
    // The callback receives each change read through width's rule and lives as long as context.
    keys::width.follow(&context, [&](const double &width) { widths.append(width); });
    shared->setDouble("width", 50);
    keys::width.remove();
    // 50 arrives clamped to 12, and the removal arrives as the fallback 4.
    EXPECT_EQ(widths, (QList<double>{12, 4})) << "each value read through the rule";

    EXPECT_EQ(keys::off.key("region"), "off_region");
    EXPECT_TRUE(keys::off.owns("off_region"));
    EXPECT_FALSE(keys::off.owns("region"));
    EXPECT_TRUE(keys::off.set("region", true));
    EXPECT_EQ(shared->object("off_region"), QVariant(true));
    EXPECT_TRUE(keys::off.value("region"));
    keys::off.remove("region");
    EXPECT_FALSE(shared->contains("off_region"));
}
