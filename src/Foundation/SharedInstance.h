#pragma once

#include <QCoreApplication>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace vintrel {

// The program's orderly end of its process-wide objects.
namespace sharedInstances {

// Drops every default `X::shared()` made so far, the last made first, and those made while
// dropping. The program calls it once at its quit, while the application still runs, after its
// windows closed and its workers stopped; an object asked for later is made again.
void dropAll();

namespace detail {
// Called by each slot for a default it made. `tiedToApplication`: a QObject, which must not
// outlive the application object, so it is also dropped when that goes without a quit (tests).
void remember(std::function<void()> drop, bool tiedToApplication);
} // namespace detail

} // namespace sharedInstances

// The slot behind a process-wide `X::shared()`: made on first use, replaceable by tests
// through `X::setSharedForTesting`. Each type keeps its slot in a function named after it
// (`schedulerSlot()`) beside those two.
//
// A default is dropped at the program's quit by sharedInstances::dropAll(), in the reverse
// order of making, so a later one still finds those it was made with. An instance a test put
// in place belongs to the test.
template <typename T> class SharedInstance {
public:
    explicit SharedInstance(std::function<std::shared_ptr<T>()> make) : m_make(std::move(make)) {}

    T &get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_instance) {
            m_instance = m_make();
            T *made = m_instance.get();
            sharedInstances::detail::remember([this, made] { drop(made); },
                                              std::is_base_of_v<QObject, T>);
        }
        return *m_instance;
    }
    // Null brings back the default, made again on next use.
    void replace(std::shared_ptr<T> instance)
    {
        std::shared_ptr<T> old;
        {
            std::lock_guard lock(m_mutex);
            old = std::exchange(m_instance, std::move(instance));
        }
        // `old` goes outside the lock, in case its destructor reaches for the slot.
    }

private:
    // Drops `made` if it is still the one in place.
    void drop(T *made)
    {
        std::shared_ptr<T> old;
        {
            std::lock_guard lock(m_mutex);
            if (m_instance.get() == made)
                old = std::exchange(m_instance, nullptr);
        }
    }

    std::mutex m_mutex;
    std::function<std::shared_ptr<T>()> m_make;
    std::shared_ptr<T> m_instance;
};

} // namespace vintrel
