#include "Intelligence/Translation/TranslateSettings.h"

#include "Intelligence/Model/LocalAIHardware.h"
#include "Intelligence/Model/LocalAIPreferences.h"
#include "ModelFixtures.h"
#include "TranslationFixture.h"
#include "support/ScopedShared.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vintrel;
using namespace vintrel::testing;

namespace {

namespace keys = translatePreferenceKeys;

class TranslateSettingsTest : public TranslationTest {
protected:
    ~TranslateSettingsTest() override { LocalAIHardware::setAppleSiliconForTesting(std::nullopt); }

    // Each call in a folder of its own.
    void installModel(bool complete)
    {
        if (!m_catalog)
            m_catalog.emplace(std::make_shared<LocalAICatalog>(smallCatalog()));
        const QString folder = m_dir.filePath(QStringLiteral("Models%1").arg(++m_installs));
        LocalAIPreferences::setModelsFolder(folder);
        writeModel(**m_catalog, (*m_catalog)->installDirectory(folder),
                   complete ? QString() : QStringLiteral("model.safetensors"));
    }

    std::optional<ScopedShared<LocalAICatalog>> m_catalog; // the small one, once a model is in
    int m_installs = 0;
};

// A build without a cloud address starts on Apertium; a stored choice is kept as it is.
TEST_F(TranslateSettingsTest, OnlyTheExactRawTextsNameAnEngineAndTheDefaultIsOneThatCanRun)
{
    struct Case {
        QString address;
        std::optional<QString> stored;
        TranslateEngineKind expected;
    };
    const QString https = QStringLiteral("https://translate.example.com/api/translate");
    const std::vector<Case> cases{
        {https, "apple", TranslateEngineKind::apple},
        {https, "localModel", TranslateEngineKind::localModel},
        {https, "cloud", TranslateEngineKind::cloud},
        {https, "Apple", TranslateEngineKind::cloud},
        {https, "deepl", TranslateEngineKind::cloud},
        {https, std::nullopt, TranslateEngineKind::cloud},
        {"http://127.0.0.1:8080/api/translate", std::nullopt, TranslateEngineKind::cloud},
        {"", std::nullopt, TranslateEngineKind::apple},
        {"", "Apple", TranslateEngineKind::apple},
        {"", "cloud", TranslateEngineKind::cloud},
        // Addresses the cloud engine would refuse leave it without one.
        {"http://translate.example.com/api/translate", std::nullopt, TranslateEngineKind::apple},
        {"https://user:secret@translate.example.com/", std::nullopt, TranslateEngineKind::apple},
        {"not a url", std::nullopt, TranslateEngineKind::apple},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.address + " / " + c.stored.value_or("(none)")).toStdString());
        keys::endpoint.set(c.address);
        if (c.stored)
            m_preferences->setString(keys::engine.key(), *c.stored);
        else
            m_preferences->remove(keys::engine.key());
        EXPECT_EQ(TranslateSettings::engine(), c.expected);
    }
    EXPECT_FALSE(TranslateSettings::autoCopy());
}

TEST_F(TranslateSettingsTest, TheTargetIsStoredAsGivenAndDefaultsToTheSystemLanguage)
{
    const std::vector<std::pair<QStringList, QString>> defaults{
        {{"C"}, "en"},
        {{"POSIX"}, "en"},
        {{}, "en"},
        {{""}, "en"},
        {{"pt_BR"}, "pt"},
        {{"nb-NO"}, "no"},
        {{"en-GB", "de"}, "en"},
        {{"zh_TW"}, "zh-Hant"},
    };
    for (const auto &[languages, expected] : defaults) {
        SCOPED_TRACE(languages.join(',').toStdString());
        EXPECT_EQ(TranslateSettings::defaultTarget(languages), expected);
    }

    const QString systemDefault = TranslateSettings::defaultTarget(QLocale::system().uiLanguages());
    EXPECT_EQ(TranslateSettings::targetLanguage(), systemDefault);
    TranslateSettings::setTargetLanguage(QStringLiteral("de-AT"));
    EXPECT_EQ(TranslateSettings::targetLanguage(), QStringLiteral("de-AT"));
    TranslateSettings::setTargetLanguage(QString());
    EXPECT_EQ(TranslateSettings::targetLanguage(), systemDefault);
}

TEST_F(TranslateSettingsTest, AnEngineThatCannotRunNeedsSetupAndIsStillTheOneUsed)
{
    struct Case {
        TranslateEngineKind stored;
        bool apertiumPairs;
        bool capableHardware;
        bool modelComplete;
        bool needsSetup;
        QString cloudAddress = QStringLiteral("https://translate.example.com/api/translate");
    };
    const std::vector<Case> cases{
        {TranslateEngineKind::cloud, false, false, false, false},
        {TranslateEngineKind::cloud, true, false, false, true, ""},
        {TranslateEngineKind::apple, true, false, false, false},
        {TranslateEngineKind::apple, true, false, false, false, ""},
        {TranslateEngineKind::apple, false, false, false, true},
        {TranslateEngineKind::localModel, false, false, true, true},
        // The model server's offering the model is enough; the models folder is not asked.
        {TranslateEngineKind::localModel, false, true, false, false},
        {TranslateEngineKind::localModel, false, true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(&c - cases.data()));
        keys::endpoint.set(c.cloudAddress);
        m_apertium->installed = c.apertiumPairs ? QStringList{"eng-spa"} : QStringList{};
        LocalAIHardware::setAppleSiliconForTesting(c.capableHardware);
        installModel(c.modelComplete);
        TranslateSettings::setEngine(c.stored);
        EXPECT_EQ(TranslateSettings::needsEngineSetup(), c.needsSetup);
        // Never another engine: a private choice must not fall back to the cloud.
        EXPECT_EQ(TranslateSettings::resolvedEngine(), c.stored);
    }
}

TEST_F(TranslateSettingsTest, TheOnDeviceModelIsOfferedOnlyOnHardwareThatCanRunIt)
{
    LocalAIHardware::setAppleSiliconForTesting(false);
    EXPECT_EQ(TranslateSettings::selectableEngines(),
              (std::vector{TranslateEngineKind::cloud, TranslateEngineKind::apple}));
    LocalAIHardware::setAppleSiliconForTesting(true);
    installModel(false);
    EXPECT_EQ(TranslateSettings::selectableEngines(),
              (std::vector{TranslateEngineKind::cloud, TranslateEngineKind::apple,
                           TranslateEngineKind::localModel}));
    // The model lives in the model server, not in the models folder.
    EXPECT_TRUE(TranslateSettings::localModelAvailable());
}

TEST_F(TranslateSettingsTest, TwentyNineTargetLanguagesSortedByEnglishName)
{
    const auto &languages = TranslateSettings::languages();
    ASSERT_EQ(languages.size(), 29u);
    for (std::size_t i = 1; i < languages.size(); ++i)
        EXPECT_LT(languages[i - 1].name, languages[i].name);
    const auto german = std::find_if(languages.begin(), languages.end(),
                                     [](const TranslateLanguage &l) { return l.id == "de"; });
    ASSERT_NE(german, languages.end());
    EXPECT_EQ(german->name, QStringLiteral("German"));
    EXPECT_EQ(languages.front().id, QStringLiteral("ar")); // Arabic
}

} // namespace
