#pragma once

#include <optional>

namespace vintrel {

// Whether this computer can run the on-device model. On Linux the model runs in a local model
// server, so the answer is LocalModelServerStatus's: the server answers and offers the chosen
// model. A stale answer is asked again on the way, and the new one counts from the next read.
// Tests put their own answer in place. GUI thread.
class LocalAIHardware {
public:
    LocalAIHardware() = delete;

    static bool isAppleSilicon();

    // Replaces the answer until called again with nothing.
    static void setAppleSiliconForTesting(std::optional<bool> answer);
};

} // namespace vintrel
