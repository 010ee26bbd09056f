#pragma once

#include "Platform/GlobalHotkeys.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>

namespace vintrel::testing {

// Grabs as a window system keeps them; `taken` lists the X keys another client holds.
class FakeHotkeys final : public GlobalHotkeys {
public:
    struct Grab {
        std::uint8_t key;
        std::uint32_t modifiers;
    };

    bool grab(std::uint32_t id, std::uint8_t key, std::uint32_t modifiers) override
    {
        ++grabCalls;
        if (taken.count(key))
            return false;
        grabs[id] = {key, modifiers};
        return true;
    }
    void ungrab(std::uint32_t id) override { grabs.erase(id); }
    void setHandler(Handler h) override { handler = std::move(h); }

    std::map<std::uint32_t, Grab> grabs; // held now, by id
    std::set<std::uint8_t> taken;
    Handler handler;   // what a press would call
    int grabCalls = 0; // every attempt, refused ones too
};

} // namespace vintrel::testing
