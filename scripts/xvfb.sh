# Sourced by test.sh and bench.sh: a private X server, and a window manager on it.
#
# xvfb_start SIZE LOG   starts Xvfb with one screen of SIZE (like 1920x1080) on a display it
#                       picks itself, waits until it answers, and exports DISPLAY; sets
#                       xvfb_pid. Fails, with the server's log on stderr, when it does not come up.
# xvfb_stop             ends that server (and a window manager started on it).
# openbox_start LOG     starts openbox on $DISPLAY and waits until it manages the screen;
#                       sets openbox_pid.
#
# The server runs with -noreset: without it, every client that disconnects last resets the
# server, and the next one pays for a fresh start.

xvfb_pid=""
openbox_pid=""

xvfb_start() {
  local size="$1" log="$2" number_file
  number_file="$(mktemp /tmp/vintrel-xvfb.XXXXXX)"
  # -displayfd: the server takes a free display number itself and writes it once it accepts
  # connections, so parallel runs on one machine never meet and nothing is polled blindly.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$number_file" >"$log" 2>&1 &
  xvfb_pid=$!
  local number=""
  for _ in $(seq 200); do
    number="$(tr -dc '0-9' <"$number_file")"
    [ -n "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$number_file"
  if [ -z "$number" ]; then
    echo "Xvfb did not start at $size:" >&2
    cat "$log" >&2
    xvfb_stop
    return 1
  fi
  export DISPLAY=":$number"
}

openbox_start() {
  local log="$1"
  openbox --sm-disable >"$log" 2>&1 &
  openbox_pid=$!
  # A window manager announces itself through this root property once it manages the screen.
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$openbox_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "openbox did not start on $DISPLAY:" >&2
  cat "$log" >&2
  return 1
}

xvfb_stop() {
  local pid
  for pid in "$openbox_pid" "$xvfb_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  openbox_pid=""
  xvfb_pid=""
}
