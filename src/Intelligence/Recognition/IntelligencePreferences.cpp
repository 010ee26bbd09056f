#include "Intelligence/Recognition/IntelligencePreferences.h"

#include "Foundation/PreferenceStore.h"

#include <QVariant>

namespace vintrel {

namespace {

const QString kGenerateMetadata = QStringLiteral("pelto.intelligence.generateMetadata");
const QString kPauseWhileRecording = QStringLiteral("pelto.intelligence.pauseWhileRecording");
const QString kRegenerateTitles = QStringLiteral("pelto.intelligence.regenerateTitles");
const QString kRegenerateSummaries = QStringLiteral("pelto.intelligence.regenerateSummaries");
const QString kUseInstalledModel = QStringLiteral("pelto.intelligence.useInstalledModel");

// Only a stored Boolean counts; anything else reads as the default.
bool readFlag(const QString &key, bool fallback)
{
    const QVariant value = PreferenceStore::shared().object(key);
    return value.typeId() == QMetaType::Bool ? value.toBool() : fallback;
}

void writeFlag(const QString &key, bool value)
{
    PreferenceStore::shared().setBool(key, value);
}

} // namespace

bool IntelligencePreferences::generateMetadata()
{
    return readFlag(kGenerateMetadata, true);
}

void IntelligencePreferences::setGenerateMetadata(bool value)
{
    writeFlag(kGenerateMetadata, value);
}

bool IntelligencePreferences::pauseWhileRecording()
{
    return readFlag(kPauseWhileRecording, true);
}

void IntelligencePreferences::setPauseWhileRecording(bool value)
{
    writeFlag(kPauseWhileRecording, value);
}

bool IntelligencePreferences::regenerateTitles()
{
    return readFlag(kRegenerateTitles, false);
}

void IntelligencePreferences::setRegenerateTitles(bool value)
{
    writeFlag(kRegenerateTitles, value);
}

bool IntelligencePreferences::regenerateSummaries()
{
    return readFlag(kRegenerateSummaries, false);
}

void IntelligencePreferences::setRegenerateSummaries(bool value)
{
    writeFlag(kRegenerateSummaries, value);
}

bool IntelligencePreferences::useInstalledModel()
{
    return readFlag(kUseInstalledModel, true);
}

void IntelligencePreferences::setUseInstalledModel(bool value)
{
    writeFlag(kUseInstalledModel, value);
}

} // namespace vintrel
