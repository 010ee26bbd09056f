#!/usr/bin/env bash
# Cases of scripts/check-layers.sh: each builds a one-file source tree whose file includes one
# header, and expects the check to accept or refuse it. Usage: check-layers-cases.sh <source root>
set -uo pipefail
check="$1/scripts/check-layers.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# "folder of the including file|included header|expected outcome"
cases=(
  "App|Editor/EditorView.h|refused"
  "App|MenuBar/TrayController.h|refused"
  "App|Preferences/PreferencesController.h|refused"
  "App|Selftest/Selftest.h|refused"
  "App|Update/UpdateService.h|refused"
  "App|Shell/ApplicationShell.h|refused"
  "Update|App/AppModel.h|refused"
  "Editor|MenuBar/PinController.h|refused"
  "MenuBar|Editor/EditorWindowController.h|refused"
  "MenuBar|Preferences/PermissionCoach.h|refused"
  "Selftest|Editor/EditorView.h|refused"
  "Editor|Shell/WindowCaptureViews.h|refused"
  "App|Intelligence/Recognition/OCRService.h|accepted"
  "Update|Design/Tokens/DesignColors.h|accepted"
  "Editor|App/AppModel.h|accepted"
  "MenuBar|App/AppModel.h|accepted"
  "Selftest|App/AppModel.h|accepted"
  "Preferences|App/AppModel.h|accepted"
  "Preferences|Update/UpdateService.h|accepted"
  "Shell|Editor/EditorWindowController.h|accepted"
  "Shell|MenuBar/TrayController.h|accepted"
  "Shell|Preferences/PreferencesController.h|accepted"
  "Shell|Selftest/Selftest.h|accepted"
  "Shell|Update/UpdateService.h|accepted"
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r folder header expected <<<"$entry"
  root="$scratch/case"
  rm -rf "$root"
  mkdir -p "$root/src/$folder" "$root/tests"
  printf '#include "%s"\n' "$header" >"$root/src/$folder/Case.cpp"
  if bash "$check" "$root" >/dev/null 2>&1; then outcome=accepted; else outcome=refused; fi
  if [ "$outcome" != "$expected" ]; then
    echo "src/$folder including $header: $outcome, expected $expected" >&2
    failures=$((failures + 1))
  fi
done
if [ "$failures" -gt 0 ]; then
  echo "check-layers cases: $failures case(s) decided wrongly" >&2
  exit 1
fi
echo "check-layers cases: every case decided as expected"
