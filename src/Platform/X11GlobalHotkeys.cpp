/*
 * Registers global hotkeys on X11 as passive key grabs on the root window, over a connection that
 * the first grab opens. open finds which modifier bits Alt, Super and Num Lock sit on, selects
 * XInput 2 raw key releases when the server speaks 2.1 or later, and wires the socket to
 * readEvents through a QSocketNotifier. grab and ungrab keep m_grabs in step with what the server
 * holds, each combination under four lock variants. readEvents matches presses against m_grabs,
 * uses m_heldKey to drop repeats, and calls the handler for each match only after the queue is
 * drained and flushed.
 */
#include "Platform/X11GlobalHotkeys.h"

#include "Foundation/SharedInstance.h"
#include "Platform/XcbConnection.h"

#include <xcb/xcb_keysyms.h>
#include <xcb/xinput.h>

#include <QSocketNotifier>

#include <array>

namespace vintrel {

namespace {

constexpr xcb_keysym_t altKeysyms[] = {0xffe9, 0xffea};   // Alt_L, Alt_R
constexpr xcb_keysym_t superKeysyms[] = {0xffeb, 0xffec}; // Super_L, Super_R
constexpr xcb_keysym_t numLockKeysym = 0xff7f;

// shared and setSharedForTesting both go through this one function-local slot, whose factory
// builds the X11 implementation.
SharedInstance<GlobalHotkeys> &globalHotkeysSlot()
{
    static SharedInstance<GlobalHotkeys> instance(
        [] { return std::make_shared<X11GlobalHotkeys>(); });
    return instance;
}

// The modifier bit (Mod1 … Mod5, or Shift, Lock, Control) whose keys include one of `keysyms`.
template <std::size_t N>
std::uint16_t maskOf(xcb_connection_t *c, xcb_key_symbols_t *symbols,
                     const xcb_get_modifier_mapping_reply_t *mapping,
                     const xcb_keysym_t (&keysyms)[N])
{
    // The reply lists keycodes_per_modifier keycodes for each of the eight modifiers in the order
    // Shift, Lock, Control, Mod1 to Mod5, so modifier m starts at index m * perModifier; with 4
    // per modifier, Mod1 (m = 3) covers indices 12 to 15.
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping);
    const int perModifier = mapping->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            // A zero keycode marks an unused slot in the modifier map.
            if (code == 0)
                continue;
            // A key counts if any of its first four keysym columns holds a wanted keysym.
            for (int column = 0; column < 4; ++column) {
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols, code, column);
                for (const xcb_keysym_t wanted : keysyms) {
                    // The first match wins and the result is a single bit, e.g. modifier 3 gives 1
                    // << 3 = 0x08 (Mod1); 0 means no key was found, and open then keeps its
                    // default.
                    if (sym == wanted)
                        return std::uint16_t(1u << modifier);
                }
            }
        }
    }
    (void)c;
    return 0;
}

// Waits until the server has handled everything sent so far, so a grab let go here is free for
// another client at once.
void sync(xcb_connection_t *c)
{
    // A GetInputFocus reply can only come back after every earlier request was processed, so
    // waiting for it is a round trip; the reply itself is freed unread.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

GlobalHotkeys &GlobalHotkeys::shared()
{
    return globalHotkeysSlot().get();
}

void GlobalHotkeys::setSharedForTesting(std::shared_ptr<GlobalHotkeys> hotkeys)
{
    globalHotkeysSlot().replace(std::move(hotkeys));
}

X11GlobalHotkeys::X11GlobalHotkeys() = default;

X11GlobalHotkeys::~X11GlobalHotkeys()
{
    // Over a broken connection nothing is sent.
    if (m_connection && !m_connection->broken()) {
        for (const auto &[id, combination] : m_grabs)
            ungrabCombination(combination);
        // xcb_ungrab_key only queues requests; the flush sends them before the connection goes.
        xcb_flush(m_connection->get());
    }
}

bool X11GlobalHotkeys::open()
{
    // Opens at most once; later calls only report whether that connection still works. After
    // readEvents drops a broken connection, m_connection is null and the next grab opens a new
    // one.
    if (m_connection)
        return !m_connection->broken();
    QString failure;
    auto connection = XcbConnection::open(&failure);
    // The failure text is not used; the caller sees only false.
    if (!connection)
        return false;
    xcb_connection_t *c = connection->get();

    // Which ModN bits Alt, Super and Num Lock sit on in this server's keymap.
    Masks masks{XCB_MOD_MASK_1, XCB_MOD_MASK_4, XCB_MOD_MASK_2};
    const auto mapping = xcbAsk<xcb_get_modifier_mapping_reply_t>(c, xcb_get_modifier_mapping_reply,
                                                                  xcb_get_modifier_mapping(c));
    // If the keymap or modifier map cannot be read, the defaults Mod1, Mod4 and Mod2 stay.
    if (xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c)) {
        if (mapping) {
            const xcb_keysym_t numLock[] = {numLockKeysym};
            if (const auto alt = maskOf(c, symbols, mapping.reply.get(), altKeysyms))
                masks.alt = alt;
            if (const auto super = maskOf(c, symbols, mapping.reply.get(), superKeysyms))
                masks.super = super;
            if (const auto lock = maskOf(c, symbols, mapping.reply.get(), numLock))
                masks.numLock = lock;
        }
        xcb_key_symbols_free(symbols);
    }
    m_masks = masks;

    // Raw releases reach us whoever has the focus; they end a held key's repeats.
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_input_id);
    if (ext && ext->present) {
        const auto version = xcbAsk<xcb_input_xi_query_version_reply_t>(
            // 2.1 and later deliver raw events to the root also while a client grabs the keyboard.
            c, xcb_input_xi_query_version_reply, xcb_input_xi_query_version(c, 2, 2));
        // Lays out an XInput event mask header followed by its mask word; mask_len 1 in the header
        // says one 32-bit word follows.
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
        // When the version is below 2.1 or the selection is refused, m_xinputOpcode stays 0 and
        // only core releases end a held key.
        if (version &&
            (version->major_version > 2 ||
             (version->major_version == 2 && version->minor_version >= 1)) &&
            connection->check(
                xcb_input_xi_select_events_checked(c, connection->root(), 1, &selection.head)))
            m_xinputOpcode = ext->major_opcode;
    }

    // The notifier fires when the socket is readable; readEvents then drains everything xcb has
    // queued.
    m_notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(c), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    // The connection is stored last, so every early return leaves m_connection null and a later
    // call tries again.
    m_connection = std::move(connection);
    return true;
}

// Maps this interface's modifier flags to X bits, with Alt and Super on the bits found by open;
// Ctrl plus Alt with Alt on Mod1 gives 0x04 | 0x08 = 0x0C.
std::uint16_t X11GlobalHotkeys::xMask(std::uint32_t modifiers) const
{
    std::uint16_t mask = 0;
    if (modifiers & ctrl)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & alt)
        mask |= m_masks.alt;
    if (modifiers & shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & super)
        mask |= m_masks.super;
    return mask;
}

bool X11GlobalHotkeys::grab(std::uint32_t id, std::uint8_t xKeyCode, std::uint32_t modifiers)
{
    // Dropping the id's old grab first means a re-grab replaces it, and a failed grab leaves the
    // id unbound.
    ungrab(id);
    // Key code 0 is AnyKey to GrabKey and would grab every key.
    if (!open() || xKeyCode == 0)
        return false;
    xcb_connection_t *c = m_connection->get();
    const Combination combination{xKeyCode, xMask(modifiers)};
    // One grab per Caps Lock and Num Lock state, so the hotkey fires whatever locks are on; Ctrl
    // (0x04) with Num Lock on Mod2 (0x10) gives masks 0x04, 0x06, 0x14 and 0x16.
    const std::array<std::uint16_t, 4> locks{0, std::uint16_t(XCB_MOD_MASK_LOCK), m_masks.numLock,
                                             std::uint16_t(XCB_MOD_MASK_LOCK | m_masks.numLock)};
    std::array<xcb_void_cookie_t, 4> cookies{};
    for (std::size_t i = 0; i < locks.size(); ++i) {
        // Asynchronous pointer and keyboard modes, so nothing freezes while the grab is active.
        cookies[i] = xcb_grab_key_checked(c, 1, m_connection->root(),
                                          std::uint16_t(combination.mask | locks[i]), xKeyCode,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    bool granted = true;
    for (const xcb_void_cookie_t cookie : cookies)
        granted = m_connection->check(cookie) && granted; // every answer read, none left queued
    if (!granted) {
        // Some variants may have been granted; a half-held combination helps nobody.
        ungrabCombination(combination);
        sync(c);
        return false;
    }
    // Recorded only when all four variants were granted.
    m_grabs[id] = combination;
    return true;
}

// Sends no replies to wait for; callers flush or sync afterwards.
void X11GlobalHotkeys::ungrabCombination(const Combination &combination)
{
    xcb_connection_t *c = m_connection->get();
    for (const std::uint16_t lock :
         {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK), m_masks.numLock,
          std::uint16_t(XCB_MOD_MASK_LOCK | m_masks.numLock)})
        xcb_ungrab_key(c, combination.keyCode, m_connection->root(),
                       std::uint16_t(combination.mask | lock));
}

void X11GlobalHotkeys::ungrab(std::uint32_t id)
{
    const auto found = m_grabs.find(id);
    // An unknown id does nothing.
    if (found == m_grabs.end())
        return;
    if (m_connection && !m_connection->broken()) {
        ungrabCombination(found->second);
        sync(m_connection->get());
    }
    // The entry goes even when the connection is broken and nothing could be sent.
    m_grabs.erase(found);
}

void X11GlobalHotkeys::readEvents()
{
    if (!m_connection)
        return;
    xcb_connection_t *c = m_connection->get();
    // All queued events are gathered first, so a release can be compared with the event after it.
    std::vector<XcbReply<xcb_generic_event_t>> events;
    while (auto event = xcbReply(xcb_poll_for_event(c)))
        events.push_back(std::move(event));
    // broken is checked after draining, since reading is what reveals a lost server.
    if (m_connection->broken()) {
        // The server went away: nothing is grabbed any more, and nothing is sent to it.
        m_notifier.reset();
        m_connection.reset();
        m_grabs.clear();
        m_heldKey.reset();
        return;
    }

    std::vector<std::uint32_t> pressed;
    // The lock bits are left out, so a press matches its combination whichever lock variant fired
    // it.
    const std::uint16_t relevant =
        XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | m_masks.alt | m_masks.super;
    // The top bit marks events sent by another client with SendEvent; masking it makes those
    // compare by type too.
    const auto typeOf = [](const xcb_generic_event_t *e) { return e->response_type & 0x7f; };
    for (std::size_t i = 0; i < events.size(); ++i) {
        const xcb_generic_event_t *event = events[i].get();
        const std::uint8_t type = typeOf(event);
        if (type == XCB_KEY_RELEASE) {
            const auto *release = reinterpret_cast<const xcb_key_release_event_t *>(event);
            // A repeat without detectable auto-repeat: a release and a press of the same key
            // at the same moment. Both are dropped; the key is still held.
            if (i + 1 < events.size() && typeOf(events[i + 1].get()) == XCB_KEY_PRESS) {
                const auto *next =
                    reinterpret_cast<const xcb_key_press_event_t *>(events[i + 1].get());
                if (next->detail == release->detail && next->time == release->time) {
                    // The press came through the grab as well, so the keyboard is handed back for
                    // it too.
                    xcb_ungrab_keyboard(c, next->time);
                    ++i;
                    continue;
                }
            }
            // A real release ends the held state, so the next press of that key counts again.
            if (m_heldKey == release->detail)
                m_heldKey.reset();
        } else if (type == XCB_KEY_PRESS) {
            const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
            // The grab made the whole keyboard ours until the key goes up: give it back now.
            xcb_ungrab_keyboard(c, press->time);
            // With detectable auto-repeat, repeats arrive as presses alone, and this drops them.
            if (m_heldKey == press->detail)
                continue; // a repeat of the key still held
            const std::uint16_t mask = press->state & relevant;
            for (const auto &[id, combination] : m_grabs) {
                // The mask must match exactly; Ctrl+Shift+K does not fire a grab registered for
                // Ctrl+K.
                if (combination.keyCode == press->detail && combination.mask == mask) {
                    pressed.push_back(id);
                    // m_heldKey is set only for a press that matched a grab.
                    m_heldKey = press->detail;
                    break;
                }
            }
        } else if (type == XCB_GE_GENERIC && m_xinputOpcode != 0) {
            const auto *generic = reinterpret_cast<const xcb_ge_generic_event_t *>(event);
            if (generic->extension != m_xinputOpcode ||
                generic->event_type != XCB_INPUT_RAW_KEY_RELEASE)
                continue;
            const auto *release =
                reinterpret_cast<const xcb_input_raw_key_release_event_t *>(generic);
            // A raw release reaches us even while another client has the focus or a keyboard grab.
            if (m_heldKey == release->detail)
                m_heldKey.reset();
        }
    }
    // Sends the queued UngrabKeyboard requests.
    xcb_flush(c);
    // Handlers run after the loop, so one that calls grab or ungrab changes m_grabs only once
    // nothing iterates it.
    for (const std::uint32_t id : pressed) {
        if (m_handler)
            m_handler(id);
    }
}

} // namespace vintrel
