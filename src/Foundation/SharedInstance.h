#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace vintrel {

// The slot behind a process-wide `X::shared()`: made on first use, replaceable by tests.
template <typename T> class SharedInstance {
public:
    explicit SharedInstance(std::function<std::shared_ptr<T>()> make) : m_make(std::move(make)) {}

    T &get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_instance)
            m_instance = m_make();
        return *m_instance;
    }
    // Null brings back the default, made again on next use.
    void replace(std::shared_ptr<T> instance)
    {
        std::lock_guard lock(m_mutex);
        m_instance = std::move(instance);
    }

private:
    std::mutex m_mutex;
    std::function<std::shared_ptr<T>()> m_make;
    std::shared_ptr<T> m_instance;
};

} // namespace vintrel
