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

// A stored Boolean, or a stored number 0 or 1 (which stand for one); anything else, or
// nothing, reads as `fallback`.
bool readFlag(const QString &key, bool fallback)
{
    const QVariant value = PreferenceStore::shared().object(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Double: {
        const double number = value.toDouble();
        return number == 0 || number == 1 ? number == 1 : fallback;
    }
    default:
        return fallback;
    }
}

// The store's ordinary Boolean reading: off when missing.
bool readOffUnlessOn(const QString &key)
{
    return PreferenceStore::shared().boolValue(key);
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
    return readOffUnlessOn(kRegenerateTitles);
}

void IntelligencePreferences::setRegenerateTitles(bool value)
{
    writeFlag(kRegenerateTitles, value);
}

bool IntelligencePreferences::regenerateSummaries()
{
    return readOffUnlessOn(kRegenerateSummaries);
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
