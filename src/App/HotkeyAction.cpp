/*
 * Maps each hotkey action to a numeric id, a label and a key combination. The combination in
 * effect is chosen from the disabled list, then a stored combination, then the default, in that
 * order.
 */
#include "App/HotkeyAction.h"

#include "App/CapturePreferences.h"

namespace vintrel::hotkeyActions {

namespace {
constexpr std::uint32_t defaultModifiers =
    KeyCombo::commandBit | KeyCombo::shiftBit | KeyCombo::optionBit; // 0x0B00
} // namespace

std::uint32_t id(HotkeyAction action)
{
    // An id is the enum value plus one, so an action whose value is 2 has id 3.
    return std::uint32_t(action) + 1;
}

std::optional<HotkeyAction> fromId(std::uint32_t id)
{
    // Scans every case in turn; an id that no action maps to gives none.
    for (const HotkeyAction action : allCases<HotkeyAction>()) {
        if (hotkeyActions::id(action) == id)
            return action;
    }
    return std::nullopt;
}

QString label(HotkeyAction action)
{
    return enumLabel(action);
}

KeyCombo defaultCombo(HotkeyAction action)
{
    std::uint32_t key = 0;
    switch (action) {
    case HotkeyAction::region:
        key = 21;
        break; // 4
    case HotkeyAction::window:
        key = 23;
        break; // 5
    case HotkeyAction::display:
        key = 20;
        break; // 3
    case HotkeyAction::record:
        key = 22;
        break; // 6
    case HotkeyAction::repeatArea:
        key = 15;
        break; // R
    case HotkeyAction::delayed:
        key = 2;
        break; // D
    case HotkeyAction::scrolling:
        key = 1;
        break; // S
    case HotkeyAction::ocr:
        key = 28;
        break; // 8
    case HotkeyAction::frontWindow:
        key = 19;
        break; // 2
    case HotkeyAction::translate:
        key = 17;
        break; // T
    }
    // Every default has the same modifier set and differs only in its key code.
    return KeyCombo{key, defaultModifiers};
}

KeyCombo effectiveCombo(HotkeyAction action)
{
    const QString raw = rawText(action);
    // Checked first, so a disabled action yields an empty combination even when a combination is
    // stored for it.
    if (CapturePreferences::isHotkeyDisabled(raw))
        return {};
    if (const auto stored = CapturePreferences::hotkey(raw))
        return *stored;
    return defaultCombo(action);
}

} // namespace vintrel::hotkeyActions
