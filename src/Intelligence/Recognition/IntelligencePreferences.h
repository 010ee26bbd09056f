#pragma once

#include "Foundation/Preference.h"

namespace vintrel {

// The key table of the AI naming switches; a view follows one through it:
// `intelligencePreferenceKeys::generateMetadata.follow(this, [this](bool on) { ... })`.
namespace intelligencePreferenceKeys {
inline constexpr Preference<preference::Flag> generateMetadata{
    "pelto.intelligence.generateMetadata", {.fallback = true}};
inline constexpr Preference<preference::Flag> pauseWhileRecording{
    "pelto.intelligence.pauseWhileRecording", {.fallback = true}};
// The two that default to off use the store's ordinary Boolean reading.
inline constexpr Preference<preference::LenientFlag> regenerateTitles{
    "pelto.intelligence.regenerateTitles", {.fallback = false}};
inline constexpr Preference<preference::LenientFlag> regenerateSummaries{
    "pelto.intelligence.regenerateSummaries", {.fallback = false}};
inline constexpr Preference<preference::Flag> useInstalledModel{
    "pelto.intelligence.useInstalledModel", {.fallback = true}};
} // namespace intelligencePreferenceKeys

// The switches of AI naming, over PreferenceStore::shared(). Each getter reads the store
// afresh (a stored Boolean, else its default); nothing is cached. The AI naming
// queue reads them each time it decides whether to name a capture; the Intelligence settings
// pane is their only writer. Safe from any thread.
class IntelligencePreferences {
public:
    IntelligencePreferences() = delete;

    // Captures get an AI title and summary ("pelto.intelligence.generateMetadata", default on).
    static bool generateMetadata();
    static void setGenerateMetadata(bool value);
    // No AI naming while a screen recording runs ("pelto.intelligence.pauseWhileRecording",
    // default on).
    static bool pauseWhileRecording();
    static void setPauseWhileRecording(bool value);
    // Stored for the pane's switches only ("pelto.intelligence.regenerateTitles" and
    // "pelto.intelligence.regenerateSummaries", default off).
    static bool regenerateTitles();
    static void setRegenerateTitles(bool value);
    static bool regenerateSummaries();
    static void setRegenerateSummaries(bool value);
    // The on-device model is used for names and summaries
    // ("pelto.intelligence.useInstalledModel", default on).
    static bool useInstalledModel();
    static void setUseInstalledModel(bool value);
};

} // namespace vintrel
