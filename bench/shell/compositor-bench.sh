#!/usr/bin/env bash
# A full-screen capture by URL on a composited desktop beside the same capture without a
# compositor, on one private X screen in one run. Settings stays open, so before each grab the
# program hides a window of its own and, under picom, waits for picom's frame without it.
# Rounds alternate: a capture without picom, then one with picom (started before the capture
# and stopped after it), each timed from the launch until the file is complete in the save
# folder. Two desktops: the bare root, and a picture set by `display -window root`, which picom
# cannot draw (the program then covers what picom left on the desktop). Medians and 90th
# percentiles of $VINTREL_COMPOSITOR_RUNS runs (10).
#
#   compositor-bench.sh PROGRAM
set -euo pipefail
program="$(realpath "$1")"
runs="${VINTREL_COMPOSITOR_RUNS:-10}"

work="$(mktemp -d /tmp/vintrel-compositor-bench.XXXXXX)"
trap 'stop_picom; stop_all; rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"

command -v picom >/dev/null || { echo "picom is not installed" >&2; exit 1; }

picom_window() { xwininfo -root -children 2>/dev/null | grep -q '"picom"'; }
start_picom() {
  picom --backend xrender --config /dev/null >"$work/picom.log" 2>&1 &
  picom_pid=$!
  wait_until 10 picom_window
  # Its first frame of the whole screen.
  sleep 0.5
}

# The 90th percentile of the numbers on standard input, one a line; "n/a" lines are skipped.
p90() {
  awk '$1 ~ /^[0-9.]+$/ { print $1 }' | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else { i = int(NR * 0.9 + 0.999); print v[i < 1 ? 1 : i] } }'
}

settings_shown() { xdotool search --onlyvisible --name '^Settings$' >/dev/null 2>&1; }

capture_once() { # prints milliseconds
  local start
  start="$(now_ns)"
  "$program" 'vintrel://grab/fullscreen?then=save' >/dev/null 2>&1 || { echo n/a; return; }
  if next_png shots 20 >/dev/null; then echo "$(ms_since "$start")"; else echo n/a; fi
}

start_desktop 1920x1080
use_profile vintrel
watch_folder shots "$HOME/Pictures/Screenshots"
read -r pid _ < <(start_daemon "$program")
"$program" 'vintrel://settings' >/dev/null 2>&1
wait_until 10 settings_shown

echo "== a full-screen capture to a PNG file on a 1920x1080 X screen, Settings open, $runs runs each"
for desktop in bare picture; do
  if [ "$desktop" = picture ]; then
    convert -size 1920x1080 xc:'#2040c0' "$work/desktop.png"
    display -window root "$work/desktop.png" >/dev/null 2>&1 || true
  fi
  : >"$work/plain.ms"
  : >"$work/picom.ms"
  for _ in $(seq "$runs"); do
    capture_once >>"$work/plain.ms"
    wait_quiet "$pid"
    start_picom
    capture_once >>"$work/picom.ms"
    wait_quiet "$pid"
    stop_picom
  done
  plain="$(median <"$work/plain.ms")"
  composited="$(median <"$work/picom.ms")"
  echo "-- $desktop root: median without a compositor $plain ms, under picom $composited ms" \
    "($(awk -v a="$composited" -v b="$plain" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%+.1f ms", a - b; else print "n/a" }'));" \
    "90th percentile $(p90 <"$work/plain.ms") ms and $(p90 <"$work/picom.ms") ms"
done
stop_daemon "$pid"
