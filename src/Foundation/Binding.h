#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace vintrel {

// A two-way connection to a value that lives elsewhere: `get` reads it as it is now, `set`
// writes it through its owner, which may adjust or refuse it. A view holding a binding keeps
// no copy of the value; it reads `get` again whenever it redraws.
template <typename T> struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;

    // A binding of a value held by the binding itself; for tests and previews.
    static Binding held(T initial)
    {
        auto value = std::make_shared<T>(std::move(initial));
        return {[value] { return *value; }, [value](T next) { *value = std::move(next); }};
    }
};

} // namespace vintrel
