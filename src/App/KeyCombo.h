#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace vintrel {

// A key combination as it is stored: a key code and a modifier mask, both 32-bit unsigned.
// Key codes are those of the US key positions of the stored form (0 is A, 21 is 4, 36 is
// Return); each maps to the X key code of the same position, whatever layout is active.
// Modifier bits keep their stored values and show under Linux names:
//   command 0x0100 → Ctrl, shift 0x0200 → Shift, option 0x0800 → Alt, control 0x1000 → Super.
// Key 0 with no modifier is the empty combination, which stands for no shortcut.
struct KeyCombo {
    static constexpr std::uint32_t commandBit = 0x0100; // shown as Ctrl
    static constexpr std::uint32_t shiftBit = 0x0200;   // Shift
    static constexpr std::uint32_t optionBit = 0x0800;  // Alt
    static constexpr std::uint32_t controlBit = 0x1000; // Super

    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;

    friend bool operator==(const KeyCombo &, const KeyCombo &) = default;

    bool isEmpty() const { return keyCode == 0 && modifiers == 0; }
    // The modifier names in the order Ctrl, Alt, Shift, Super, then the key's name; empty for
    // the empty combination.
    QStringList glyphs() const;
    // "—" for the empty combination, else the glyphs joined by "+": "Ctrl+Alt+Shift+4".
    QString display() const;

    // The US legend of a key code ("A", "4", "Return", "F5"), else the X name of the key at that
    // position ("KP_Add", "Delete"), else "Key " and the code in decimal.
    static QString name(std::uint32_t keyCode);

    // The X key code of the key at the position a key code names; nothing for codes that name
    // no key position of a PC keyboard.
    static std::optional<std::uint8_t> xKeyCode(std::uint32_t keyCode);
    // The stored key code of the key at an X key code's position; nothing for keys without one
    // (modifiers, media keys).
    static std::optional<std::uint32_t> storedKeyCode(std::uint8_t xKeyCode);

    // The combination of a key press: the key at X key code `xKeyCode` with the held modifiers
    // (Qt::KeyboardModifiers as an integer). Nothing when no Ctrl, Alt, Shift or Super is held,
    // or the key has no stored code. Shift alone counts: Shift+A is a combination.
    static std::optional<KeyCombo> fromKeyPress(std::uint8_t xKeyCode, int qtModifiers);

    // Eight bytes: one unsigned 64-bit little-endian integer, key code in the high half and
    // modifier mask in the low half. Key 0x15 with mask 0x0B00 is 00 0B 00 00 15 00 00 00.
    QByteArray storedBytes() const;
    // Nothing unless exactly eight bytes are given.
    static std::optional<KeyCombo> fromStoredBytes(const QByteArray &bytes);
};

} // namespace vintrel
