#!/usr/bin/env bash
# The whole journey of a person through the setup programs, with the mouse on the real windows (X
# input through xdotool), in a throw-away copy of the Wine prefix: the installer's pages (accept,
# Install, Done), the installed eraser started from its start-menu shortcut through the shell and
# closed, the uninstaller's pages (Yes, Done), and the prefix compared before and after; then a
# removal whose batch file cannot be made, which must not end with 0.
#
#   setup-journey.sh <build dir> <installer> [report.xml]
#
# Needs a display (DISPLAY set, e.g. inside xvfb-run). VELMORA_JOURNEY_SHOT, when set, is a command
# called with a name at each page (the setup demo saves the screen with it). The report is in the
# GoogleTest XML form that scripts/test counts: the journey is one test.
set -u
build=$(cd "$1" && pwd) installer=$2 report=${3:-}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
base=$build/wine-prefix
export LC_ALL=C.UTF-8
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

failed=0
fail() { echo "  FAIL: $*"; failed=1; }
step() { echo "== $*"; }
shot() { [ -z "${VELMORA_JOURNEY_SHOT:-}" ] || $VELMORA_JOURNEY_SHOT "$1"; }

finish() {
  jobs -p | xargs -r kill 2>/dev/null
  if [ -n "${prefix:-}" ]; then
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -rf "$prefix" "$prefix.before" "$prefix.after"
  fi
  if [ -n "$report" ]; then
    mkdir -p "$(dirname "$report")"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuites tests="1" failures="%d" disabled="0" errors="0" name="AllTests">\n</testsuites>\n' \
      "$failed" >"$report"
  fi
}
trap finish EXIT

[ -n "${DISPLAY:-}" ] || { fail "no display"; exit 1; }
command -v xdotool >/dev/null || { fail "xdotool is missing (scripts/test installs it)"; exit 1; }

WINEPREFIX=$base "$root/scripts/wine-run" cmd /c exit >/dev/null 2>&1 || true
prefix=$(mktemp -d "${TMPDIR:-/tmp}/velmora-journey.XXXXXX")
cp -a "$base/." "$prefix/"
export WINEPREFIX=$prefix
wineserver -p
wine cmd /c exit >/dev/null 2>&1
C=$prefix/drive_c
folder="$C/Program Files/Velmora"
menu="$C/ProgramData/Microsoft/Windows/Start Menu/Programs/Nuvant Velmora"
batch="$C/ProgramData/Velmora Delete Files.bat"

. "$(dirname "${BASH_SOURCE[0]}")/prefix-snapshot.sh"

# The visible window of a program (Wine names the window class after the program file, in lower
# case) of the given size; empty after 20 s.
window_of() {  # program file width height
  local i w class
  class="^$(basename "$1" | tr 'A-Z' 'a-z' | sed 's/\./\\./g')\$"
  for i in $(seq 1 100); do
    for w in $(xdotool search --onlyvisible --class "$class" 2>/dev/null); do
      if xdotool getwindowgeometry "$w" 2>/dev/null | grep -q "Geometry: ${2}x${3}\$"; then
        echo "$w"
        return 0
      fi
    done
    sleep 0.2
  done
}
# A click as a person makes it: the pointer arrives, rests, presses.
press() {  # window x y
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.3
  xdotool mousemove --window "$1" "$(($2 + 1))" "$3" click 1
  sleep 0.5
}
# Waits up to $2 s for a condition command to hold.
wait_for() {  # seconds command...
  local n=$(($1 * 5))
  shift
  for _ in $(seq 1 "$n"); do "$@" && return 0; sleep 0.2; done
  return 1
}
gone() { ! kill -0 "$1" 2>/dev/null; }
# A Windows exit code as Unix sees it (its low byte).
exit_code() {  # pid windows-code what
  local code=0
  wait "$1" 2>/dev/null || code=$?
  [ "$code" = $(($2 & 255)) ] || fail "$3 exited with $code, not $2 (low byte $(($2 & 255)))"
}
exists() { [ -e "$1" ]; }
missing() { [ ! -e "$1" ]; }

# The frame buttons are 100 x 24 at the bottom of the 500 x 400 window: the right one at 390 (at 384
# on the installer's final page), the middle one left of it at 280.
middle_x=330 right_x=440 buttons_y=380

# Starts the installed uninstaller with its pages; its window in $w, its process in $setup_pid.
start_uninstaller() {
  wine "C:\\Program Files\\Velmora\\Uninstall.exe" >/dev/null 2>&1 &
  setup_pid=$!
  w=$(window_of Uninstall.exe 500 400)
  if [ -z "$w" ]; then fail "the uninstaller's window did not come up"; exit 1; fi
  sleep 1
}

snapshot "$prefix.before"

step "the installer's pages: Options and back, the licence and back, accept, Install, Done"
wine "$installer" >/dev/null 2>&1 &
setup_pid=$!
w=$(window_of "$installer" 500 400)
if [ -z "$w" ]; then fail "the installer's window did not come up"; exit 1; fi
sleep 1
shot journey-install-start
press "$w" 60 "$buttons_y"             # Options
shot journey-install-options
press "$w" 60 "$buttons_y"             # < Back
press "$w" 120 268                     # the licence link
sleep 0.5
shot journey-install-licence
press "$w" 60 "$buttons_y"             # < Back
press "$w" 38 268                      # the accept box
press "$w" "$middle_x" "$buttons_y"    # Install
wait_for 60 exists "$folder/Uninstall.exe" || fail "nothing was installed"
wait_for 30 exists "$menu" || fail "no start-menu folder"
sleep 2
shot journey-install-final
press "$w" "$right_x" "$buttons_y"     # Done
wait_for 10 gone "$setup_pid" || fail "Done did not close the installer"
exit_code "$setup_pid" 0 "the installer after Done"

step "the eraser from its start-menu shortcut"
link=$(ls "$menu"/*.[lL][nN][kK] 2>/dev/null | grep -iv uninstall | head -1)
if [ -z "$link" ]; then
  fail "no shortcut of the eraser in $menu"
else
  # start hands the shortcut to the shell, which resolves it and runs its target.
  wine start /unix "$link" >/dev/null 2>&1 &
  e=$(for i in $(seq 1 100); do x=$(xdotool search --onlyvisible --class '^velmora\.exe$' 2>/dev/null | head -1); [ -n "$x" ] && { echo "$x"; break; }; sleep 0.2; done)
  if [ -z "$e" ]; then
    fail "the eraser's window did not come up from its shortcut"
  else
    sleep 2
    shot journey-eraser
    wine taskkill /im Velmora.exe >/dev/null 2>&1
    wait_for 20 bash -c "! xdotool search --onlyvisible --class '^velmora\.exe$' >/dev/null 2>&1" ||
      fail "the eraser did not close"
  fi
fi

step "the uninstaller's question answered No: nothing touched"
start_uninstaller
press "$w" "$right_x" "$buttons_y"     # No
wait_for 10 gone "$setup_pid" || fail "No did not close the uninstaller"
exit_code "$setup_pid" 1223 "the uninstaller after No"
for p in "$folder/Uninstall.exe" "$folder/Velmora.exe" "$menu" "$C/ProgramData/NUVANT/Velmora/Velmora.ini"; do
  [ -e "$p" ] || fail "No took away $p"
done
[ ! -e "$batch" ] || fail "No wrote the batch file"

step "the uninstaller's pages: Yes, Done"
start_uninstaller
shot journey-uninstall-start
press "$w" "$middle_x" "$buttons_y"    # Yes
wait_for 60 missing "$menu" || fail "the removal did not take the start-menu folder"
sleep 2
shot journey-uninstall-final
press "$w" "$right_x" "$buttons_y"     # Done
wait_for 10 gone "$setup_pid" || fail "Done did not close the uninstaller"
exit_code "$setup_pid" 0 "the uninstaller after Done"
wait_for 10 missing "$folder" || fail "the install folder is still there 10 s after Done"
wait_for 10 missing "$batch" || fail "the batch file is still there 10 s after Done"

step "the prefix before and after"
snapshot "$prefix.after"
expect_no_traces "$prefix.before" "$prefix.after"

step "a removal whose batch file cannot be made: Done ends with its error, not 0"
timeout 120 wine "$installer" /silent >/dev/null 2>&1 || fail "Install.exe /silent failed"
# A folder that is not empty where the batch file goes.
mkdir -p "$batch" && echo "keep" >"$batch/keep.txt"
start_uninstaller
press "$w" "$middle_x" "$buttons_y"    # Yes
wait_for 60 missing "$menu" || fail "the removal did not take the start-menu folder"
sleep 2
press "$w" "$right_x" "$buttons_y"     # Done
wait_for 10 gone "$setup_pid" || fail "Done did not close the uninstaller"
code=0
wait "$setup_pid" 2>/dev/null || code=$?
[ "$code" != 0 ] || fail "the uninstaller exited 0 although its folder stays"
[ -e "$folder/Uninstall.exe" ] || fail "the uninstaller went without its batch file"
[ "$(cat "$batch/keep.txt" 2>&1)" = keep ] || fail "the folder in the batch file's place was touched"
[ "$failed" = 0 ] && echo "== the journey passed" || echo "== the journey failed"
exit "$failed"
