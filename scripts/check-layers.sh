#!/usr/bin/env bash
# Fails when a file includes a header of a layer above its own. The layers, lowest first, are
# those of ARCHITECTURE.md ("Libraries"); a folder sees its own library's folders and every
# library below it, and libraries on one level do not see each other. The build enforces the
# same through include roots; this check also catches what an include root cannot, such as a
# path that climbs out of its folder.
#
# Checked: src/<Folder>/** and tests/<Folder>/** as their folder, and tests/support/*.cpp as
# the foundation, which is all the support library links. Headers under tests/support are
# checked by the build of each test that includes them. Usage: check-layers.sh [source root]
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

folders=(src tests)
grep -rnHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${folders[@]}" \
  --include='*.cpp' --include='*.h' |
  awk '
BEGIN {
  # Folder -> library, and library -> level.
  split("Foundation:foundation Platform:platform Markup:markup Rendering:rendering " \
        "Design:design Capture:capture Recording:recording Intelligence:intelligence " \
        "App:app Editor:app MenuBar:app Preferences:app Update:app", pairs, " ")
  for (i in pairs) { split(pairs[i], p, ":"); library[p[1]] = p[2] }
  split("foundation:1 platform:2 markup:3 rendering:4 design:5 capture:6 recording:7 " \
        "intelligence:7 app:8", pairs, " ")
  for (i in pairs) { split(pairs[i], p, ":"); level[p[1]] = p[2] }
  failures = 0
}
{
  # path:line:text, where the text may itself hold colons.
  path = $0; sub(/:.*/, "", path)
  rest = substr($0, length(path) + 2)
  number = rest; sub(/:.*/, "", number)
  text = substr(rest, length(number) + 2)
  n = split(path, part, "/")
  own = ""
  if (part[1] == "tests" && part[2] == "support") {
    if (path ~ /\.cpp$/) own = "foundation"
  } else if (n > 2 && (part[2] in library)) {
    own = library[part[2]]
  }
  if (own == "") next
  files[path] = 1
  target = text
  sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", target)
  sub(/[">].*$/, "", target)
  if (target ~ /(^|\/)\.\.\//) {
    printf "%s:%s: includes are spelled from the source root, not climbed to: %s\n", path, number, text > "/dev/stderr"
    failures++
    next
  }
  folder = target; sub(/\/.*$/, "", folder)
  if (folder == target || !(folder in library)) next
  theirs = library[folder]
  if (theirs != own && level[theirs] >= level[own]) {
    printf "%s:%s: %s (level %d) includes %s (level %d), which it may not see: %s\n", path, number, own, level[own], theirs, level[theirs], text > "/dev/stderr"
    failures++
  }
}
END {
  if (failures > 0) {
    printf "check-layers: %d include(s) reach past their layer\n", failures > "/dev/stderr"
    exit 1
  }
  count = 0
  for (f in files) count++
  printf "check-layers: the includes of %d files keep to their layers\n", count
}'
