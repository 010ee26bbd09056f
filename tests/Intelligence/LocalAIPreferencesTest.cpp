/*
 * Tests for LocalAIPreferences and IntelligencePreferences, plus LocalAIPhase's progress labels.
 * The fixture points HOME and XDG_DATA_HOME into a temporary folder and installs a PreferenceStore
 * file there through ScopedShared. Values written with m_store can then be read back through the
 * static preference functions, and the reverse.
 */
#include "Intelligence/Model/LocalAIPreferences.h"
#include "Intelligence/Model/LocalAIPhase.h"
#include "Intelligence/Recognition/IntelligencePreferences.h"

#include "Foundation/PreferenceStore.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedShared.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {

class LocalAIPreferencesTest : public ::testing::Test {
protected:
    // Both environment values and the store are restored when the fixture members go out of scope.
    LocalAIPreferencesTest()
        : m_home("HOME", QFile::encodeName(m_dir.filePath("home"))),
          m_data("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("home/.local/share"))),
          m_store(std::make_shared<PreferenceStore>(m_dir.filePath("preferences.json")))
    {
        QDir().mkpath(m_dir.filePath("home"));
    }

    QTemporaryDir m_dir;
    ScopedEnvironment m_home;
    ScopedEnvironment m_data;
    vintrel::testing::ScopedShared<PreferenceStore> m_store;
};

} // namespace

TEST_F(LocalAIPreferencesTest, ModelsFolderFallsBackToTheDefaultAndStoresAPlainPath)
{
    const QString home = QDir::homePath();
    ASSERT_EQ(home, m_dir.filePath("home"));
    // With no stored value, the folder lies under XDG_DATA_HOME.
    EXPECT_EQ(LocalAIPreferences::modelsFolder(), home + "/.local/share/Vintrel/Models");
    EXPECT_EQ(LocalAIPreferences::displayPath(), "~/.local/share/Vintrel/Models");
    // Asking for the default folder does not create it.
    EXPECT_FALSE(QFileInfo::exists(LocalAIPreferences::modelsFolder()));

    // An empty stored string counts as unset and falls back to the default.
    m_store->setString("pelto.localAI.modelsFolder", "");
    EXPECT_EQ(LocalAIPreferences::modelsFolder(), LocalAIPreferences::defaultModelsFolder());

    // The path is stored as given, and a path outside home is shown unchanged.
    LocalAIPreferences::setModelsFolder("/mnt/Data/AI");
    EXPECT_EQ(m_store->string("pelto.localAI.modelsFolder"), "/mnt/Data/AI");
    EXPECT_EQ(LocalAIPreferences::modelsFolder(), "/mnt/Data/AI");
    EXPECT_EQ(LocalAIPreferences::displayPath(), "/mnt/Data/AI");

    EXPECT_FALSE(LocalAIPreferences::setupSeen());
    LocalAIPreferences::setSetupSeen(true);
    EXPECT_TRUE(LocalAIPreferences::setupSeen());
}

TEST_F(LocalAIPreferencesTest, ShortenedWritesOnlyTheHomeFolderAsTilde)
{
    const QString home = QDir::homePath();
    const struct {
        QString path, expected;
    } cases[] = {
        {home, "~"},
        {home + "/Models", "~/Models"},
        {home + "a/Models", home + "a/Models"},
        {"/opt/models", "/opt/models"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.path));
        EXPECT_EQ(LocalAIPreferences::shortened(c.path), c.expected);
    }
}

TEST_F(LocalAIPreferencesTest, IntelligenceSwitchesReadTheirDefaultsUntilABooleanIsStored)
{
    const struct {
        const char *key;
        bool (*get)();
        void (*set)(bool);
        bool fallback;
    } cases[] = {
        {"pelto.intelligence.generateMetadata", &IntelligencePreferences::generateMetadata,
         &IntelligencePreferences::setGenerateMetadata, true},
        {"pelto.intelligence.pauseWhileRecording", &IntelligencePreferences::pauseWhileRecording,
         &IntelligencePreferences::setPauseWhileRecording, true},
        {"pelto.intelligence.regenerateTitles", &IntelligencePreferences::regenerateTitles,
         &IntelligencePreferences::setRegenerateTitles, false},
        {"pelto.intelligence.regenerateSummaries", &IntelligencePreferences::regenerateSummaries,
         &IntelligencePreferences::setRegenerateSummaries, false},
        {"pelto.intelligence.useInstalledModel", &IntelligencePreferences::useInstalledModel,
         &IntelligencePreferences::setUseInstalledModel, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.get(), c.fallback);
        // A stored string is not a boolean, so the default still applies.
        m_store->setString(c.key, "no");
        EXPECT_EQ(c.get(), c.fallback);
        c.set(!c.fallback);
        // The setter stores a real boolean, which replaces the default from then on.
        EXPECT_EQ(m_store->object(c.key), QVariant(!c.fallback));
        EXPECT_EQ(c.get(), !c.fallback);
    }
}

TEST(LocalAIPhaseTest, TransferLabelsFractionsAndEquality)
{
    const struct {
        LocalAIPhase phase;
        QString label;
        std::optional<double> fraction;
    } cases[] = {
        {LocalAIPhase::downloading(0), "Downloading…", 0.0},
        {LocalAIPhase::downloading(0.004), "Downloading… 0%", 0.004},
        {LocalAIPhase::downloading(0.29), "Downloading… 28%", 0.29},
        {LocalAIPhase::downloading(0.5), "Downloading… 50%", 0.5},
        {LocalAIPhase::downloading(0.999), "Downloading… 99%", 0.999},
        {LocalAIPhase::downloading(1.0), "Downloading… 100%", 1.0},
        {LocalAIPhase::downloading(7.0), "Downloading… 100%", 1.0},
        {LocalAIPhase::downloading(std::nan("")), "Downloading…", 0.0},
        {LocalAIPhase::copying(0.257), "Copying… 25%", 0.257},
        {LocalAIPhase::copying(-1), "Copying…", 0.0},
        {LocalAIPhase::idle(), "", std::nullopt},
        {LocalAIPhase::downloaded(), "", std::nullopt},
        {LocalAIPhase::failed("disk full"), "", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.label));
        EXPECT_EQ(c.phase.transferLabel(), c.label);
        EXPECT_EQ(c.phase.transferFraction(), c.fraction);
        // Only the transfer kinds are busy, and only they have a fraction.
        EXPECT_EQ(c.phase.isBusy(), c.fraction.has_value());
    }
    EXPECT_EQ(LocalAIPhase::downloading(0.5), LocalAIPhase::downloading(0.5));
    EXPECT_NE(LocalAIPhase::downloading(0.5), LocalAIPhase::downloading(0.51));
    // Equality compares kind as well as fraction.
    EXPECT_NE(LocalAIPhase::downloading(0.5), LocalAIPhase::copying(0.5));
    EXPECT_EQ(LocalAIPhase::failed("a"), LocalAIPhase::failed("a"));
    EXPECT_NE(LocalAIPhase::failed("a"), LocalAIPhase::failed("b"));
}
