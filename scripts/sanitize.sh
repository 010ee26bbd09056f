#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/
# (or $VINTREL_SANITIZE_DIR) and runs the offscreen tests under them. A memory error, a leak
# or undefined behaviour fails the test that caused it. Extra arguments go to ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VINTREL_SANITIZE_DIR:-$root/build-sanitize}"

bash "$root/scripts/deps.sh"
VINTREL_BUILD_DIR="$build" bash "$root/scripts/build.sh" \
  -DVINTREL_BUILD_TESTS=ON -DVINTREL_SANITIZE=ON

# Tests must never touch the user's own folders or settings.
sandbox="$(mktemp -d /tmp/vintrel-sanitize.XXXXXX)"
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/config" XDG_DATA_HOME="$sandbox/data"
export XDG_STATE_HOME="$sandbox/state" XDG_CACHE_HOME="$sandbox/cache" XDG_RUNTIME_DIR="$sandbox/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY DISPLAY

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leaks inside Debian's libraries that no caller can release; each is explained in the file.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"

echo "== offscreen tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" -LE x11 --no-tests=ignore "$@"
