#!/usr/bin/env bash
# The running program as a desktop sees it, beside the same work done by other screenshot
# programs on the same private X screen, one after the other:
#  - start to ready: from the launch until the tray icon is docked in the tray (trayer), for
#    Vintrel and for flameshot's tray daemon, each in a profile that has started once before;
#  - idle memory: resident and proportional set size three seconds after ready;
#  - hand-over: a second launch with a URL, from its start until it has handed the URL to the
#    running program and ended;
#  - quit: from SIGTERM (what a logout sends) until the process has ended, right after the tray
#    icon docked (the start's own work still running) and after a second of rest;
#  - a full-screen capture to a PNG file: a second launch with
#    vintrel://grab/fullscreen?then=save, from its start until the file is complete in the save
#    folder (told by an inotify watcher started before the clock), beside scrot, maim,
#    ImageMagick's import and `flameshot full -p`, each timed to its own exit, at 1920x1080,
#    3840x2160 and 7680x4320 ($VINTREL_SHELL_SIZES), on a busy screen of each kind: a photo-like
#    picture and a page of text. The programs take turns within each round, and the next one
#    starts only once ours has gone quiet after its file (told by its processor time in /proc),
#    so its work after the file costs the others nothing; the file sizes are compared with
#    scrot's.
# Medians of $VINTREL_SHELL_RUNS runs (10).
#
#   shell-bench.sh PROGRAM [BASELINE]
#
# BASELINE, another build of the program, takes its turn in the capture rounds too, for a
# before-and-after figure. VINTREL_SHELL_CAPTURE_ONLY=1 measures the captures alone.
set -euo pipefail
program="$(realpath "$1")"
baseline="${2:+$(realpath "$2")}"
runs="${VINTREL_SHELL_RUNS:-10}"

work="$(mktemp -d /tmp/vintrel-shell-bench.XXXXXX)"
trap 'stop_all; rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"

# Start-up and idle memory of one tray program; prints "start_ms rss_mib pss_mib", medians.
measure_daemon() {
  local name="$1"
  shift
  use_profile "$name"
  local pid ms
  # The first start of a profile writes its settings and desktop entries: not measured.
  read -r pid ms < <(start_daemon "$@")
  sleep 2
  stop_daemon "$pid"
  : >"$work/$name.start"
  : >"$work/$name.rss"
  : >"$work/$name.pss"
  for _ in $(seq "$runs"); do
    read -r pid ms < <(start_daemon "$@")
    echo "$ms" >>"$work/$name.start"
    [ "$ms" != n/a ] || echo "$name: no tray icon within 30 s" >&2
    sleep 3
    read -r rss pss < <(memory_of "$pid")
    echo "$rss" >>"$work/$name.rss"
    echo "$pss" >>"$work/$name.pss"
    stop_daemon "$pid"
    wait_until 10 sh -c "[ \"\$(xdotool search --onlyvisible --classname $name 2>/dev/null | wc -l)\" -eq 0 ]" || true
  done
  echo "$(median <"$work/$name.start") $(median <"$work/$name.rss") $(median <"$work/$name.pss")"
}

# Wall time of a command run to its end, in milliseconds.
time_once() {
  local start
  start="$(now_ns)"
  "$@" >/dev/null 2>&1 || { echo n/a; return; }
  ms_since "$start"
}

# CPU time (user and system) of a command run to its end, in milliseconds: on a busy machine
# it tells what the launch costs apart from waiting for a processor.
cpu_once() {
  /usr/bin/time -f "%U %S" -o "$work/cpu.time" "$@" >/dev/null 2>&1 || { echo n/a; return; }
  awk '{ printf "%.0f\n", ($1 + $2) * 1000 }' "$work/cpu.time"
}

# A second launch with the capture URL, until a new PNG is complete in the save folder, told
# by the folder's watcher, so ours is timed without a process polling beside it.
vintrel_capture_once_in() { # program watcher-key; prints "milliseconds bytes"
  local folder="$HOME/Pictures/Screenshots" start ms name
  start="$(now_ns)"
  "$1" 'vintrel://grab/fullscreen?then=save' >/dev/null 2>&1 || { echo n/a n/a; return; }
  if ! name="$(next_png "$2" 20)"; then
    echo n/a n/a
    return
  fi
  ms="$(ms_since "$start")"
  echo "$ms $(stat -c %s "$folder/$name")"
}

median_of_runs() { # command...
  local i
  for i in $(seq "$runs"); do "$@"; echo; done | median
}

if [ "${VINTREL_SHELL_CAPTURE_ONLY:-0}" != 1 ]; then
echo "== the running program on a 1920x1080 X screen with a tray, medians of $runs runs"
start_desktop 1920x1080
read -r v_start v_rss v_pss < <(measure_daemon vintrel "$program")
read -r f_start f_rss f_pss < <(measure_daemon flameshot flameshot)
echo "-- start to ready: vintrel $v_start ms, flameshot $f_start ms (vintrel/flameshot $(ratio "$v_start" "$f_start"))"
echo "-- idle memory: vintrel RSS $v_rss MiB, PSS $v_pss MiB; flameshot RSS $f_rss MiB," \
     "PSS $f_pss MiB (RSS ratio $(ratio "$v_rss" "$f_rss"), PSS ratio $(ratio "$v_pss" "$f_pss"))"

use_profile vintrel
read -r pid _ < <(start_daemon "$program")
sleep 1
handover="$(median_of_runs time_once "$program" 'vintrel://bench/hand-over')"
handover_cpu="$(median_of_runs cpu_once "$program" 'vintrel://bench/hand-over')"
echo "-- hand-over of a URL to the running program: $handover ms, of which CPU $handover_cpu ms" \
     "(target under 100 ms)"
stop_daemon "$pid"

# The program started afresh each time; prints the milliseconds from SIGTERM to its end.
quit_once() { # rest seconds before the quit
  local pid start
  read -r pid _ < <(start_daemon "$program")
  [ "$pid" ] || { echo n/a; return; }
  sleep "$1"
  start="$(now_ns)"
  kill -TERM "$pid" 2>/dev/null || { echo n/a; return; }
  if ! wait_until 30 sh -c "! kill -0 $pid 2>/dev/null"; then
    kill -KILL "$pid" 2>/dev/null || true
    echo n/a
    return
  fi
  ms_since "$start"
}
quit_fresh="$(median_of_runs quit_once 0)"
quit_rested="$(median_of_runs quit_once 1)"
echo "-- quit on SIGTERM: $quit_fresh ms right after the start, $quit_rested ms after a second"
stop_desktop
fi

# One capture by a program that writes the given file; prints "milliseconds bytes".
tool_capture_once() { # file command...
  local file="$1" ms
  shift
  rm -f "$file"
  ms="$(time_once "$@")"
  echo "$ms $(stat -c %s "$file" 2>/dev/null || echo n/a)"
}

for size in ${VINTREL_SHELL_SIZES:-1920x1080 3840x2160 7680x4320}; do
  echo "== a full-screen capture to a PNG file on a $size X screen, medians of $runs interleaved rounds, $(nproc) cores"
  start_desktop "$size"
  use_profile flameshot
  flame_env=(env HOME="$HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" XDG_DATA_HOME="$XDG_DATA_HOME"
    XDG_STATE_HOME="$XDG_STATE_HOME" XDG_CACHE_HOME="$XDG_CACHE_HOME" XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR")
  read -r fpid _ < <(start_daemon flameshot)
  # Each build of ours runs as its own instance, in its own profile.
  builds=(ours)
  [ -z "$baseline" ] || builds+=(before)
  for build in "${builds[@]}"; do
    use_profile "vintrel-$build"
    path="$program"
    [ "$build" = ours ] || path="$baseline"
    read -r pid _ < <(start_daemon "$path")
    [ "$build" = ours ] && ours_pid="$pid" || before_pid="$pid"
    watch_folder "$build" "$HOME/Pictures/Screenshots"
  done
  sleep 1
  for kind in photo text; do
    show_screen "$kind" "$size"
    rows="$work/rows-$size-$kind"
    : >"$rows"
    for round in $(seq "$runs"); do
      for build in "${builds[@]}"; do
        path="$program"
        pid="$ours_pid"
        [ "$build" = ours ] || { path="$baseline"; pid="$before_pid"; }
        use_profile "vintrel-$build"
        echo "$build $(vintrel_capture_once_in "$path" "$build")" >>"$rows"
        # What it does after the file (history, clipboard, codes) is not left to slow the next.
        wait_quiet "$pid"
      done
      echo "scrot $(tool_capture_once "$work/scrot.png" scrot -o "$work/scrot.png")" >>"$rows"
      echo "maim $(tool_capture_once "$work/maim.png" maim "$work/maim.png")" >>"$rows"
      echo "import $(tool_capture_once "$work/import.png" import -window root "$work/import.png")" >>"$rows"
      echo "flameshot $(tool_capture_once "$work/flameshot.png" "${flame_env[@]}" flameshot full -p "$work/flameshot.png")" >>"$rows"
    done
    ms_of() { awk -v n="$1" '$1 == n { print $2 }' "$rows" | median; }
    bytes_of() { awk -v n="$1" '$1 == n { print $3 }' "$rows" | median; }
    ours_ms="$(ms_of ours)"
    line="-- $kind: vintrel $ours_ms ms, $(bytes_of ours) bytes"
    if [ -n "$baseline" ]; then
      line="$line (before: $(ms_of before) ms, $(bytes_of before) bytes)"
    fi
    for peer in scrot maim import flameshot; do
      line="$line; $peer $(ms_of "$peer") ms ($(ratio "$(ms_of "$peer")" "$ours_ms")x ours), $(bytes_of "$peer") bytes"
    done
    echo "$line; size ours/scrot $(ratio "$(bytes_of ours)" "$(bytes_of scrot)")"
  done
  stop_daemon "$ours_pid"
  [ -z "$baseline" ] || stop_daemon "$before_pid"
  stop_daemon "$fpid"
  stop_desktop
done
