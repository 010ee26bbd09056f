#pragma once

namespace vintrel {

// The switches of AI naming, over PreferenceStore::shared(). Each getter reads the store
// afresh; nothing is cached or announced. The switches that default to on read a stored
// Boolean (or a number 0 or 1) and are on for anything else; the two that default to off use
// the store's ordinary Boolean reading. The AI naming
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
