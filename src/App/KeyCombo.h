#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace vintrel {

// A key combination as it is stored: a virtual key code and a modifier mask in the stored
// (Carbon) form, both 32-bit unsigned.
struct KeyCombo {
    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;

    friend bool operator==(const KeyCombo &, const KeyCombo &) = default;

    // Eight bytes: one unsigned 64-bit little-endian integer, key code in the high half and
    // modifier mask in the low half. Key 0x15 with mask 0x0B00 is 00 0B 00 00 15 00 00 00.
    QByteArray storedBytes() const;
    // Nothing unless exactly eight bytes are given.
    static std::optional<KeyCombo> fromStoredBytes(const QByteArray &bytes);
};

} // namespace vintrel
