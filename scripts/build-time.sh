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
# wall-clock seconds and the CPU seconds (user and system) of the build.
build_clone() {
  local name="$1"
  shift
  git clone -q --no-hardlinks "$root" "$work/$name"
  "$@" /usr/bin/time -f "%e %U %S" -o "$work/$name.time" \
    bash "$work/$name/scripts/build.sh" -DVINTREL_BUILD_TESTS=ON >"$work/$name.log" 2>&1 || {
    tail -n 30 "$work/$name.log" >&2
    return 1
  }
  awk '{ printf "%.0f %.0f\n", $1, $2 + $3 }' "$work/$name.time"
}

minutes() { awk -v s="$1" 'BEGIN { printf "%d min %02d s", s / 60, s % 60 }'; }

# A failed build must end the script, not print empty figures: the results go through plain
# assignments, whose failure `set -e` sees.
if [ "$what" != warm ]; then
  cold="$(build_clone cold taskset -c 0,1 env CCACHE_DISABLE=1)"
  read -r wall cpu <<<"$cold"
  echo "cold build, 2 cores, no compiler cache: $(minutes "$wall") ($(minutes "$cpu") of CPU)"
fi
if [ "$what" != cold ]; then
  export CCACHE_DIR="$work/ccache"
  first="$(build_clone first env)"
  second="$(build_clone second env)"
  first="${first%% *}"
  second="${second%% *}"
  echo "first clone, empty cache, $(nproc) cores: $(minutes "$first")"
  echo "second clone in another folder, same cache: $(minutes "$second")" \
    "($(awk -v a="$second" -v b="$first" 'BEGIN { printf "%.2f", a / b }') of the first)"
fi
