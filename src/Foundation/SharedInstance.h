#pragma once

#include <QCoreApplication>
#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace vintrel {

// The slot behind a process-wide `X::shared()`: made on first use, replaceable by tests
// through `X::setSharedForTesting`. Each type keeps its slot in a function named after it
// (`schedulerSlot()`) beside those two.
//
// A default that is a QObject (windows, bus connections) must not outlive the application:
// it is dropped when the application object goes, as a child of it would be. An instance a
// test put in place belongs to the test.
template <typename T> class SharedInstance {
public:
    explicit SharedInstance(std::function<std::shared_ptr<T>()> make) : m_make(std::move(make)) {}

    T &get()
    {
        std::lock_guard lock(m_mutex);
        if (!m_instance) {
            m_instance = m_make();
            if constexpr (std::is_base_of_v<QObject, T>)
                dropWithApplication(m_instance.get());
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
    void dropWithApplication(T *made)
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QObject::connect(app, &QObject::destroyed, made, [this, made] {
            std::shared_ptr<T> old;
            {
                std::lock_guard lock(m_mutex);
                if (m_instance.get() == made)
                    old = std::exchange(m_instance, nullptr);
            }
        });
    }

    std::mutex m_mutex;
    std::function<std::shared_ptr<T>()> m_make;
    std::shared_ptr<T> m_instance;
};

} // namespace vintrel
