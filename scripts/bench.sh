#!/usr/bin/env bash
# Builds a release tree and runs every benchmark in bench/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VINTREL_BENCH_DIR:-$root/build-release}"

bash "$root/scripts/deps.sh"
# Tools the benchmarks compare against.
for p in scrot imagemagick xvfb; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" \
    || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$p" >/dev/null; }
done
VINTREL_BUILD_DIR="$build" bash "$root/scripts/build.sh" \
  -DCMAKE_BUILD_TYPE=Release -DVINTREL_BUILD_TESTS=OFF -DVINTREL_BUILD_BENCH=ON

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
shopt -s nullglob
for bench in "$build"/bench/bench_*; do
  echo "== $(basename "$bench")"
  "$bench" "$@"
done
