#pragma once

#include <QtGlobal>

// What the sanitizer build (scripts/sanitize.sh: AddressSanitizer and UndefinedBehaviorSanitizer)
// costs, for the few tests that bound time or memory: a bound that holds for the program itself
// is scaled here so that it holds under the sanitizers too, and a check that cannot be seen
// there says so.
namespace vintrel::testing::sanitizers {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool address = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool address = true;
#else
inline constexpr bool address = false;
#endif
#else
inline constexpr bool address = false;
#endif

// How many times longer a path that allocates much (Qt's network and socket classes) takes in
// the sanitizer build: AddressSanitizer's checks, fake stacks and UndefinedBehaviorSanitizer
// cost it about five times, and the slow unwinder that scripts/sanitize.sh asks for on every
// allocation (so that a leak's stack names its caller through Debian's libraries) as much again.
inline constexpr int slowdown = address ? 30 : 1;

// Freed memory that AddressSanitizer keeps from reuse, and so resident, to catch a later use of
// it: its quarantine, 256 MiB by default on 64-bit Linux, which scripts/sanitize.sh keeps.
inline constexpr qint64 quarantineBytes = address ? qint64(256) << 20 : 0;

// A hang bound in milliseconds that holds for the program itself, made to hold for it in the
// sanitizer build.
constexpr int hangBound(int ms)
{
    return ms * slowdown;
}

// A bound on the growth of resident memory that holds for the program itself, made to hold for
// it under AddressSanitizer: what is freed meanwhile stays resident in the quarantine, and every
// byte in use has an eighth of a byte of shadow beside it.
constexpr qint64 residentGrowthBound(qint64 bytes)
{
    const qint64 kept = bytes + quarantineBytes;
    return address ? kept + kept / 8 : bytes;
}

} // namespace vintrel::testing::sanitizers
