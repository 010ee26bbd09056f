#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How a later launch hands its arguments to the program already running for the same user and
// display (Platform/SingleInstance.h): the names of the instance's files, the message and its
// frame. Plain C++, so that the launcher, which speaks it before anything heavy is loaded,
// needs no Qt, and both sides build the same bytes from one place.
namespace vintrel::instanceProtocol {

// When no instance takes a launch, the launcher hands it on to the program itself and names
// itself in this variable of the environment, for the program to name as what users start;
// the program removes it at once.
inline constexpr char launcherVariable[] = "VINTREL_LAUNCHER";

// A message is a 4-byte big-endian length and that many bytes, at most this many.
inline constexpr std::size_t maxMessageBytes = 64 * 1024;
// What the running program answers, one byte, once it has taken a message whole.
inline constexpr char taken = '\x01';

inline std::array<char, 4> lengthPrefix(std::uint32_t length)
{
    return {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
}

// The display's name without its screen number (":0.0" and ":0" give ":0"), which keys the
// instance.
inline std::string displayKey(std::string_view display)
{
    std::string key(display);
    const std::size_t colon = key.rfind(':');
    if (colon != std::string::npos) {
        const std::size_t dot = key.find('.', colon);
        if (dot != std::string::npos)
            key.resize(dot);
    }
    return key;
}

// The name, without extension, of the lock and socket files of `key`'s instance: "instance-"
// and at most 64 bytes of the key with each byte but ASCII letters, digits, '.' and '-' made
// '_', so nothing of the key can leave the folder.
inline std::string fileBase(std::string_view key)
{
    std::string safe = "instance-";
    for (const char c : key.substr(0, 64)) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-';
        safe += kept ? c : '_';
    }
    return safe;
}

// Whether `text` is well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing past U+10FFFF.
inline bool isWellFormedUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : 0x80;  // overlong below
            high = lead == 0xed ? 0x9f : 0xbf; // surrogates above
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            low = lead == 0xf0 ? 0x90 : 0x80;  // overlong below
            high = lead == 0xf4 ? 0x8f : 0xbf; // past U+10FFFF above
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < 0x80 || next > 0xbf)
                return false;
        }
        i += length;
    }
    return true;
}

// Appends one argument, given as UTF-8, to `message`: arguments are joined by line feeds.
inline void append(std::string &message, std::string_view argument, bool first)
{
    if (!first)
        message += '\n';
    message += argument;
}

// The message for a launch's arguments (argv without the program's name) as the running
// program reads them. Built from the bytes only when the toolkit would read each argument back
// as the same bytes: well-formed UTF-8 that does not start with a byte-order mark, which it
// drops. None otherwise; the message may be longer than maxMessageBytes.
inline std::optional<std::string> messageFromArguments(int count, const char *const *arguments)
{
    std::string message;
    for (int i = 0; i < count; ++i) {
        const std::string_view argument(arguments[i]);
        if (!isWellFormedUtf8(argument) || argument.substr(0, 3) == "\xef\xbb\xbf")
            return std::nullopt;
        append(message, argument, i == 0);
    }
    return message;
}

} // namespace vintrel::instanceProtocol
