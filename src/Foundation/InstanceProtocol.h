#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include <unistd.h>

// How a later launch hands its arguments to the program already running for the same user and
// display (Platform/SingleInstance.h): the names of the instance's files, the message and its
// frame. Plain C++, so that the launcher, which speaks it before anything heavy is loaded,
// needs no Qt, and both sides build the same bytes from one place.
namespace vintrel::instanceProtocol {

// When no instance takes a launch, the launcher hands it on to the program itself and names
// itself in this variable of the environment, for the program to name as what users start;
// the program removes it at once.
inline constexpr char launcherVariable[] = "VINTREL_LAUNCHER";
// When the launcher ends a launch it cannot finish, it becomes the program only to tell the
// user why, with the reason in this variable: the program shows it where the user looks and
// ends, starting nothing.
inline constexpr char refusalVariable[] = "VINTREL_REFUSAL";

// A message is a 4-byte big-endian length and that many bytes, at most this many.
inline constexpr std::size_t maxMessageBytes = 64 * 1024;
// What the running program answers, one byte, once it has taken a message whole.
inline constexpr char taken = '\x01';

// How long a running program may take to answer a later launch, on a busy machine.
inline constexpr std::chrono::milliseconds answerTimeout{5000};
// How long the program may take from its launch until it answers later launches: the tray,
// the hotkeys and the history are set up first. A later launch gives a holder that started
// less than this long ago the rest of this time before it calls the holder hung.
inline constexpr std::chrono::milliseconds startUpBound{30000};

// What /proc tells of the process that holds the instance.
struct HolderProcess {
    bool stopped = false;             // stopped by a signal or a tracer
    std::chrono::milliseconds age{0}; // since the process was launched
};

namespace detail {

// The state letter and the start time (clock ticks since boot) in /proc/<process>/stat.
inline std::optional<std::pair<std::string, unsigned long long>>
statusOf(const std::string &process)
{
    std::ifstream file("/proc/" + process + "/stat");
    std::string stat;
    if (!std::getline(file, stat))
        return std::nullopt;
    // The command name, in parentheses, may hold spaces and parentheses of its own.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    fields >> state;
    // Fields 4 to 21 come before the start time.
    std::string skipped;
    for (int i = 0; i < 18; ++i)
        fields >> skipped;
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks))
        return std::nullopt;
    return std::pair{state, startTicks};
}

} // namespace detail

// The state and age of process `processId`; none when it is gone or cannot be read. The age
// is taken against this process's own start, so no clock of a container can skew it.
inline std::optional<HolderProcess> describeProcess(long processId)
{
    if (processId <= 0)
        return std::nullopt;
    const auto holder = detail::statusOf(std::to_string(processId));
    const auto self = detail::statusOf("self");
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!holder || !self || ticksPerSecond <= 0)
        return std::nullopt;
    const unsigned long long ticks =
        self->second > holder->second ? self->second - holder->second : 0;
    return HolderProcess{holder->first == "T" || holder->first == "t",
                         std::chrono::milliseconds(std::int64_t(ticks * 1000 / ticksPerSecond))};
}

// How long a later launch waits for the holder `processId` (0 when it cannot be named) to take
// its message: a holder still within its start-up is given the rest of that time, any other
// answerTimeout.
inline std::chrono::milliseconds handOverTimeout(long processId)
{
    const auto holder = describeProcess(processId);
    if (!holder || holder->stopped)
        return answerTimeout;
    return std::max(answerTimeout, startUpBound - holder->age);
}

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

// At most 64 bytes of `text` with each byte but ASCII letters, digits, '.' and '-' made '_':
// behind a prefix of its own, a part of a file name that cannot lead out of its folder.
inline std::string portableName(std::string_view text)
{
    std::string safe;
    for (const char c : text.substr(0, 64)) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-';
        safe += kept ? c : '_';
    }
    return safe;
}

// The name, without extension, of the lock and socket files of `key`'s instance: "instance-"
// and the key's portableName.
inline std::string fileBase(std::string_view key)
{
    return "instance-" + portableName(key);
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
