#pragma once

#include <cstdint>

namespace vintrel {

// Typed access to the preferences of the capture history, over PreferenceStore::shared().
// Getters read the store afresh and never fail; nothing is cached. Safe from any thread, so
// the history store reads them on its own queue.
class HistoryPreferences {
public:
    HistoryPreferences() = delete;

    // "historyEnabled": true unless a Boolean is stored.
    static bool historyEnabled();
    static void setHistoryEnabled(bool value);
    // "historyRetentionDays", in days: 30 unless a whole number is stored. Returned as stored;
    // the history reads values below 1 as 1.
    static std::int64_t historyRetentionDays();
    static void setHistoryRetentionDays(std::int64_t value);
};

} // namespace vintrel
