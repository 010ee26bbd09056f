#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace vintrel::testing {

// The instances that guards of one slot put in place, innermost last.
template <typename Slot> std::vector<std::shared_ptr<Slot>> &scopedSharedStack()
{
    static std::vector<std::shared_ptr<Slot>> stack;
    return stack;
}

// Puts an instance in `Slot::shared()` for the length of a scope, through
// `Slot::setSharedForTesting`, and on leaving puts back what was there: the instance of an
// enclosing guard, else the default. `Instance` is the type the test reaches through the
// guard, usually a fake:
//
//     ScopedShared<Clipboard, FakeClipboard> clipboard;   // a new FakeClipboard
//     ScopedShared<RedactTileCache> tiles(std::make_shared<FailingRedactTiles>());
//     clipboard->accepts = false;
//
// Guards are made and left on the test's thread, innermost first, as scopes are.
template <typename Slot, typename Instance = Slot> class ScopedShared {
    static_assert(std::is_base_of_v<Slot, Instance>, "the instance must fit the slot");

public:
    ScopedShared() requires std::is_default_constructible_v<Instance>
        : ScopedShared(std::make_shared<Instance>())
    {
    }
    explicit ScopedShared(std::shared_ptr<Instance> instance) : m_instance(std::move(instance))
    {
        scopedSharedStack<Slot>().push_back(m_instance);
        Slot::setSharedForTesting(m_instance);
    }
    ~ScopedShared()
    {
        auto &stack = scopedSharedStack<Slot>();
        stack.pop_back();
        Slot::setSharedForTesting(stack.empty() ? nullptr : stack.back());
    }
    ScopedShared(const ScopedShared &) = delete;
    ScopedShared &operator=(const ScopedShared &) = delete;

    Instance &operator*() const { return *m_instance; }
    Instance *operator->() const { return m_instance.get(); }
    const std::shared_ptr<Instance> &get() const { return m_instance; }

private:
    std::shared_ptr<Instance> m_instance;
};

} // namespace vintrel::testing
