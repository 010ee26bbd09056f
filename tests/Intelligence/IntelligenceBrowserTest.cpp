/*
 * Checks the browser choices used for recognition and how the recognition switches read stored
 * preferences. The first test pins the two browser cases, their raw-value parsing, their lookups,
 * their starting status, and the title, symbol and light-scheme tint shown for each status. The
 * second gives the preferences a store backed by a file in a temporary folder and checks which
 * stored values turn a switch on.
 */
#include "Intelligence/Recognition/IntelligenceBrowser.h"
#include "Intelligence/Recognition/IntelligencePreferences.h"

#include "Design/Tokens/DesignColors.h"
#include "Design/Tokens/PeltoSuccessGreen.h"
#include "Foundation/PreferenceStore.h"
#include "support/ScopedShared.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

TEST(IntelligenceBrowser, RowsNamePathAndStatusBadge)
{
    // The array comparison pins both the order of the cases and their count of two.
    EXPECT_EQ(allCases<IntelligenceBrowser>(),
              (std::array{IntelligenceBrowser::safari, IntelligenceBrowser::chrome}));
    EXPECT_EQ(enumFromRaw<IntelligenceBrowser>("chrome"), IntelligenceBrowser::chrome);
    // Raw values match case-sensitively, so a capitalized spelling yields an empty optional.
    EXPECT_FALSE(enumFromRaw<IntelligenceBrowser>("Safari"));
    EXPECT_EQ(intelligenceBrowsers::name(IntelligenceBrowser::chrome), "Google Chrome");
    EXPECT_EQ(intelligenceBrowsers::appPath(IntelligenceBrowser::chrome), "/usr/bin/google-chrome");

    for (const IntelligenceBrowser browser : allCases<IntelligenceBrowser>()) {
        SCOPED_TRACE(rawValue(browser));
        // In the test environment every case starts at notSetUp, which is why isReady below is
        // false.
        EXPECT_EQ(IntelligenceBrowserAccess::status(browser), IntelligenceBrowserStatus::notSetUp);
        // Not installed here: the globe stands in, never a null icon.
        if (!QFileInfo::exists(intelligenceBrowsers::appPath(browser))) {
            EXPECT_FALSE(intelligenceBrowsers::icon(browser).isNull());
        }
    }
    EXPECT_FALSE(IntelligenceBrowserAccess::isReady());

    // Each row pairs a status with its expected title, symbol name and light-scheme tint; the
    // verify tint is the orange passed through textTint, not the raw orange.
    const struct {
        IntelligenceBrowserStatus status;
        const char *title, *symbol;
        QColor tint;
    } badges[] = {
        {IntelligenceBrowserStatus::notSetUp, "NOT SET UP", "circle.dotted",
         DesignColors::secondary(ColorScheme::light)},
        {IntelligenceBrowserStatus::verify, "VERIFY BROWSER", "arrow.triangle.2.circlepath",
         DesignColors::textTint(DesignColors::orange(ColorScheme::light), ColorScheme::light)},
        {IntelligenceBrowserStatus::hasAccess, "HAS ACCESS", "checkmark",
         PeltoSuccessGreen::color(ColorScheme::light)},
    };
    for (const auto &b : badges) {
        SCOPED_TRACE(b.title);
        EXPECT_EQ(intelligenceBrowsers::title(b.status), b.title);
        EXPECT_EQ(intelligenceBrowsers::systemImage(b.status), b.symbol);
        EXPECT_EQ(intelligenceBrowsers::tint(b.status, ColorScheme::light), b.tint);
    }
}

TEST(IntelligencePreferences, StoredNumbersZeroAndOneActAsSwitches)
{
    QTemporaryDir dir;
    // ScopedShared makes this store the one that the static IntelligencePreferences calls read,
    // for the length of the test.
    const vintrel::testing::ScopedShared<PreferenceStore> store(
        std::make_shared<PreferenceStore>(dir.filePath("preferences.json")));
    const QString key = "pelto.intelligence.generateMetadata";
    // Any nonzero integer reads as on and 0.0 as off, while the stored string "false" still reads
    // as on, so a string's words are not read as a Boolean.
    const struct {
        QVariant stored;
        bool reads;
    } cases[] = {{qint64(0), false}, {qint64(1), true},        {qint64(2), true},
                 {0.0, false},       {QString("false"), true}, {false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.stored.toString()));
        store->setObject(key, c.stored);
        EXPECT_EQ(IntelligencePreferences::generateMetadata(), c.reads);
    }
    // The switches that default to off read as the store reads any Boolean.
    store->setString("pelto.intelligence.regenerateTitles", "yes");
    EXPECT_TRUE(IntelligencePreferences::regenerateTitles());
    // Once the key is removed, the switch falls back to off.
    store->remove("pelto.intelligence.regenerateTitles");
    EXPECT_FALSE(IntelligencePreferences::regenerateTitles());
}
