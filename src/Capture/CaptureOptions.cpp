#include "Capture/CaptureOptions.h"

#include <mutex>
#include <optional>

namespace vintrel {

namespace {
std::mutex optionsMutex;
std::optional<CaptureOptions> testOptions;
} // namespace

CaptureOptions currentCaptureOptions()
{
    const std::lock_guard lock(optionsMutex);
    if (testOptions)
        return *testOptions;
    // To be wired to CapturePreferences (includeCursor, hideDesktopIcons, windowCaptureMode);
    // until then the preferences' defaults hold.
    return CaptureOptions{};
}

void setCaptureOptionsForTesting(const CaptureOptions *options)
{
    const std::lock_guard lock(optionsMutex);
    testOptions = options ? std::optional<CaptureOptions>(*options) : std::nullopt;
}

} // namespace vintrel
