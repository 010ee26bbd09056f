#pragma once

#include "Foundation/InstanceProtocol.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

// Where the program keeps its private runtime files: the lock and socket of its instance, the
// AI service's socket and its temporary files. Plain C++, so that the launcher looks for the
// running program exactly where the program put it.
namespace vintrel::runtimeFolder {

// What the folder's place depends on; empty for what is not set.
struct Environment {
    std::string_view runtime; // $XDG_RUNTIME_DIR
    std::string_view cache;   // $XDG_CACHE_HOME
    std::string_view home;    // $HOME, else the account's home folder
    std::string_view host;    // this computer's name
};

// Where the folder goes, and whether it is made in the user's cache folder, where the
// folders above it may have to be made too.
struct Place {
    std::string path;
    bool inCache = false;
    friend bool operator==(const Place &, const Place &) = default;
};

namespace detail {

inline bool absolute(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

// `path` without the slashes at its end, "/" staying "/".
inline std::string_view trimmed(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

inline std::string joined(std::string_view folder, std::string_view name)
{
    std::string path(trimmed(folder));
    if (path.back() != '/')
        path += '/';
    return path + std::string(name);
}

} // namespace detail

// `$XDG_RUNTIME_DIR/vintrel` when the variable holds an absolute path, as the base directory
// rules ask. Else a folder of the user's home, which no other account can make first as it
// could in the shared temporary folder: `Vintrel/runtime-<host>` in the cache folder
// (`$XDG_CACHE_HOME` when absolute, else `.cache` in the home folder). The computer's name,
// made portable, keeps apart the programs of one home that several computers share. None when
// no absolute home folder is known.
inline std::optional<Place> placeFor(const Environment &environment)
{
    if (detail::absolute(environment.runtime))
        return Place{detail::joined(environment.runtime, "vintrel"), false};
    std::string cache;
    if (detail::absolute(environment.cache))
        cache = detail::trimmed(environment.cache);
    else if (detail::absolute(environment.home))
        cache = detail::joined(environment.home, ".cache");
    else
        return std::nullopt;
    const std::string host = instanceProtocol::portableName(environment.host);
    return Place{
        detail::joined(cache, host.empty() ? "Vintrel/runtime" : "Vintrel/runtime-" + host), true};
}

// placeFor this process: its environment, its account's home folder when $HOME is not an
// absolute path, and the computer's name.
inline std::optional<Place> place()
{
    const auto variable = [](const char *name) {
        const char *value = std::getenv(name);
        return std::string_view(value ? value : "");
    };
    std::string home(variable("HOME"));
    if (!detail::absolute(home)) {
        const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(std::size_t(suggested > 0 ? suggested : 16384));
        passwd entry{};
        passwd *found = nullptr;
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
            found->pw_dir)
            home = found->pw_dir;
    }
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    return placeFor({variable("XDG_RUNTIME_DIR"), variable("XDG_CACHE_HOME"), home, host});
}

} // namespace vintrel::runtimeFolder
