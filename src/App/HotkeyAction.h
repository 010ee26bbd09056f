#pragma once

#include "App/KeyCombo.h"
#include "Foundation/EnumTable.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace vintrel {

// The ten commands that a global key combination starts from any application. The raw value
// keys the preferences (`hotkey_<raw>`, `hotkeyOff_<raw>`); the id, 1 to 10 in declaration
// order, names the registration.
enum class HotkeyAction {
    region,
    window,
    display,
    record,
    repeatArea,
    delayed,
    scrolling,
    ocr,
    frontWindow,
    translate
};

template <> struct EnumTable<HotkeyAction> {
    static constexpr std::array<EnumCase<HotkeyAction>, 10> cases{{
        {HotkeyAction::region, "region", "Capture area"},
        {HotkeyAction::window, "window", "Capture window"},
        {HotkeyAction::display, "display", "Capture screen"},
        {HotkeyAction::record, "record", "Start / stop recording"},
        {HotkeyAction::repeatArea, "repeatArea", "Repeat last area"},
        {HotkeyAction::delayed, "delayed", "Delayed capture"},
        {HotkeyAction::scrolling, "scrolling", "Scrolling capture"},
        {HotkeyAction::ocr, "ocr", "Copy text from screen"},
        {HotkeyAction::frontWindow, "frontWindow", "Capture front window"},
        {HotkeyAction::translate, "translate", "Translate area"},
    }};
};

namespace hotkeyActions {

// 1 to 10, in declaration order.
std::uint32_t id(HotkeyAction action);
// The action of a registration id; nothing for 0 and for 11 and above.
std::optional<HotkeyAction> fromId(std::uint32_t id);
QString label(HotkeyAction action);
// Ctrl+Alt+Shift with 4, 5, 3, 6, R, D, S, 8, 2 or T.
KeyCombo defaultCombo(HotkeyAction action);
// The combination in force, read afresh from the preferences: empty when the user switched
// the action off, else the user's own combination, else the default.
KeyCombo effectiveCombo(HotkeyAction action);

} // namespace hotkeyActions

} // namespace vintrel
