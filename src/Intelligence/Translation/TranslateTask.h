#pragma once

#include <memory>

namespace vintrel {

// A mark that asynchronous translation work has been called off. Cancelling only marks: work
// under way may still finish, and each step checks the mark before it writes anything. Copies
// share one mark. GUI thread only.
class TranslateTask {
public:
    TranslateTask() : m_cancelled(std::make_shared<bool>(false)) {}

    void cancel() const { *m_cancelled = true; }
    bool isCancelled() const { return *m_cancelled; }
    bool isSameTask(const TranslateTask &other) const { return m_cancelled == other.m_cancelled; }

private:
    std::shared_ptr<bool> m_cancelled;
};

} // namespace vintrel
