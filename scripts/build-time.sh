#!/usr/bin/env bash
# Measures the build of everything scripts/test.sh builds, for the commit checked out here:
#   cold  a fresh clone pinned to two cores with the compiler cache off;
#   warm  a fresh clone built with an empty private cache, then a second clone in another folder
#         built from that cache, and the ratio of the two.
# Usage: scripts/build-time.sh [cold|warm|all] (default all). Clones go to a temporary folder
# that is removed at the end; the user's own compiler cache is never touched.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
what="${1:-all}"
case "$what" in cold | warm | all) ;; *)
  echo "usage: $0 [cold|warm|all]" >&2
  exit 2
  ;;
esac

bash "$root/scripts/deps.sh"
work="$(mktemp -d /tmp/vintrel-build-time.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# build_clone NAME [PREFIX…]: clones HEAD to $work/NAME and builds it under PREFIX; prints the
# wall-clock seconds.
build_clone() {
  local name="$1"
  shift
  git clone -q --no-hardlinks "$root" "$work/$name"
  local start end
  start="$(date +%s.%N)"
  "$@" bash "$work/$name/scripts/build.sh" -DVINTREL_BUILD_TESTS=ON >"$work/$name.log" 2>&1 || {
    tail -n 30 "$work/$name.log" >&2
    return 1
  }
  end="$(date +%s.%N)"
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.0f\n", e - s }'
}

minutes() { awk -v s="$1" 'BEGIN { printf "%d min %02d s", s / 60, s % 60 }'; }

if [ "$what" != warm ]; then
  seconds="$(build_clone cold taskset -c 0,1 env CCACHE_DISABLE=1)"
  echo "cold build, 2 cores, no compiler cache: $(minutes "$seconds")"
fi
if [ "$what" != cold ]; then
  export CCACHE_DIR="$work/ccache"
  first="$(build_clone first env)"
  second="$(build_clone second env)"
  echo "first clone, empty cache, $(nproc) cores: $(minutes "$first")"
  echo "second clone in another folder, same cache: $(minutes "$second")" \
    "($(awk -v a="$second" -v b="$first" 'BEGIN { printf "%.2f", a / b }') of the first)"
fi
