#pragma once

#include "Platform/XcbConnection.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <thread>

namespace vintrel::testing {

// Synthetic pointer and key input through XTEST on a test's own connection, as a user's hands
// would give it: the X server routes it to whichever window the pointer is over or holds the
// keyboard.
class X11Input {
public:
    explicit X11Input(XcbConnection &x)
        : m_x(x), m_symbols(xcb_key_symbols_alloc(x.get()), &xcb_key_symbols_free)
    {
    }

    void moveTo(int x, int y)
    {
        xcb_test_fake_input(m_x.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_x.root(),
                            int16_t(x), int16_t(y), 0);
        sync();
    }
    void press(uint8_t button = 1) { send(XCB_BUTTON_PRESS, button); }
    // Returns once the server has taken the release. A window manager that focuses on click
    // (openbox does) holds the pointer frozen until it has replayed the press to the window, and
    // a press that arrives meanwhile is lost; no hand clicks again that quickly, so the next
    // click waits for the thaw, which shows as the button being up again.
    void release(uint8_t button = 1)
    {
        send(XCB_BUTTON_RELEASE, button);
        awaitButtonUp(button);
    }
    void click(int x, int y, uint8_t button = 1)
    {
        moveTo(x, y);
        press(button);
        release(button);
    }

    // Presses the keys in order and lets them go in reverse, e.g. {XK_Control_L, XK_a}.
    void chord(std::initializer_list<xcb_keysym_t> keysyms)
    {
        for (const xcb_keysym_t symbol : keysyms)
            send(XCB_KEY_PRESS, keycode(symbol));
        for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it)
            send(XCB_KEY_RELEASE, keycode(*it));
    }
    void keyDown(xcb_keysym_t symbol) { send(XCB_KEY_PRESS, keycode(symbol)); }
    void keyUp(xcb_keysym_t symbol) { send(XCB_KEY_RELEASE, keycode(symbol)); }

    // Whether another client could take the keyboard now; lets it go again at once.
    bool keyboardIsFree()
    {
        xcb_connection_t *c = m_x.get();
        const auto grab = xcbAsk<xcb_grab_keyboard_reply_t>(
            c, xcb_grab_keyboard_reply,
            xcb_grab_keyboard(c, 0, m_x.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                              XCB_GRAB_MODE_ASYNC));
        const bool free = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
        if (free)
            xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        sync();
        return free;
    }

private:
    uint8_t keycode(xcb_keysym_t symbol)
    {
        std::unique_ptr<xcb_keycode_t, decltype(&std::free)> codes(
            xcb_key_symbols_get_keycode(m_symbols.get(), symbol), &std::free);
        return codes ? codes.get()[0] : 0;
    }
    void send(uint8_t type, uint8_t detail)
    {
        xcb_test_fake_input(m_x.get(), type, detail, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
        sync();
    }
    void awaitButtonUp(uint8_t button)
    {
        if (button < 1 || button > 5)
            return;
        const uint16_t held = uint16_t(XCB_BUTTON_MASK_1 << (button - 1));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto pointer = xcbAsk<xcb_query_pointer_reply_t>(
                m_x.get(), xcb_query_pointer_reply, xcb_query_pointer(m_x.get(), m_x.root()));
            if (!pointer || !(pointer->mask & held))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // A round trip, so the server has handled the input before the test goes on.
    void sync()
    {
        free(xcb_get_input_focus_reply(m_x.get(), xcb_get_input_focus(m_x.get()), nullptr));
    }

    XcbConnection &m_x;
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> m_symbols;
};

} // namespace vintrel::testing
