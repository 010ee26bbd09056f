#!/usr/bin/env bash
# The recorder beside ffmpeg's x11grab on the same moving 1920x1080 screen (the animated
# window), at 30 fps with the encoder settings the recorder uses (libx264 veryfast, CRF 23,
# 4:2:0), in interleaved rounds: ours, ffmpeg, ours, ffmpeg, ...
# For each program it prints the medians of the dropped frames (the frames a steady 30 fps gives
# over the file's length, less the frames in the file), the CPU seconds (user + system of the
# recording process) and the file size, and our figures over ffmpeg's. CPU and size are also
# compared per second of video, since the two files do not last exactly as long.
#
#   record-bench.sh BUILD_DIR [BASELINE_BUILD_DIR]
#
# (VINTREL_RECORD_SECONDS, 30; VINTREL_RECORD_ROUNDS, 3.) A baseline build's recorder, when
# given, takes its turn in each round too, for a before-and-after figure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(realpath "$1")"
baseline="${2:+$(realpath "$2")}"
seconds="${VINTREL_RECORD_SECONDS:-30}"
rounds="${VINTREL_RECORD_ROUNDS:-3}"

work="$(mktemp -d /tmp/vintrel-record-bench.XXXXXX)"
animator=""
source "$root/scripts/xvfb.sh"
cleanup() {
  [ -z "$animator" ] || { kill "$animator" 2>/dev/null || true; wait "$animator" 2>/dev/null || true; }
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT

# A private profile, so the recorder's temporary files and logs stay in the work folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
export XDG_STATE_HOME="$work/state" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CACHE_HOME" \
  "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

xvfb_start 1920x1080 "$work/xvfb.log"
"$build/tools/animated-window/vintrel-animated-window" 0 0 1920 1080 >/dev/null 2>&1 &
animator=$!
sleep 1

median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2];
                                      else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 > 0) printf "%.2f", a / b; else print "n/a" }'; }

# Appends "dropped cpu_seconds bytes video_seconds" of one recording to $work/<name>.rows.
measure() {
  local name="$1" file="$work/$1.mp4"
  shift
  rm -f "$file"
  /usr/bin/time -f "%U %S" -o "$work/$name.time" "$@" "$file" >/dev/null 2>&1 || {
    echo "$name: the recording failed" >&2
    return
  }
  local frames duration
  frames=$(ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=nb_read_frames -of csv=p=0 "$file")
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file")
  awk -v f="$frames" -v d="$duration" -v size="$(stat -c %s "$file")" \
    '{ expected = int(d * 30 + 0.5); dropped = expected - f; if (dropped < 0) dropped = 0;
       printf "%d %.2f %d %.3f\n", dropped, $1 + $2, size, d }' "$work/$name.time" >>"$work/$name.rows"
}

ours=(env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb "$build/bench/vintrel-record-bench" "$seconds")
ffmpeg=(ffmpeg -nostdin -v error -y -f x11grab -framerate 30 -video_size 1920x1080 -i "$DISPLAY"
  -t "$seconds" -c:v libx264 -preset veryfast -crf 23 -pix_fmt yuv420p -fps_mode passthrough)
names=(ours ffmpeg)
[ -z "$baseline" ] || names+=(before)
for _ in $(seq "$rounds"); do
  measure ours "${ours[@]}"
  measure ffmpeg "${ffmpeg[@]}"
  [ -z "$baseline" ] ||
    measure before env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb "$baseline/bench/vintrel-record-bench" "$seconds"
done

column_median() { awk -v c="$2" '{ print $c }' "$work/$1.rows" | median; }
per_second_median() { awk -v c="$2" '{ if ($4 > 0) print $c / $4 }' "$work/$1.rows" | median; }
echo "== screen recording on a 1920x1080 X screen, ${seconds} s at 30 fps, medians of $rounds" \
     "interleaved rounds, $(nproc) cores"
for name in "${names[@]}"; do
  echo "-- $name: $(column_median "$name" 1) frames dropped, $(column_median "$name" 2) s CPU," \
       "$(column_median "$name" 3) bytes, $(column_median "$name" 4) s of video"
done
echo "-- ours/ffmpeg: dropped $(column_median ours 1) vs $(column_median ffmpeg 1)," \
     "CPU $(ratio "$(column_median ours 2)" "$(column_median ffmpeg 2)")" \
     "(per second of video $(ratio "$(per_second_median ours 2)" "$(per_second_median ffmpeg 2)")), size" \
     "$(ratio "$(column_median ours 3)" "$(column_median ffmpeg 3)")" \
     "(per second of video $(ratio "$(per_second_median ours 3)" "$(per_second_median ffmpeg 3)"))"
