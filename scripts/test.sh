#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: x11-labelled tests under a private
# Xvfb with openbox, all others offscreen. Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VINTREL_BUILD_DIR:-$root/build}"

bash "$root/scripts/deps.sh"
VINTREL_BUILD_DIR="$build" bash "$root/scripts/build.sh" -DVINTREL_BUILD_TESTS=ON \
  -DVINTREL_TEST_ALLOWANCE=ON

# Tests must never touch the user's own folders or settings.
sandbox="$(mktemp -d /tmp/vintrel-test.XXXXXX)"
source "$root/scripts/xvfb.sh"
cleanup() {
  xvfb_stop
  rm -rf "$sandbox"
}
trap cleanup EXIT
export HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/config" XDG_DATA_HOME="$sandbox/data"
export XDG_STATE_HOME="$sandbox/state" XDG_CACHE_HOME="$sandbox/cache" XDG_RUNTIME_DIR="$sandbox/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY

jobs="$(nproc)"
status=0

echo "== format"
# Every C++ file of ours as clang-format writes it; run `clang-format -i` on those it names.
if ! (cd "$root" && find src tests bench tools -type f \( -name '*.cpp' -o -name '*.h' \) -print0 \
        | xargs -0 -r clang-format --dry-run -Werror); then
  echo "Some files are not formatted." >&2
  status=1
fi

echo "== offscreen tests"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" -LE x11 --no-tests=ignore) \
  | tee "$sandbox/offscreen.log" || status=1

echo "== X11 tests"
: >"$sandbox/x11.log"
# X11 tests skip themselves without a display; a server that never came up must not pass silently.
if xvfb_start 1920x1080 "$sandbox/xvfb.log" && openbox_start "$sandbox/openbox.log"; then
  (cd "$build" && env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb \
    ctest --output-on-failure -L x11 --no-tests=ignore) | tee "$sandbox/x11.log" || status=1
else
  status=1
fi

# One closing line for both runs.
read -r total failed < <(cat "$sandbox"/offscreen.log "$sandbox"/x11.log \
  | awk '/tests failed out of/ { failed += $4; total += $NF } END { print total + 0, failed + 0 }')
echo "Tests: $((total - failed)) passed, $failed failed"

if [ "$status" -ne 0 ]; then
  echo "Some tests failed." >&2
fi
exit "$status"
