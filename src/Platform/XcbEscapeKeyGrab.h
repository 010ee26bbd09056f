#pragma once

#include "Foundation/Result.h"
#include "Platform/DisplayServer.h"

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace vintrel {

class XcbConnection;

// A passive grab of the Escape key on the root window, held on a connection of its own whose
// events a socket notifier reads on the thread that made the grab. Every lock-key variant
// (Caps Lock, Num Lock, both) is grabbed too, so the key works whatever locks are on. The
// destructor ungrabs; should the program end without it, the X server drops the grabs of the
// closed connection.
class XcbEscapeKeyGrab final : public EscapeKeyGrab {
public:
    // Fails when no X server can be reached, Escape has no key, or another client grabbed it.
    static Result<std::unique_ptr<EscapeKeyGrab>, PlatformError>
    start(std::function<void()> onPress);
    ~XcbEscapeKeyGrab() override;

private:
    XcbEscapeKeyGrab(std::unique_ptr<XcbConnection> connection, std::function<void()> onPress);
    void ungrab();
    void readEvents();

    std::unique_ptr<XcbConnection> m_x;
    std::function<void()> m_onPress;
    std::vector<xcb_keycode_t> m_keys;
    std::vector<uint16_t> m_modifiers;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace vintrel
