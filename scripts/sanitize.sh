#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/
# (or $VINTREL_SANITIZE_DIR) and runs the offscreen tests under them. A memory error, a leak
# or undefined behaviour fails the test that caused it. Extra arguments go to ctest.
# VINTREL_JOBS sets how many compilers and tests run at once (all cores by default).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VINTREL_SANITIZE_DIR:-$root/build-sanitize}"

jobs="${VINTREL_JOBS:-$(nproc)}"

bash "$root/scripts/deps.sh"
VINTREL_JOBS="$jobs" VINTREL_BUILD_DIR="$build" bash "$root/scripts/build.sh" \
  -DVINTREL_BUILD_TESTS=ON -DVINTREL_TEST_ALLOWANCE=ON -DVINTREL_SANITIZE=ON

source "$root/scripts/sandbox.sh" sanitize
trap 'rm -rf "$sandbox"' EXIT
unset WAYLAND_DISPLAY DISPLAY

# The slow unwinder for allocations: Debian's libraries are built without frame pointers, and
# with the fast one a leak's stack ends inside the library that allocated, so it names neither
# the caller nor anything a suppression could match.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Leaks inside Debian's libraries that no caller can release; each is explained in the file.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"

echo "== offscreen tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" -LE x11 --no-tests=ignore "$@"
