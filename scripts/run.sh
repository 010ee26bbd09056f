#!/usr/bin/env bash
# Installs what is missing, builds the program and its AI service, and starts Vintrel.
# The build is the everyday one: no tests and no test allowance, set explicitly each time, so a
# build folder that scripts/test.sh configured before never hands its test settings on.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VINTREL_BUILD_DIR:-$root/build}"

bash "$root/scripts/deps.sh"
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
cmake -S "$root" -B "$build" "${generator[@]}" -DVINTREL_BUILD_TESTS=OFF -DVINTREL_TEST_ALLOWANCE=OFF \
  >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target vintrel vintrel-ai-service

exec "$build/src/vintrel" "$@"
