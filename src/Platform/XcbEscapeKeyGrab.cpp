/*
 * Grabs Escape on the root window through a private X connection and calls a handler when it is
 * pressed. start finds every keycode bound to Escape and the Num Lock modifier bit. It then grabs
 * each keycode under four lock combinations and records each grab that succeeds, so ungrab
 * releases exactly those. A socket notifier drains the connection's events and fires the handler
 * at most once per drain. The destructor stops the notifier before ungrabbing.
 */
#include "Platform/XcbEscapeKeyGrab.h"

#include "Platform/XcbConnection.h"

#include <xcb/xcb_keysyms.h>

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>

namespace vintrel {

namespace {

constexpr xcb_keysym_t escapeSym = 0xff1b;  // XK_Escape
constexpr xcb_keysym_t numLockSym = 0xff7f; // XK_Num_Lock

using KeySymbols = std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)>;

// Collects the keycodes bound to sym. xcb returns a malloc'd list ended by XCB_NO_SYMBOL, or null
// when no key carries the symbol, which yields an empty vector.
std::vector<xcb_keycode_t> keycodes(xcb_key_symbols_t *symbols, xcb_keysym_t sym)
{
    std::vector<xcb_keycode_t> codes;
    if (const auto found = xcbReply(xcb_key_symbols_get_keycode(symbols, sym))) {
        for (const xcb_keycode_t *code = found.get(); *code != XCB_NO_SYMBOL; ++code)
            codes.push_back(*code);
    }
    return codes;
}

// The modifier bit that Num Lock sets; Mod2 on nearly every keyboard map.
uint16_t numLockMask(XcbConnection &x, xcb_key_symbols_t *symbols)
{
    xcb_connection_t *c = x.get();
    const std::vector<xcb_keycode_t> numLock = keycodes(symbols, numLockSym);
    const auto mapping = xcbAsk<xcb_get_modifier_mapping_reply_t>(c, xcb_get_modifier_mapping_reply,
                                                                  xcb_get_modifier_mapping(c));
    if (!mapping || numLock.empty())
        return XCB_MOD_MASK_2;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.reply.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // The map has eight rows (Shift, Lock, Control, Mod1 to Mod5) of keycodes_per_modifier
    // keycodes each, with 0 marking an empty slot. The row holding a Num Lock keycode gives the
    // bit, so a match in row 4 yields 1 << 4, which is Mod2.
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            if (code != 0 && std::find(numLock.begin(), numLock.end(), code) != numLock.end())
                return uint16_t(1u << modifier);
        }
    }
    return XCB_MOD_MASK_2;
}

} // namespace

XcbEscapeKeyGrab::XcbEscapeKeyGrab(std::unique_ptr<XcbConnection> connection,
                                   std::function<void()> onPress)
    : m_x(std::move(connection)), m_onPress(std::move(onPress))
{
}

Result<std::unique_ptr<EscapeKeyGrab>, PlatformError>
XcbEscapeKeyGrab::start(std::function<void()> onPress)
{
    QString failure;
    auto connection = XcbConnection::open(&failure);
    if (!connection)
        return PlatformError{PlatformError::Kind::noConnection, failure};
    std::unique_ptr<XcbEscapeKeyGrab> grab(
        new XcbEscapeKeyGrab(std::move(connection), std::move(onPress)));
    XcbConnection &x = *grab->m_x;
    xcb_connection_t *c = x.get();

    const KeySymbols symbols(xcb_key_symbols_alloc(c), &xcb_key_symbols_free);
    if (!symbols)
        return PlatformError{
            PlatformError::Kind::failed,
            QCoreApplication::translate("PlatformError", "The keyboard map could not be read.")};
    const std::vector<xcb_keycode_t> keys = keycodes(symbols.get(), escapeSym);
    if (keys.empty())
        return PlatformError{
            PlatformError::Kind::unsupported,
            QCoreApplication::translate("PlatformError", "The keyboard has no Escape key.")};
    const uint16_t numLock = numLockMask(x, symbols.get());
    // A passive grab matches only its exact modifier state, so Escape is grabbed with no lock,
    // Caps Lock, Num Lock and both. With Num Lock on Mod2, the masks are 0, Lock, Mod2 and
    // Lock|Mod2.
    const std::vector<uint16_t> modifiers = {0, XCB_MOD_MASK_LOCK, numLock,
                                             uint16_t(XCB_MOD_MASK_LOCK | numLock)};

    for (const xcb_keycode_t key : keys) {
        for (const uint16_t modifier : modifiers) {
            const auto cookie = xcb_grab_key_checked(c, 0, x.root(), modifier, key,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (!x.check(cookie)) {
                // The destructor releases what was grabbed before.
                return PlatformError{PlatformError::Kind::failed,
                                     QCoreApplication::translate(
                                         "PlatformError", "Another program holds the Escape key.")};
            }
            // Keys and modifiers are recorded in parallel, and only after the server accepts the
            // grab. A failure part way therefore leaves the lists naming just the grabs that
            // ungrab has to undo.
            grab->m_keys.push_back(key);
            grab->m_modifiers.push_back(modifier);
        }
    }
    grab->m_notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    XcbEscapeKeyGrab *raw = grab.get();
    // The lambda holds a raw pointer. It cannot run after the object is gone, because the notifier
    // is its context and the destructor resets the notifier first.
    QObject::connect(grab->m_notifier.get(), &QSocketNotifier::activated, grab->m_notifier.get(),
                     [raw] { raw->readEvents(); });
    // Events read while waiting for the grabs' answers sit in xcb's queue, not on the socket.
    grab->readEvents();
    return std::unique_ptr<EscapeKeyGrab>(std::move(grab));
}

XcbEscapeKeyGrab::~XcbEscapeKeyGrab()
{
    m_notifier.reset();
    ungrab();
}

void XcbEscapeKeyGrab::ungrab()
{
    // No request can be sent on a broken connection, so the lists are left as they are.
    if (!m_x || m_x->broken())
        return;
    xcb_connection_t *c = m_x->get();
    for (size_t i = 0; i < m_keys.size(); ++i)
        xcb_ungrab_key(c, m_keys[i], m_x->root(), m_modifiers[i]);
    // Waits until the server has handled the ungrabs, so the key is free when this returns.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    m_keys.clear();
    m_modifiers.clear();
}

void XcbEscapeKeyGrab::readEvents()
{
    bool pressed = false;
    while (auto event = xcbReply(xcb_poll_for_event(m_x->get()))) {
        // The mask clears the bit X sets on events sent by other clients, so forwarded key presses
        // count too. Events other than key presses are dropped.
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            continue;
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event.get());
        // A press of any grabbed keycode counts, and several presses in one drain still call the
        // handler only once.
        if (std::find(m_keys.begin(), m_keys.end(), key->detail) != m_keys.end())
            pressed = true;
    }
    // Called last: the handler may end the grab and with it this object.
    if (pressed && m_onPress)
        m_onPress();
}

} // namespace vintrel
