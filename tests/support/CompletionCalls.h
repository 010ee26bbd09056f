#pragma once

#include <optional>
#include <utility>

namespace vintrel::testing {

// Counts the calls of a completion and keeps the last outcome.
template <typename Outcome> struct CompletionCalls {
    int count = 0;
    std::optional<Outcome> last;
    auto recorder()
    {
        return [this](Outcome outcome) {
            ++count;
            last.emplace(std::move(outcome));
        };
    }
};

} // namespace vintrel::testing
