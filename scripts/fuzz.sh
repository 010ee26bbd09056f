#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang into build-fuzz/ (or $VINTREL_FUZZ_DIR)
# and runs each for a short campaign:
#   scripts/fuzz.sh [seconds per target, default 30] [target ...]
# Targets are named as their sources without "Fuzz" (Json, AnnotationJson, RenderMarkup, ...);
# all run by default. Each target's corpus, in <build>/corpus/<target>, starts from seeds made
# by our own encoders and grows across runs; an input that breaks a target is kept in
# <build>/findings/<target>/. Exits non-zero when any target found something.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VINTREL_FUZZ_DIR:-$root/build-fuzz}"
seconds="${1:-30}"
shift || true

bash "$root/scripts/deps.sh"
# Debian's default clang 14 cannot compile std::views::reverse against libstdc++ 12; clang 16
# can, and libclang-rt-16-dev brings its libFuzzer. Only this script needs them.
for p in clang-16 libclang-rt-16-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
    || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p" >/dev/null; }
done
VINTREL_BUILD_DIR="$build" bash "$root/scripts/build.sh" \
  -DCMAKE_CXX_COMPILER=clang++-16 -DVINTREL_FUZZ=ON -DVINTREL_BUILD_TESTS=OFF

targets=("$@")
if ((${#targets[@]} == 0)); then
  for binary in "$build"/tests/fuzz/fuzz_*; do
    [ -f "$binary" ] && [ -x "$binary" ] && targets+=("$(basename "$binary" | sed 's/^fuzz_//')")
  done
fi

source "$root/scripts/sandbox.sh" fuzz
trap 'rm -rf "$sandbox"' EXIT
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0"

"$build/tests/fuzz/write_fuzz_seeds" "$build/corpus" >/dev/null
"$build/tests/fuzz/write_app_fuzz_seeds" "$build/corpus" >/dev/null

found=()
for target in "${targets[@]}"; do
  binary="$build/tests/fuzz/fuzz_$target"
  if [ ! -x "$binary" ]; then
    echo "fuzz.sh: no target named $target" >&2
    exit 2
  fi
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  echo "== $target for ${seconds} s"
  # Inputs grow as long as the largest seed, at least 4096 bytes, unless a target says more: the
  # JSON parser's inputs reach far past its nesting bound (its deepest seed is 8192 bytes).
  length=()
  case "$target" in
    Json) length=(-max_len=8192) ;;
  esac
  # One slow input (over 10 s) or 2 GiB of memory counts as a finding too.
  if ! "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "${length[@]}" \
      -artifact_prefix="$build/findings/$target/" -print_final_stats=1 \
      "$build/corpus/$target" >"$build/findings/$target.log" 2>&1; then
    found+=("$target")
    grep -E "^(==[0-9]+==ERROR|SUMMARY|.*property does not hold|.*Test unit written)" \
      "$build/findings/$target.log" | head -5 || true
  fi
  grep -E "^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)" "$build/findings/$target.log" | tr -s " \n" " " || true
  echo
done

if ((${#found[@]} > 0)); then
  echo "Findings in: ${found[*]} (inputs in $build/findings/, logs beside them)" >&2
  exit 1
fi
echo "No findings in ${#targets[@]} targets."
