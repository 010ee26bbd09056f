#!/usr/bin/env bash
# Fails when a file includes a header of a layer above its own. The layers, lowest first, are
# those of ARCHITECTURE.md ("Libraries"), as src/CMakeLists.txt links them; a folder sees its
# own library's folders and those of every library its library links, directly or through
# another, and libraries on one level do not see each other. The build enforces the
# same through include roots; this check also catches what an include root cannot, such as a
# path that climbs out of its folder.
#
# Checked: src/<Folder>/** and tests/<Folder>/** as their folder, and tests/support/*.cpp as
# the foundation, which is all the support library links. Headers under tests/support are
# checked by the build of each test that includes them. Files under tools/ and bench/ belong
# to the programs of the nearest CMakeLists.txt above them, and see what those programs link
# (the vintrel_* libraries named in its target_link_libraries calls; none for a program that
# links only Qt). Usage: check-layers.sh [source root]
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

# "folder=library library;..." for each CMakeLists.txt under tools/ and bench/, libraries
# spelled as the layers below (vintrel_ai_contract -> aicontract).
program_links() {
  local file folder libraries
  while IFS= read -r file; do
    folder="$(dirname "$file")"
    libraries="$(sed 's/#.*//' "$file" | tr '\n' ' ' |
      grep -oE 'target_link_libraries[[:space:]]*\([^)]*\)' |
      grep -oE '\bvintrel_[a-z_]+' | grep -vx 'vintrel_test_support' |
      sed 's/^vintrel_//; s/_//g' | sort -u | tr '\n' ' ' || true)"
    printf '%s=%s;' "$folder" "${libraries% }"
  done < <(find tools bench -name CMakeLists.txt 2>/dev/null | sort)
}

folders=(src tests)
for optional in tools bench; do
  [ -d "$optional" ] && folders+=("$optional")
done
grep -rnHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "${folders[@]}" \
  --include='*.cpp' --include='*.h' |
  awk -v programs="$(program_links)" '
BEGIN {
  # Folder -> library (tests/AIService tests the service process of src/ai-service).
  split("Foundation:foundation Platform:platform AIContract:aicontract Markup:markup " \
        "Rendering:rendering Design:design Capture:capture Recording:recording " \
        "Intelligence:intelligence App:app Update:update Selftest:selftest Editor:editor " \
        "Preferences:settings MenuBar:tray Shell:shell " \
        "ai-service:aiservice AIService:aiservice launcher:launcher", pairs, " ")
  for (i in pairs) { split(pairs[i], p, ":"); library[p[1]] = p[2] }
  # Library -> the libraries it links directly; it sees those and all they see in turn.
  links["foundation"] = ""
  links["platform"] = "foundation"
  links["aicontract"] = "foundation"
  links["markup"] = "platform"
  links["rendering"] = "markup"
  links["design"] = "rendering"
  links["capture"] = "design"
  links["recording"] = "capture"
  links["intelligence"] = "capture aicontract"
  # The model sees no window and no update; updates see no model; each window library sees the
  # model, and only the shell sees them all.
  links["app"] = "recording intelligence"
  links["update"] = "design"
  links["selftest"] = "app"
  links["editor"] = "app"
  links["settings"] = "app update"
  links["tray"] = "app"
  links["shell"] = "editor settings tray selftest"
  links["aiservice"] = "aicontract platform"
  # The launcher takes the plain C++ protocol header of the foundation and links no library.
  links["launcher"] = "foundation"
  for (l in links) sees[l, l] = 1
  # Program folder -> the libraries its programs link.
  n = split(programs, entries, ";")
  for (i = 1; i <= n; i++) {
    if (entries[i] == "") continue
    split(entries[i], entry, "=")
    program[entry[1]] = entry[2]
  }
  do {
    grown = 0
    for (l in links) {
      n = split(links[l], direct, " ")
      for (j = 1; j <= n; j++)
        for (m in links)
          if (((direct[j], m) in sees) && !((l, m) in sees)) { sees[l, m] = 1; grown = 1 }
    }
  } while (grown)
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
  if (part[1] == "tools" || part[1] == "bench") {
    # The nearest folder with a CMakeLists.txt; a program that links none of ours sees none.
    folder = path
    while (sub(/\/[^\/]*$/, "", folder) && !(folder in program)) {}
    if (!(folder in program)) next
    own = program[folder]
    if (own == "") own = "-"
  } else if (part[1] == "tests" && part[2] == "support") {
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
  # A program may link several libraries: one of them must see the header.
  k = split(own, mine, " ")
  seen = 0
  for (j = 1; j <= k; j++)
    if ((mine[j], theirs) in sees) seen = 1
  if (!seen) {
    who = (own == "-") ? "a program that links none of our libraries" : own
    printf "%s:%s: %s includes %s, which it does not link: %s\n", path, number, who, theirs, text > "/dev/stderr"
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
