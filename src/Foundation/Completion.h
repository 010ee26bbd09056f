#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vintrel {

// A callback that is called exactly once. The first call forwards its value; later calls do
// nothing. When the last copy goes away uncalled, the callback receives std::nullopt, so a
// request that was refused, replaced or forgotten still gets its answer.
template <typename T> class Completion {
public:
    using Handler = std::function<void(std::optional<T>)>;

    Completion() = default;
    explicit Completion(Handler handler) : m_state(std::make_shared<State>(std::move(handler))) {}

    void operator()(std::optional<T> value) const
    {
        if (m_state)
            m_state->fire(std::move(value));
    }
    // Answers "nothing" now rather than when the last copy goes away.
    void cancel() const { (*this)(std::nullopt); }
    // Not yet called.
    bool isPending() const { return m_state && m_state->isPending(); }

private:
    class State {
    public:
        explicit State(Handler handler) : m_handler(std::move(handler)) {}
        ~State() { fire(std::nullopt); }

        void fire(std::optional<T> value)
        {
            Handler handler;
            {
                std::lock_guard lock(m_mutex);
                handler = std::exchange(m_handler, nullptr);
            }
            if (handler)
                handler(std::move(value));
        }
        bool isPending() const
        {
            std::lock_guard lock(m_mutex);
            return bool(m_handler);
        }

    private:
        mutable std::mutex m_mutex;
        Handler m_handler;
    };

    std::shared_ptr<State> m_state;
};

} // namespace vintrel
