#!/usr/bin/env bash
# Installs what is missing, builds, and starts Vintrel.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VINTREL_BUILD_DIR:-$root/build}"

bash "$root/scripts/deps.sh"
VINTREL_BUILD_DIR="$build" bash "$root/scripts/build.sh"

if [ ! -x "$build/src/vintrel" ]; then
  echo "Built the libraries; the program itself has no entry point yet, so there is nothing to start."
  exit 0
fi
exec "$build/src/vintrel" "$@"
