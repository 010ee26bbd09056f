#!/usr/bin/env bash
# The whole program's recording beside ffmpeg's x11grab on the same desktop, with and without
# picom: a photo-like wallpaper set by feh, a dozen ordinary windows (terminals running top,
# clocks, animated windows) and the program's own panel on screen, at 1920x1080 and 2560x1440,
# 30 fps, libx264 veryfast CRF 23 4:2:0 for both. Rounds alternate the two programs on the same
# screen. Ours is `vintrel://record` through the launcher, from a fresh profile, stopped by the
# same URL; its processor time is that of the whole program from the start to the moment the
# review window shows (finishing the file included). For each screen and compositor it prints
# the frames kept (those in the file of those a steady 30 fps gives over its length) and the
# processor time per second of video, and ours over ffmpeg's; also per frame kept, since a grabber
# that falls behind encodes fewer frames and so spends less per second of video.
#
#   desktop-record-bench.sh BUILD_DIR
#
# (VINTREL_DESKTOP_RECORD_SECONDS, 10; VINTREL_DESKTOP_RECORD_ROUNDS, 2;
#  VINTREL_DESKTOP_RECORD_SIZES, "1920x1080 2560x1440".)
set -euo pipefail
build="$(realpath "$1")"
program="$build/src/vintrel"
animator="$build/tools/animated-window/vintrel-animated-window"
seconds="${VINTREL_DESKTOP_RECORD_SECONDS:-10}"
rounds="${VINTREL_DESKTOP_RECORD_ROUNDS:-2}"
read -r -a sizes <<<"${VINTREL_DESKTOP_RECORD_SIZES:-1920x1080 2560x1440}"

for tool in picom feh xterm xclock xdotool ffmpeg ffprobe convert; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

work="$(mktemp -d /tmp/vintrel-desktop-record-bench.XXXXXX)"
trap 'stop_picom; stop_all; rm -rf "$work"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../shell/desktop.sh"

# The wallpaper and twelve windows of other programs, spread over the screen.
furnish() { # size
  local width="${1%x*}" height="${1#*x}" picture="$work/wallpaper-$1.png" i x y
  convert -size "$1" -seed 4 plasma:fractal -blur 0x1 -depth 8 "$picture"
  feh --no-fehbg --bg-fill "$picture"
  for i in 0 1 2 3; do
    x=$((i * width / 4 + 10)) y=$((height / 20))
    xterm -geometry "80x24+$x+$y" -e top -d 1 >/dev/null 2>&1 &
    pids+=($!)
    x=$((i * width / 4 + 40)) y=$((height * 2 / 5))
    xclock -update 1 -geometry "200x200+$x+$y" >/dev/null 2>&1 &
    pids+=($!)
    x=$((i * width / 4 + 20)) y=$((height * 3 / 5))
    "$animator" "$x" "$y" $((width / 5)) $((height / 4)) >/dev/null 2>&1 &
    pids+=($!)
  done
  wait_until 20 twelve_shown
  # The window manager places them; the program starts after them.
  sleep 1
}
twelve_shown() {
  [ "$(xdotool search --onlyvisible --class 'XTerm|XClock|animated' 2>/dev/null | wc -l)" -ge 12 ]
}

start_picom() {
  picom --backend xrender --config /dev/null >"$work/picom.log" 2>&1 &
  picom_pid=$!
  wait_until 10 picom_window
  # Its first frame of the whole screen.
  sleep 0.5
}
picom_window() { xwininfo -root -children 2>/dev/null | grep -q '"picom"'; }

panel_shown() { xdotool search --onlyvisible --name '^Vintrel$' >/dev/null 2>&1; }
review_shown() { xdotool search --onlyvisible --name '^Vintrel Recording$' >/dev/null 2>&1; }
recording_started() { compgen -G "$recordings/pelto-*.mp4" >/dev/null; }

# Prints "kept expected cpu_seconds video_seconds" for one movie and the processor time spent.
describe_movie() { # file cpu_seconds
  local frames duration
  frames=$(ffprobe -v error -count_frames -select_streams v:0 \
    -show_entries stream=nb_read_frames -of csv=p=0 "$1")
  duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1")
  awk -v f="$frames" -v d="$duration" -v cpu="$2" \
    'BEGIN { expected = int(d * 30 + 0.5); if (f > expected) expected = f;
             printf "%d %d %.2f %.3f\n", f, expected, cpu, d }'
}

ours_once() { # rows-file
  local before after movie hz
  hz="$(getconf CLK_TCK)"
  rm -f "$recordings"/pelto-*
  before="$(cpu_ticks_of "$pid")"
  "$program" 'vintrel://record' >/dev/null 2>&1
  wait_until 20 recording_started || { echo "ours: the recording never started" >&2; return; }
  sleep "$seconds"
  "$program" 'vintrel://record' >/dev/null 2>&1
  wait_until 60 review_shown || { echo "ours: the review never showed" >&2; return; }
  after="$(cpu_ticks_of "$pid")"
  movie="$(compgen -G "$recordings/pelto-*.mp4" | head -n 1)"
  describe_movie "$movie" "$(awk -v t=$((after - before)) -v hz="$hz" 'BEGIN { print t / hz }')" >>"$1"
  xdotool search --onlyvisible --name '^Vintrel Recording$' windowclose >/dev/null 2>&1 || true
  wait_quiet "$pid" 10
}

ffmpeg_once() { # rows-file size
  local movie="$work/ffmpeg.mp4"
  rm -f "$movie"
  /usr/bin/time -f "%U %S" -o "$work/ffmpeg.time" ffmpeg -nostdin -v error -y -f x11grab \
    -framerate 30 -video_size "$2" -i "$DISPLAY" -t "$seconds" -c:v libx264 -preset veryfast \
    -crf 23 -pix_fmt yuv420p -fps_mode passthrough "$movie" >/dev/null 2>&1 || { echo "ffmpeg failed" >&2; return; }
  describe_movie "$movie" "$(awk '{ print $1 + $2 }' "$work/ffmpeg.time")" >>"$1"
}

# The median of the numbers on standard input, to three places.
median3() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2];
                                      else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
column_median() { awk -v c="$2" '{ print $c }' "$1" | median3; }
# Processor seconds per second of video.
cpu_rate_median() { awk '{ if ($4 > 0) print $3 / $4 }' "$1" | median3; }
# Processor milliseconds per frame in the file.
cpu_frame_median() { awk '{ if ($1 > 0) print 1000 * $3 / $1 }' "$1" | median3; }
kept_median() { awk '{ if ($2 > 0) printf "%.1f\n", 100 * $1 / $2 }' "$1" | median3; }

echo "== recording a furnished desktop, ${seconds} s at 30 fps, medians of $rounds interleaved" \
  "rounds, $(nproc) cores, load $(cut -d' ' -f1 /proc/loadavg)"
for size in "${sizes[@]}"; do
  start_desktop "$size" notray
  use_profile "vintrel-$size"
  recordings="$XDG_CACHE_HOME/Vintrel/Recordings"
  furnish "$size"
  "$program" >/dev/null 2>&1 &
  pid=$!
  pids+=("$pid")
  wait_until 30 panel_shown || { echo "the program's panel never showed" >&2; exit 1; }
  wait_quiet "$pid" 10
  for desktop in plain picom; do
    [ "$desktop" = plain ] || start_picom
    : >"$work/ours.rows"
    : >"$work/ffmpeg.rows"
    for _ in $(seq "$rounds"); do
      ours_once "$work/ours.rows"
      ffmpeg_once "$work/ffmpeg.rows" "$size"
    done
    stop_picom
    label="without a compositor"
    [ "$desktop" = plain ] || label="under picom"
    ours_rate="$(cpu_rate_median "$work/ours.rows")"
    ffmpeg_rate="$(cpu_rate_median "$work/ffmpeg.rows")"
    ours_frame="$(cpu_frame_median "$work/ours.rows")"
    ffmpeg_frame="$(cpu_frame_median "$work/ffmpeg.rows")"
    echo "-- $size $label: ours kept $(kept_median "$work/ours.rows") %" \
      "($(column_median "$work/ours.rows" 1) of $(column_median "$work/ours.rows" 2) frames)," \
      "$ours_rate s CPU per s, $ours_frame ms per frame; ffmpeg kept" \
      "$(kept_median "$work/ffmpeg.rows") %, $ffmpeg_rate s CPU per s, $ffmpeg_frame ms per frame;" \
      "CPU ours/ffmpeg $(ratio "$ours_rate" "$ffmpeg_rate") per s of video," \
      "$(ratio "$ours_frame" "$ffmpeg_frame") per frame kept"
  done
  stop_daemon "$pid"
  stop_desktop
done
