#pragma once

#include <optional>

namespace vintrel {

// Whether this computer can run the on-device model. The model needs a runtime that Linux does
// not have, so the answer is false here; tests put their own answer in place to reach the
// model controls and the search for copies. Read afresh on every call; safe from any thread.
class LocalAIHardware {
public:
    LocalAIHardware() = delete;

    static bool isAppleSilicon();

    // Replaces the answer until called again with nothing.
    static void setAppleSiliconForTesting(std::optional<bool> answer);
};

} // namespace vintrel
