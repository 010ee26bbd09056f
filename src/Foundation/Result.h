#pragma once

#include <utility>
#include <variant>

namespace vintrel {

// Either a value or a typed error that carries its own message. Errors are values here:
// callers decide what to show, nothing is thrown across layers.
template <typename T, typename E> class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return std::get<0>(m_state); }
    T &value() & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    const E &error() const { return std::get<1>(m_state); }

    const T *operator->() const { return &value(); }
    const T &operator*() const & { return value(); }

private:
    std::variant<T, E> m_state;
};

// A reference to a value held elsewhere (a member of a parsed document, say), so that reading
// it copies nothing. The holder must outlive the result; a temporary cannot be taken.
template <typename T, typename E> class [[nodiscard]] Result<T &, E> {
public:
    Result(T &value) : m_state(std::in_place_index<0>, &value) {}
    Result(T &&value) = delete;
    Result(E error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T &value() const { return *std::get<0>(m_state); }
    const E &error() const { return std::get<1>(m_state); }

    T *operator->() const { return &value(); }
    T &operator*() const { return value(); }

private:
    std::variant<T *, E> m_state;
};

// For operations that produce nothing but may fail.
struct Done {};

} // namespace vintrel
