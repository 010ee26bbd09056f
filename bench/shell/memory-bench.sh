#!/usr/bin/env bash
# What a tray program holds in memory through a day of captures: resident and proportional set
# size of the running program idle, after 20 and after 200 full-screen captures to a PNG file
# (vintrel://grab/fullscreen?then=save, default settings), and 30 s after the last one, beside
# flameshot's tray daemon doing the same captures (`flameshot full -p`) on the same screen in
# the same run. The screen shows a photo-like picture at 1920x1080 ($VINTREL_MEMORY_SIZE).
#
#   memory-bench.sh PROGRAM
set -euo pipefail
program="$(realpath "$1")"
size="${VINTREL_MEMORY_SIZE:-1920x1080}"
captures="${VINTREL_MEMORY_CAPTURES:-200}"
checkpoint=20

work="$(mktemp -d /tmp/vintrel-memory-bench.XXXXXX)"
trap 'stop_all; rm -rf "$work"' EXIT
source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"

# Captures by one program while its daemon runs; prints "idle after20 afterN settled", each
# "rss/pss" in MiB. `capture` is a function that takes one capture and waits for its file.
measure_captures() { # name pid capture-function
  local name="$1" pid="$2" capture="$3" idle after20 afterN settled i
  sleep 3
  idle="$(memory_of "$pid" | tr ' ' /)"
  for i in $(seq "$captures"); do
    "$capture" || echo "$name: capture $i gave no file within 20 s" >&2
    [ "$i" -ne "$checkpoint" ] || after20="$(memory_of "$pid" | tr ' ' /)"
  done
  afterN="$(memory_of "$pid" | tr ' ' /)"
  sleep 30
  settled="$(memory_of "$pid" | tr ' ' /)"
  echo "$idle ${after20:-n/a} $afterN $settled"
}

vintrel_capture() {
  "$program" 'vintrel://grab/fullscreen?then=save' >/dev/null 2>&1 && next_png vintrel 20 >/dev/null
}
flameshot_capture() {
  local folder="$HOME/Pictures/Screenshots"
  "${flame_env[@]}" flameshot full -p "$folder" >/dev/null 2>&1 && next_png flameshot 20 >/dev/null
}

echo "== memory of the running program through $captures full-screen captures on a $size X screen, RSS/PSS in MiB"
start_desktop "$size"
show_screen photo "$size"

use_profile vintrel
# The first start of a profile writes its settings and desktop entries: not measured.
read -r pid _ < <(start_daemon "$program")
sleep 2
stop_daemon "$pid"
read -r pid _ < <(start_daemon "$program")
watch_folder vintrel "$HOME/Pictures/Screenshots"
read -r v_idle v_20 v_n v_settled < <(measure_captures vintrel "$pid" vintrel_capture)
stop_daemon "$pid"

use_profile flameshot
flame_env=(env HOME="$HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" XDG_DATA_HOME="$XDG_DATA_HOME"
  XDG_STATE_HOME="$XDG_STATE_HOME" XDG_CACHE_HOME="$XDG_CACHE_HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR")
read -r fpid _ < <(start_daemon flameshot)
watch_folder flameshot "$HOME/Pictures/Screenshots"
read -r f_idle f_20 f_n f_settled < <(measure_captures flameshot "$fpid" flameshot_capture)
stop_daemon "$fpid"
stop_desktop

printf '%-10s %14s %14s %14s %14s\n' program idle "after $checkpoint" "after $captures" "30 s later"
printf '%-10s %14s %14s %14s %14s\n' vintrel "$v_idle" "$v_20" "$v_n" "$v_settled"
printf '%-10s %14s %14s %14s %14s\n' flameshot "$f_idle" "$f_20" "$f_n" "$f_settled"
