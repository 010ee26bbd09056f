/*
 * Translates between the stored key combination form and the X keyboard. A fixed table of key
 * positions links each stored code to the X key code at the same place on a PC keyboard and to the
 * text shown for it. name, xKeyCode and storedKeyCode scan that table by stored code or by X code,
 * so a code missing from it yields a fallback name or nothing. fromKeyPress builds a combination
 * from a pressed key and its Qt modifiers, and storedBytes and fromStoredBytes pack a combination
 * into eight little-endian bytes and back.
 */
#include "App/KeyCombo.h"

#include <QtEndian>

#include <Qt>
#include <array>

namespace vintrel {

namespace {

// One key position: the stored code, the X key code at that place on a PC keyboard (the evdev
// code plus 8), the US legend the program shows, and the X key name used where no legend is
// given (keypad, F13 and above, navigation keys).
struct KeyPosition {
    // The stored key code; byCode matches on it.
    std::uint32_t code;
    // X key codes fit one byte, and X keeps them in the range 8 to 255.
    std::uint8_t x;
    const char *legend; // null where the X name is shown
    // Shown by name only where legend is null.
    const char *xName;
};

// clang-format off
constexpr std::array<KeyPosition, 101> positions{{
    {0, 38, "A", "a"}, {11, 56, "B", "b"}, {8, 54, "C", "c"}, {2, 40, "D", "d"},
    {14, 26, "E", "e"}, {3, 41, "F", "f"}, {5, 42, "G", "g"}, {4, 43, "H", "h"},
    {34, 31, "I", "i"}, {38, 44, "J", "j"}, {40, 45, "K", "k"}, {37, 46, "L", "l"},
    {46, 58, "M", "m"}, {45, 57, "N", "n"}, {31, 32, "O", "o"}, {35, 33, "P", "p"},
    {12, 24, "Q", "q"}, {15, 27, "R", "r"}, {1, 39, "S", "s"}, {17, 28, "T", "t"},
    {32, 30, "U", "u"}, {9, 55, "V", "v"}, {13, 25, "W", "w"}, {7, 53, "X", "x"},
    {16, 29, "Y", "y"}, {6, 52, "Z", "z"},
    {29, 19, "0", "0"}, {18, 10, "1", "1"}, {19, 11, "2", "2"}, {20, 12, "3", "3"},
    {21, 13, "4", "4"}, {23, 14, "5", "5"}, {22, 15, "6", "6"}, {26, 16, "7", "7"},
    {28, 17, "8", "8"}, {25, 18, "9", "9"},
    {49, 65, "Space", "space"}, {36, 36, "Return", "Return"}, {48, 23, "Tab", "Tab"},
    {51, 22, "Backspace", "BackSpace"}, {53, 9, "Esc", "Escape"},
    {123, 113, "Left", "Left"}, {124, 114, "Right", "Right"}, {126, 111, "Up", "Up"},
    {125, 116, "Down", "Down"},
    {27, 20, "-", "minus"}, {24, 21, "=", "equal"}, {33, 34, "[", "bracketleft"},
    {30, 35, "]", "bracketright"}, {41, 47, ";", "semicolon"}, {39, 48, "'", "apostrophe"},
    {43, 59, ",", "comma"}, {47, 60, ".", "period"}, {44, 61, "/", "slash"},
    {42, 51, "\\", "backslash"}, {50, 49, "`", "grave"},
    {122, 67, "F1", "F1"}, {120, 68, "F2", "F2"}, {99, 69, "F3", "F3"}, {118, 70, "F4", "F4"},
    {96, 71, "F5", "F5"}, {97, 72, "F6", "F6"}, {98, 73, "F7", "F7"}, {100, 74, "F8", "F8"},
    {101, 75, "F9", "F9"}, {109, 76, "F10", "F10"}, {103, 95, "F11", "F11"},
    {111, 96, "F12", "F12"},
    // Positions without a legend in the table: named by their X key.
    {10, 94, nullptr, "less"},
    {105, 107, nullptr, "Print"}, {107, 78, nullptr, "Scroll_Lock"}, {113, 127, nullptr, "Pause"},
    {106, 194, nullptr, "F16"}, {64, 195, nullptr, "F17"}, {79, 196, nullptr, "F18"},
    {80, 197, nullptr, "F19"}, {90, 198, nullptr, "F20"},
    {114, 118, nullptr, "Insert"}, {115, 110, nullptr, "Home"}, {116, 112, nullptr, "Page_Up"},
    {117, 119, nullptr, "Delete"}, {119, 115, nullptr, "End"}, {121, 117, nullptr, "Page_Down"},
    {65, 91, nullptr, "KP_Decimal"}, {67, 63, nullptr, "KP_Multiply"}, {69, 86, nullptr, "KP_Add"},
    {71, 77, nullptr, "Num_Lock"}, {75, 106, nullptr, "KP_Divide"}, {76, 104, nullptr, "KP_Enter"},
    {78, 82, nullptr, "KP_Subtract"}, {81, 125, nullptr, "KP_Equal"},
    {82, 90, nullptr, "KP_0"}, {83, 87, nullptr, "KP_1"}, {84, 88, nullptr, "KP_2"},
    {85, 89, nullptr, "KP_3"}, {86, 83, nullptr, "KP_4"}, {87, 84, nullptr, "KP_5"},
    {88, 85, nullptr, "KP_6"}, {89, 79, nullptr, "KP_7"}, {91, 80, nullptr, "KP_8"},
    {92, 81, nullptr, "KP_9"},
}};
// clang-format on

const KeyPosition *byCode(std::uint32_t code)
{
    // A linear scan that returns the first matching entry: code 21 finds {21, 13, "4", "4"}.
    for (const KeyPosition &position : positions) {
        if (position.code == code)
            return &position;
    }
    return nullptr;
}

const KeyPosition *byXKeyCode(std::uint8_t x)
{
    // The reverse of byCode: X code 13 gives the entry with stored code 21. If two entries shared
    // an X code, the earlier one would win.
    for (const KeyPosition &position : positions) {
        if (position.x == x)
            return &position;
    }
    return nullptr;
}

} // namespace

QString KeyCombo::name(std::uint32_t keyCode)
{
    // The legend comes first: code 36 gives "Return", code 69 has no legend and gives "KP_Add",
    // and code 200 is not in the table, so it gives "Key 200".
    if (const KeyPosition *position = byCode(keyCode))
        return QString::fromLatin1(position->legend ? position->legend : position->xName);
    return QStringLiteral("Key %1").arg(keyCode);
}

QStringList KeyCombo::glyphs() const
{
    if (isEmpty())
        return {};
    QStringList parts;
    // The list order is fixed and does not follow bit order: option (0x0800) comes before shift
    // (0x0200).
    if (modifiers & commandBit)
        parts << QStringLiteral("Ctrl");
    if (modifiers & optionBit)
        parts << QStringLiteral("Alt");
    if (modifiers & shiftBit)
        parts << QStringLiteral("Shift");
    if (modifiers & controlBit)
        parts << QStringLiteral("Super");
    // The key name comes last even for key 0: {0, 0x0100} is not empty, so it shows as Ctrl and A.
    parts << name(keyCode);
    return parts;
}

QString KeyCombo::display() const
{
    if (isEmpty())
        return QStringLiteral("\u2014");
    // Key 21 with mask 0x0B00 gives "Ctrl+Alt+Shift+4".
    return glyphs().join(QLatin1Char('+'));
}

std::optional<std::uint8_t> KeyCombo::xKeyCode(std::uint32_t keyCode)
{
    // HotkeyCenter::install treats nothing here as a refusal and makes no grab attempt.
    if (const KeyPosition *position = byCode(keyCode))
        return position->x;
    return std::nullopt;
}

std::optional<std::uint32_t> KeyCombo::storedKeyCode(std::uint8_t xKeyCode)
{
    if (const KeyPosition *position = byXKeyCode(xKeyCode))
        return position->code;
    return std::nullopt;
}

std::optional<KeyCombo> KeyCombo::fromKeyPress(std::uint8_t xKeyCode, int qtModifiers)
{
    // Qt's Control maps to command, Alt to option, Shift to shift and Meta to control; other
    // flags, such as keypad, are ignored.
    std::uint32_t mask = 0;
    if (qtModifiers & Qt::ControlModifier)
        mask |= commandBit;
    if (qtModifiers & Qt::AltModifier)
        mask |= optionBit;
    if (qtModifiers & Qt::ShiftModifier)
        mask |= shiftBit;
    if (qtModifiers & Qt::MetaModifier)
        mask |= controlBit;
    // This is checked before the key lookup, so a press with no modifier yields nothing, even for
    // a key in the table.
    if (mask == 0)
        return std::nullopt;
    // X code 38 gives stored code 0 (A); with Ctrl held that is {0, 0x0100}, which is not the
    // empty combination.
    const auto code = storedKeyCode(xKeyCode);
    if (!code)
        return std::nullopt;
    return KeyCombo{*code, mask};
}

QByteArray KeyCombo::storedBytes() const
{
    // Key 36 (0x24) with mask 0x0100 gives 0x0000002400000100.
    const std::uint64_t value = (std::uint64_t(keyCode) << 32) | modifiers;
    QByteArray bytes(8, '\0');
    // The bytes are written little-endian whatever the host's byte order, so they read back the
    // same on any machine: 00 01 00 00 24 00 00 00 for the value above.
    qToLittleEndian(value, bytes.data());
    return bytes;
}

std::optional<KeyCombo> KeyCombo::fromStoredBytes(const QByteArray &bytes)
{
    // Any other length, the empty array included, gives nothing.
    if (bytes.size() != 8)
        return std::nullopt;
    const auto value = qFromLittleEndian<std::uint64_t>(bytes.constData());
    // Any 32-bit values are accepted, including codes missing from the table and unknown mask
    // bits. Such a key shows as "Key n", and xKeyCode gives nothing for it.
    return KeyCombo{std::uint32_t(value >> 32), std::uint32_t(value & 0xFFFFFFFFu)};
}

} // namespace vintrel
