/*
 * Stands in for global key monitoring: subscribe files each handler under a fresh id and returns a
 * token whose destruction removes it, and press runs the handlers filed for a key. Tokens watch
 * the monitor's shared flag only weakly, so a token that outlives the monitor leaves the freed map
 * alone.
 */
#pragma once

#include "Platform/GlobalKeyMonitor.h"

#include <map>
#include <memory>

namespace vintrel::testing {

// Global keys pressed by the test: `press` calls every handler subscribed for the key.
class FakeGlobalKeyMonitor final : public GlobalKeyMonitor {
public:
    std::unique_ptr<Subscription> subscribe(Key key, Handler handler) override
    {
        const int id = m_next++;
        m_handlers.emplace(id, Entry{key, std::move(handler)});
        return std::make_unique<Token>(*this, id, m_alive);
    }

    void press(Key key)
    {
        // Works on a copy so handlers can subscribe or unsubscribe mid-press; the count check then
        // skips any handler dropped earlier in this same press.
        const auto handlers = m_handlers;
        for (const auto &[id, entry] : handlers) {
            if (entry.key == key && m_handlers.count(id))
                entry.handler();
        }
    }
    int subscriptions() const { return int(m_handlers.size()); }

private:
    struct Entry {
        Key key;
        Handler handler;
    };
    class Token final : public Subscription {
    public:
        Token(FakeGlobalKeyMonitor &owner, int id, std::weak_ptr<bool> alive)
            : m_owner(owner), m_id(id), m_alive(std::move(alive))
        {
        }
        ~Token() override
        {
            if (!m_alive.expired())
                m_owner.m_handlers.erase(m_id);
        }

    private:
        FakeGlobalKeyMonitor &m_owner;
        int m_id;
        std::weak_ptr<bool> m_alive;
    };

    std::map<int, Entry> m_handlers;
    int m_next = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vintrel::testing
