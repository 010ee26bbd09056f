#pragma once

#include "Foundation/Preference.h"

namespace vintrel {

// The key table of the capture history's preferences; CaptureHistoryStore reads and writes
// through it, and a view follows a key through it.
namespace historyPreferenceKeys {

// Whether recent captures are kept: on unless a Boolean false is stored.
inline constexpr Preference<preference::Flag> enabled{"historyEnabled", {.fallback = true}};
// Days a capture is kept: 30 unless a whole number is stored; below 1 reads as 1. No control
// of the program writes it.
inline constexpr Preference<preference::WholeNumber> retentionDays{"historyRetentionDays",
                                                                   {.fallback = 30, .low = 1}};

} // namespace historyPreferenceKeys
} // namespace vintrel
