#!/usr/bin/env bash
# Cases of scripts/deps.sh: who installs the missing packages. Each case runs the script with
# fake id, dpkg-query, apt-get and (when present) sudo on a PATH of their own, and compares what
# apt-get and sudo were asked to do. Usage: deps-cases.sh <source root>
set -uo pipefail
deps="$1/scripts/deps.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# "user id|sudo present|packages installed|expected exit status|expected calls (; between)"
cases=(
  "0|no|no|0|apt-get update;apt-get install"
  "1000|yes|no|0|sudo;apt-get update;sudo;apt-get install"
  "1000|no|no|1|"
  "1000|yes|yes|0|"
  "0|no|yes|0|"
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r uid sudo installed expected calls <<<"$entry"
  bin="$scratch/bin"
  rm -rf "$bin" && mkdir -p "$bin"
  log="$scratch/calls"
  : >"$log"
  ln -s "$(command -v grep)" "$bin/grep"
  ln -s "$(command -v env)" "$bin/env"
  printf '#!/bin/bash\necho %s\n' "$uid" >"$bin/id"
  if [ "$installed" = yes ]; then
    printf '#!/bin/bash\nprintf "install ok installed"\n' >"$bin/dpkg-query"
  else
    printf '#!/bin/bash\nexit 1\n' >"$bin/dpkg-query"
  fi
  # apt-get records its command and whether it runs without questions.
  printf '#!/bin/bash\n[ "${DEBIAN_FRONTEND:-}" = noninteractive ] || echo interactive >>"%s"\necho "apt-get $1" >>"%s"\n' \
    "$log" "$log" >"$bin/apt-get"
  if [ "$sudo" = yes ]; then
    printf '#!/bin/bash\necho sudo >>"%s"\nexec "$@"\n' "$log" >"$bin/sudo"
  fi
  chmod +x "$bin"/*
  PATH="$bin" /bin/bash "$deps" >/dev/null 2>"$scratch/errors"
  status=$?
  got="$(paste -sd ';' "$log")"
  if [ "$status" != "$expected" ] || [ "$got" != "$calls" ]; then
    echo "FAIL uid $uid, sudo $sudo, installed $installed: exit $status (wanted $expected)," \
      "calls '$got' (wanted '$calls')"
    failures=$((failures + 1))
  fi
  if [ "$expected" = 1 ] && ! grep -q "needs root" "$scratch/errors"; then
    echo "FAIL uid $uid: the refusal does not say that root is needed"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
