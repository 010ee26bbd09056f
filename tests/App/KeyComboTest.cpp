/*
 * Checks KeyCombo's conversion between stored key codes and X key codes, its display text, and how
 * a key press becomes a combo. It also checks how hotkeyActions turns action ids, defaults, stored
 * combos and off switches into the effective combination. Stored codes and X key codes are
 * separate numberings, converted both ways by xKeyCode and storedKeyCode, and the display and
 * press tests depend on that same table.
 */
#include "App/KeyCombo.h"
#include "App/CapturePreferences.h"
#include "App/HotkeyAction.h"
#include "Foundation/PreferenceStore.h"
#include "support/ScopedShared.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vintrel;

namespace {

// The modifier bits carry other names than the display shows: commandBit displays as Ctrl and
// controlBit as Super, as the cases below assert.
constexpr std::uint32_t ctrl = KeyCombo::commandBit;
constexpr std::uint32_t alt = KeyCombo::optionBit;
constexpr std::uint32_t shift = KeyCombo::shiftBit;
constexpr std::uint32_t super = KeyCombo::controlBit;

} // namespace

TEST(KeyCombo, DisplaysLinuxNamesInAFixedOrder)
{
    struct Case {
        KeyCombo combo;
        const char *display;
    };
    // Modifiers always appear in the order Ctrl, Alt, Shift, Super, whatever bits are set. {0, 0}
    // counts as empty and shows an em dash, while code 0 with a modifier is the A key. A code with
    // no X key position falls back to "Key" and its number.
    const Case cases[] = {
        {{0, 0}, "\u2014"},
        {{0, ctrl}, "Ctrl+A"},
        {{21, ctrl | alt | shift}, "Ctrl+Alt+Shift+4"},
        {{96, ctrl | alt | shift | super}, "Ctrl+Alt+Shift+Super+F5"},
        {{36, ctrl}, "Ctrl+Return"},
        {{51, alt}, "Alt+Backspace"},
        {{53, shift}, "Shift+Esc"},
        {{123, super}, "Super+Left"},
        {{42, ctrl}, "Ctrl+\\"},
        {{117, ctrl}, "Ctrl+Delete"},  // forward delete, by its X key name
        {{105, ctrl}, "Ctrl+Print"},   // F13's place
        {{69, ctrl}, "Ctrl+KP_Add"},   // keypad
        {{200, ctrl}, "Ctrl+Key 200"}, // no key position at all
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.display);
        EXPECT_EQ(c.combo.display(), QString::fromUtf8(c.display));
    }
    EXPECT_TRUE(KeyCombo{}.glyphs().isEmpty());
    EXPECT_TRUE(KeyCombo{}.isEmpty());
    EXPECT_FALSE((KeyCombo{0, ctrl}.isEmpty()));
}

TEST(KeyCombo, KeyCodesMapToXKeyCodesByPositionBothWays)
{
    struct Case {
        std::uint32_t code;
        std::uint8_t x;
    };
    // Each pair is checked in both directions, so it passes only when xKeyCode and storedKeyCode
    // undo each other on it.
    const Case cases[] = {{0, 38},    {21, 13},   {1, 39},   {17, 28},  {36, 36},   {49, 65},
                          {51, 22},   {53, 9},    {122, 67}, {111, 96}, {105, 107}, {117, 119},
                          {123, 113}, {126, 111}, {92, 81},  {50, 49}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(KeyCombo::xKeyCode(c.code), c.x);
        EXPECT_EQ(KeyCombo::storedKeyCode(c.x), c.code);
    }
    EXPECT_FALSE(KeyCombo::xKeyCode(54).has_value());      // right command: a modifier, no key
    EXPECT_FALSE(KeyCombo::storedKeyCode(37).has_value()); // Control_L
    // Every position is listed once: no two codes share an X key.
    for (std::uint32_t code = 0; code < 128; ++code) {
        if (const auto x = KeyCombo::xKeyCode(code)) {
            EXPECT_EQ(KeyCombo::storedKeyCode(*x), code) << code;
        }
    }
}

TEST(KeyCombo, KeyPressNeedsAModifierAndAKnownKey)
{
    // fromKeyPress takes an X key code and Qt modifiers and returns stored values: X 38 becomes
    // code 0 and X 13 becomes code 21, with ControlModifier mapped to ctrl and MetaModifier to
    // super. No modifier, the keypad flag alone, or an X key without a stored code gives nothing.
    EXPECT_EQ(KeyCombo::fromKeyPress(38, Qt::ShiftModifier), (KeyCombo{0, shift}));
    EXPECT_EQ(KeyCombo::fromKeyPress(36, Qt::ControlModifier), (KeyCombo{36, ctrl}));
    EXPECT_EQ(KeyCombo::fromKeyPress(13, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier |
                                             Qt::MetaModifier),
              (KeyCombo{21, ctrl | alt | shift | super}));
    EXPECT_FALSE(KeyCombo::fromKeyPress(38, Qt::NoModifier).has_value());
    EXPECT_FALSE(KeyCombo::fromKeyPress(38, Qt::KeypadModifier).has_value());
    EXPECT_FALSE(KeyCombo::fromKeyPress(250, Qt::ControlModifier).has_value());
}

TEST(HotkeyAction, IdsDefaultsAndEffectiveCombinations)
{
    QTemporaryDir dir;
    vintrel::testing::ScopedShared<PreferenceStore> store(
        std::make_shared<PreferenceStore>(dir.filePath("preferences.json")));

    // Default keys listed in allCases order; the loop also pins the ids to that order, starting at
    // 1.
    const char *keys[] = {"4", "5", "3", "6", "R", "D", "S", "8", "2", "T"};
    int index = 0;
    for (const HotkeyAction action : allCases<HotkeyAction>()) {
        SCOPED_TRACE(rawValue(action).data());
        EXPECT_EQ(hotkeyActions::id(action), std::uint32_t(index + 1));
        EXPECT_EQ(hotkeyActions::fromId(std::uint32_t(index + 1)), action);
        EXPECT_EQ(hotkeyActions::effectiveCombo(action).display(),
                  QStringLiteral("Ctrl+Alt+Shift+") + keys[index]);
        ++index;
    }
    EXPECT_FALSE(hotkeyActions::fromId(0).has_value());
    EXPECT_FALSE(hotkeyActions::fromId(11).has_value());
    EXPECT_EQ(hotkeyActions::label(HotkeyAction::record), "Start / stop recording");

    // A stored combination replaces one default; the off switch wins over it.
    CapturePreferences::setHotkey(QStringLiteral("window"), 9, ctrl);
    EXPECT_EQ(hotkeyActions::effectiveCombo(HotkeyAction::window), (KeyCombo{9, ctrl}));
    EXPECT_EQ(hotkeyActions::effectiveCombo(HotkeyAction::region),
              hotkeyActions::defaultCombo(HotkeyAction::region));
    store->setBool(QStringLiteral("hotkeyOff_window"), true);
    EXPECT_TRUE(hotkeyActions::effectiveCombo(HotkeyAction::window).isEmpty());
}
