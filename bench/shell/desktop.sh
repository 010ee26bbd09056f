# Sourced by the whole-program benchmarks: a private X desktop with a tray and a session bus,
# fresh profiles, the programs' tray daemons, their memory, busy screens, and a watcher that
# tells when a new file is complete in a folder without starting a process per check.
# The caller sets $work (a scratch folder) and traps stop_all on exit.

pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  pids=()
}
# Clock readings start no process, so they cost the measured programs no processor.
now_ns() { echo "${EPOCHREALTIME/./}000"; }
ms_since() {
  local end="${EPOCHREALTIME/./}000"
  awk -v a="$1" -v b="$end" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'
}
# The median of the numbers on standard input, one a line; other lines ("n/a") are skipped.
median() {
  awk '$1 ~ /^[0-9.]+$/ { print $1 }' | sort -n |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 > 0 && b + 0 > 0) printf "%.2f", a / b; else print "n/a" }'; }

# Waits, polling, until a command succeeds; at most $1 seconds.
wait_until() {
  local limit=$(($(now_ns) + $1 * 1000000000))
  shift
  until "$@"; do
    [ "$(now_ns)" -lt "$limit" ] || return 1
    sleep 0.002
  done
}

# A private X screen of the given size with openbox and a tray along its top edge, and a
# session bus, shared by every program measured on it. With "notray" after the size, no tray:
# a program's panel is then a window of its own.
start_desktop() { # size [notray]
  local n=$((90 + RANDOM % 400))
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "$1x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  export DISPLAY=":$n"
  wait_until 10 xdpyinfo >/dev/null 2>&1
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  if [ "${2:-}" != notray ]; then
    trayer --edge top --align right --widthtype request --height 28 --expand false >/dev/null 2>&1 &
    pids+=($!)
    wait_until 10 tray_shown
  fi
  local bus
  bus="$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | tr '\n' ' ')"
  export DBUS_SESSION_BUS_ADDRESS="${bus%% *}"
  pids+=("$(echo "$bus" | awk '{ print $2 }')")
}
stop_desktop() { stop_all; unset DBUS_SESSION_BUS_ADDRESS; }

# A compositor the caller starts into $picom_pid, ended apart from the desktop.
picom_pid=""
stop_picom() {
  [ -n "$picom_pid" ] || return 0
  kill "$picom_pid" 2>/dev/null || true
  wait "$picom_pid" 2>/dev/null || true
  picom_pid=""
}

tray_shown() { xdotool search --onlyvisible --class trayer >/dev/null 2>&1; }
# The number of icons docked in the tray: trayer keeps one child window per icon.
docked_count() {
  local tray
  tray="$(xdotool search --onlyvisible --class trayer 2>/dev/null | head -n 1)"
  [ -n "$tray" ] || { echo 0; return; }
  xwininfo -children -id "$tray" 2>/dev/null |
    awk '/child/ { n = ($1 ~ /^[0-9]+$/) ? $1 : 0 } END { print n + 0 }'
}
icon_docked() { [ "$(docked_count)" -gt "$1" ]; }

# A fresh profile for one program: private XDG folders.
use_profile() {
  local root="$work/profile-$1"
  mkdir -p "$root"/{home,config,data,state,cache,run}
  chmod 700 "$root/run"
  export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data"
  export XDG_STATE_HOME="$root/state" XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/run"
  export XDG_PICTURES_DIR="$root/home/Pictures"
  mkdir -p "$root/home/Pictures/Screenshots"
}

# Starts `$@` in the background, waits for its tray icon and prints "pid milliseconds".
start_daemon() {
  local before start pid
  before="$(docked_count)"
  start="$(now_ns)"
  "$@" >/dev/null 2>&1 &
  pid=$!
  if ! wait_until 30 icon_docked "$before"; then
    kill "$pid" 2>/dev/null || true
    echo "$pid n/a"
    return
  fi
  echo "$pid $(ms_since "$start")"
}
stop_daemon() {
  kill -TERM "$1" 2>/dev/null || true
  for _ in $(seq 500); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.01; done
  kill -KILL "$1" 2>/dev/null || true
}
# The processor time a process has used so far, in clock ticks, read by the shell itself (no
# program started); empty when it is gone.
cpu_ticks_of() { # pid
  local line fields
  read -r line 2>/dev/null <"/proc/$1/stat" || return 0
  # Fields after the command name, which may hold spaces: utime and stime are the 12th and 13th.
  read -r -a fields <<<"${line##*) }"
  echo $((fields[11] + fields[12]))
}
# Waits until a process has used next to no processor time for a quarter of a second (at most
# $2 seconds, 30 by default), so that the work it goes on with after a measured result (the
# history's copy, the clipboard, the search for codes) does not slow the next program timed.
wait_quiet() { # pid [seconds]
  local limit=$(($(now_ns) + ${2:-30} * 1000000000)) before after
  before="$(cpu_ticks_of "$1")"
  while [ -n "$before" ] && [ "$(now_ns)" -lt "$limit" ]; do
    sleep 0.25
    after="$(cpu_ticks_of "$1")"
    [ -n "$after" ] && [ $((after - before)) -gt 2 ] || return 0
    before="$after"
  done
}
memory_of() { # pid -> "rss_mib pss_mib", or "n/a n/a" when it is gone
  [ -r "/proc/$1/smaps_rollup" ] || { echo "n/a n/a"; return; }
  awk '/^Rss:/ { r = $2 } /^Pss:/ { p = $2 } END { printf "%.1f %.1f\n", r / 1024, p / 1024 }' \
    "/proc/$1/smaps_rollup"
}

# A busy screen: the root window shows a photo-like picture (fractal light and shade with a
# little sensor noise) or a page of text, drawn at the screen's size.
show_screen() { # kind size
  local picture="$work/$1-$2.png" width="${2%x*}"
  if [ ! -f "$picture" ]; then
    if [ "$1" = photo ]; then
      convert -size "$2" -seed 4 plasma:fractal -blur 0x1 -seed 5 -attenuate 0.3 \
        +noise Gaussian -depth 8 "$picture"
    else
      convert -size "$2" xc:white -font DejaVu-Sans -pointsize "$((width / 150))" -fill black \
        -annotate "+$((width / 190))+$((width / 100))" "$(head -c 60000 /usr/share/common-licenses/GPL-3)" \
        -depth 8 "$picture"
    fi
  fi
  display -window root "$picture" >/dev/null 2>&1 || true
}


# A watcher of a folder, started before any clock: inotifywait reports every name that appears
# in it, so waiting for a file starts no process per check. Its reports are read from the file
# descriptor kept in watch_fd[KEY].
declare -A watch_fd=()
watch_folder() { # key folder
  local fd line
  exec {fd}< <(exec inotifywait -m -e create -e moved_to --format '%f' "$2" 2>&1)
  pids+=($!)
  watch_fd[$1]=$fd
  while read -r -t 10 -u "$fd" line; do
    [ "$line" = "Watches established." ] && return 0
  done
  echo "no watcher on $2" >&2
  return 1
}
# Waits up to $2 seconds for the next PNG that appears in the folder watched under KEY and
# prints its name. The program links a file into place only once it is complete, under a name
# that is not hidden, so the first visible PNG name is a complete file.
next_png() { # key seconds
  local line
  while read -r -t "$2" -u "${watch_fd[$1]}" line; do
    case "$line" in
    .*) ;;
    *.png) echo "$line"; return 0 ;;
    esac
  done
  return 1
}
