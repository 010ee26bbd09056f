#include "Intelligence/Model/LocalAIHardware.h"

#include "Intelligence/Model/LocalModelServerStatus.h"

#include <atomic>

namespace vintrel {

namespace {

// -1: no test answer; 0 or 1: the answer a test set.
std::atomic<int> testAnswer{-1};

} // namespace

bool LocalAIHardware::isAppleSilicon()
{
    const int answer = testAnswer.load();
    if (answer >= 0)
        return answer == 1;
    return LocalModelServerStatus::shared().readyNow();
}

void LocalAIHardware::setAppleSiliconForTesting(std::optional<bool> answer)
{
    testAnswer.store(answer ? int(*answer) : -1);
}

} // namespace vintrel
