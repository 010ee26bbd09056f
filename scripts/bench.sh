#!/usr/bin/env bash
# Builds a release tree and runs every benchmark in bench/. Benchmarks of screen grabs run
# under a private Xvfb at each screen size below. The whole program is compared with other
# screenshot programs doing the same work on the same screen by bench/shell/shell-bench.sh
# (start-up, idle memory, hand-over, a full-screen capture to a PNG file), its recording of a
# furnished desktop beside ffmpeg's x11grab, with and without picom, by
# bench/recording/desktop-record-bench.sh, and its memory through
# 200 captures by bench/shell/memory-bench.sh; its capture on a desktop that picom draws is
# timed beside the same capture without a compositor by bench/shell/compositor-bench.sh. Text
# and QR recognition are compared with the tesseract and zbarimg programs inside their own
# benchmark.
# Arguments go to every benchmark program (`--benchmark_filter=Export`,
# `--benchmark_repetitions=5`, ...).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VINTREL_BENCH_DIR:-$root/build-release}"

bash "$root/scripts/deps.sh"
# Tools the benchmarks compare against.
for p in scrot maim flameshot trayer imagemagick xvfb tesseract-ocr zbar-tools inotify-tools \
  feh xterm x11-apps; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
    || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p" >/dev/null; }
done
# Warnings are the test build's to check: at -O3, GCC's flow analysis reports optionals of Qt
# types as maybe uninitialized where they are not, and that must not stop a benchmark.
VINTREL_BUILD_DIR="$build" bash "$root/scripts/build.sh" \
  -DCMAKE_BUILD_TYPE=Release -DVINTREL_BUILD_TESTS=OFF -DVINTREL_BUILD_BENCH=ON -DVINTREL_WERROR=OFF

# Benchmarks that grab the X screen, with the benchmark whose time is compared with the tools.
# An in-process grab is no match for whole programs that also start and encode a file: the
# like-for-like comparison is the shell benchmark's capture to a PNG file.
declare -A screen_benches=()
# Benchmarks that need an X screen but compare with no tool: run at each screen size.
declare -A x_benches=([bench_RegionPickerBench]=1 [bench_CaptureGrab]=1)
# Benchmarks of the program's windows as a desktop has them: under openbox, at each screen size.
declare -A wm_benches=([bench_EditorWindowBench]=1 [bench_SettingsLocatorBench]=1
  [bench_CompositorCaptureBench]=1)
screen_sizes=(1920x1080 3840x2160)
tool_runs=10

work="$(mktemp -d /tmp/vintrel-bench.XXXXXX)"
source "$root/scripts/xvfb.sh"
trap 'xvfb_stop; rm -rf "$work"' EXIT

# Mean wall time of one run of a command, in milliseconds.
time_command() {
  local start end
  start=$(date +%s%N)
  for _ in $(seq "$tool_runs"); do "$@" >/dev/null 2>&1; done
  end=$(date +%s%N)
  awk -v d="$((end - start))" -v n="$tool_runs" 'BEGIN { printf "%.2f", d / n / 1e6 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "n/a" }'; }

shopt -s nullglob
for bench in "$build"/bench/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue # skip the build's helper folders
  name="$(basename "$bench")"
  if [ -n "${x_benches[$name]:-}" ]; then
    for size in "${screen_sizes[@]}"; do
      echo "== $name on a ${size} X screen"
      xvfb_start "$size" "$work/xvfb.log"
      env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb "$bench" "$@"
      xvfb_stop
    done
    continue
  fi
  if [ -n "${wm_benches[$name]:-}" ]; then
    for size in "${screen_sizes[@]}"; do
      echo "== $name on a ${size} X screen with openbox"
      xvfb_start "$size" "$work/xvfb.log"
      openbox_start "$work/openbox.log"
      env -u QT_QPA_PLATFORM QT_QPA_PLATFORM=xcb "$bench" "$@"
      xvfb_stop
    done
    continue
  fi
  if [ -z "${screen_benches[$name]:-}" ]; then
    echo "== $name"
    QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$bench" "$@"
    continue
  fi
  compared="${screen_benches[$name]}"
  for size in "${screen_sizes[@]}"; do
    echo "== $name on a ${size} X screen"
    xvfb_start "$size" "$work/xvfb.log"
    # Our output file comes last, so that an output option among the arguments cannot take it.
    rm -f "$work/out.csv"
    env -u QT_QPA_PLATFORM "$bench" "$@" --benchmark_out="$work/out.csv" \
      --benchmark_out_format=csv
    # CSV columns: name, iterations, real_time, cpu_time, time_unit, ...; with repetitions,
    # one row per run under the plain name: their mean.
    ours=""
    [ -f "$work/out.csv" ] && ours=$(awk -F, -v b="\"$compared\"" '$1 == b { u = $5; gsub(/"/, "", u);
              f = (u == "ns") ? 1e-6 : (u == "us") ? 1e-3 : (u == "s") ? 1e3 : 1;
              sum += $3 * f; n++ }
      END { if (n > 0) printf "%.2f", sum / n }' "$work/out.csv")
    if [ -z "$ours" ]; then
      echo "-- ${compared#BM_} did not run; no comparison at $size"
      xvfb_stop
      continue
    fi
    import_ms=$(time_command import -window root "$work/import.png")
    scrot_ms=$(time_command scrot -o "$work/scrot.png")
    echo "-- full-screen grab at $size: ours $ours ms (${compared#BM_}), import $import_ms ms" \
         "($(ratio "$import_ms" "$ours")x slower), scrot $scrot_ms ms ($(ratio "$scrot_ms" "$ours")x slower)"
    xvfb_stop
  done
done

# The recorder against ffmpeg's x11grab on the same moving screen, in interleaved rounds.
bash "$root/bench/recording/record-bench.sh" "$build"

# The whole program recording a furnished desktop beside ffmpeg's x11grab, with and without
# picom, at two screen sizes.
bash "$root/bench/recording/desktop-record-bench.sh" "$build"

# The whole program beside flameshot, scrot, maim and import, on the same private screens.
bash "$root/bench/shell/shell-bench.sh" "$build/src/vintrel"

# What the running program holds through 200 captures, beside flameshot's daemon.
bash "$root/bench/shell/memory-bench.sh" "$build/src/vintrel"

# A full-screen capture under picom beside the same capture without a compositor.
bash "$root/bench/shell/compositor-bench.sh" "$build/src/vintrel"
