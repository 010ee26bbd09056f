#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: x11-labelled tests under a private
# Xvfb with openbox, all others offscreen. Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VINTREL_BUILD_DIR:-$root/build}"

bash "$root/scripts/deps.sh"
VINTREL_BUILD_DIR="$build" bash "$root/scripts/build.sh" -DVINTREL_BUILD_TESTS=ON

# Tests must never touch the user's own folders or settings.
sandbox="$(mktemp -d /tmp/vintrel-test.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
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

echo "== offscreen tests"
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" -LE x11 --no-tests=ignore) \
  | tee "$sandbox/offscreen.log" || status=1

echo "== X11 tests"
# A free display number, so parallel runs on one machine do not meet.
n=$((90 + RANDOM % 400))
while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
display=":$n"
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >"$sandbox/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
  sleep 0.1
done
# X11 tests skip themselves without a display; a server that never came up must not pass silently.
if ! DISPLAY="$display" xdpyinfo >/dev/null 2>&1; then
  echo "Xvfb did not start on $display:" >&2
  cat "$sandbox/xvfb.log" >&2
  status=1
fi
DISPLAY="$display" openbox --sm-disable >"$sandbox/openbox.log" 2>&1 &
pids+=($!)
sleep 0.5
(cd "$build" && env -u QT_QPA_PLATFORM DISPLAY="$display" QT_QPA_PLATFORM=xcb \
  ctest --output-on-failure -L x11 --no-tests=ignore) | tee "$sandbox/x11.log" || status=1

# One closing line for both runs.
read -r total failed < <(cat "$sandbox"/offscreen.log "$sandbox"/x11.log \
  | awk '/tests failed out of/ { failed += $4; total += $NF } END { print total + 0, failed + 0 }')
echo "Tests: $((total - failed)) passed, $failed failed"

if [ "$status" -ne 0 ]; then
  echo "Some tests failed." >&2
fi
exit "$status"
