/*
 * Each getter and setter forwards to one Preference constant in intelligencePreferenceKeys:
 * value() reads the shared store and falls back to the key's default, and set() writes it. No
 * state is kept in the class.
 */
#include "Intelligence/Recognition/IntelligencePreferences.h"

namespace vintrel {

namespace keys = intelligencePreferenceKeys;

bool IntelligencePreferences::generateMetadata()
{
    return keys::generateMetadata.value();
}

void IntelligencePreferences::setGenerateMetadata(bool value)
{
    keys::generateMetadata.set(value);
}

bool IntelligencePreferences::pauseWhileRecording()
{
    return keys::pauseWhileRecording.value();
}

void IntelligencePreferences::setPauseWhileRecording(bool value)
{
    keys::pauseWhileRecording.set(value);
}

bool IntelligencePreferences::regenerateTitles()
{
    // regenerateTitles and regenerateSummaries are LenientFlag keys, while the other three are
    // Flag keys.
    return keys::regenerateTitles.value();
}

void IntelligencePreferences::setRegenerateTitles(bool value)
{
    keys::regenerateTitles.set(value);
}

bool IntelligencePreferences::regenerateSummaries()
{
    return keys::regenerateSummaries.value();
}

void IntelligencePreferences::setRegenerateSummaries(bool value)
{
    keys::regenerateSummaries.set(value);
}

bool IntelligencePreferences::useInstalledModel()
{
    return keys::useInstalledModel.value();
}

void IntelligencePreferences::setUseInstalledModel(bool value)
{
    keys::useInstalledModel.set(value);
}

} // namespace vintrel
