#pragma once

#include "Foundation/Preference.h"

namespace vintrel {

// The update keys, each declared once with its rule and default.
namespace updatePreferenceKeys {

// Whether the launch check and the timer check by themselves.
inline constexpr Preference<preference::Flag> autoCheck{"autoCheckUpdates", {.fallback = true}};
// When the feed was last fetched, as ISO 8601 UTC text ("2024-05-01T09:30:00Z").
inline constexpr Preference<preference::Text> lastCheck{"lastUpdateCheck", {}};
// The version put off with "Later": automatic checks do not open the window for it.
inline constexpr Preference<preference::Text> suppressedVersion{"suppressedUpdateVersion", {}};

} // namespace updatePreferenceKeys

} // namespace vintrel
