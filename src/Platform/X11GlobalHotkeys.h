#pragma once

#include "Platform/GlobalHotkeys.h"

#include <QObject>

#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace vintrel {

class XcbConnection;

// Passive key grabs on the root window over a connection of its own, read on the GUI thread.
// Each combination is grabbed four times, with and without Num Lock and Caps Lock, and the
// server's answer to each is checked, so a combination another client holds is refused whole.
//
// When a grab fires, the server hands the whole keyboard to us until the key goes up; we give
// it back at once, so the command that runs (a picker, say) can take the keyboard itself. A
// held key repeats: as further presses alone (detectable auto-repeat) or as a release and a
// press of the same moment; either is taken for the key still held, and only a real release
// (core or XInput 2 raw) lets the next press count.
class X11GlobalHotkeys final : public QObject, public GlobalHotkeys {
public:
    X11GlobalHotkeys();
    ~X11GlobalHotkeys() override;

    bool grab(std::uint32_t id, std::uint8_t xKeyCode, std::uint32_t modifiers) override;
    void ungrab(std::uint32_t id) override;
    void setHandler(Handler handler) override { m_handler = std::move(handler); }

private:
    struct Combination {
        std::uint8_t keyCode = 0;
        std::uint16_t mask = 0; // X modifier mask without the lock bits
    };
    struct Masks {
        std::uint16_t alt = 0, super = 0, numLock = 0;
    };

    bool open();
    void readEvents();
    void ungrabCombination(const Combination &combination);
    std::uint16_t xMask(std::uint32_t modifiers) const;

    std::unique_ptr<XcbConnection> m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Masks m_masks;
    std::uint8_t m_xinputOpcode = 0; // 0 without XInput 2
    std::map<std::uint32_t, Combination> m_grabs;
    std::optional<std::uint8_t> m_heldKey; // the key of the last press, until it goes up
    Handler m_handler;
};

} // namespace vintrel
