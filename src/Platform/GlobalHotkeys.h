#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vintrel {

// System-wide key combinations: while one is grabbed, pressing it anywhere reaches this
// program instead of the application in front. GUI thread only.
class GlobalHotkeys {
public:
    enum Modifier : std::uint32_t {
        ctrl = 1u << 0,
        alt = 1u << 1,
        shift = 1u << 2,
        super = 1u << 3,
    };
    // Called on the GUI thread with the id a press belongs to, once per press: a key held
    // down and repeating does not call again.
    using Handler = std::function<void(std::uint32_t id)>;

    virtual ~GlobalHotkeys() = default;

    // Grabs the key with X key code `xKeyCode` and the `Modifier` bits in `modifiers`, with
    // Num Lock and Caps Lock on or off, under `id` (which replaces an earlier grab of that id).
    // False when another client holds the combination or no X server can be reached; nothing
    // stays grabbed then.
    virtual bool grab(std::uint32_t id, std::uint8_t xKeyCode, std::uint32_t modifiers) = 0;
    // Lets go of the grab of `id`; nothing when it holds none.
    virtual void ungrab(std::uint32_t id) = 0;
    virtual void setHandler(Handler handler) = 0;

    static GlobalHotkeys &shared();
    // Null restores the X11 implementation.
    static void setSharedForTesting(std::shared_ptr<GlobalHotkeys> hotkeys);
};

} // namespace vintrel
