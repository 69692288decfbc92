#!/usr/bin/env bash
# Installs and removes the suite with the built Install.exe and Uninstall.exe in fresh copies of the
# Wine prefix, and checks the result with tools that share no code with ours: `wine reg query` for
# the registry, `lnkinfo` for the shortcuts, `cmp` for the programs, and a comparison of the whole
# prefix (registry files and file tree) before the installation and after the removal.
# Usage: check-setup-e2e.sh <build dir> <report.xml>
# The report is in the GoogleTest XML form that scripts/test counts: one test per scenario.
set -u
build=$(cd "$1" && pwd) report=$2
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
install=$build/setup/Install.exe
uninstaller=$build/uninstall/Uninstall.exe
eraser=$build/eraser/Velmora.exe
standin=$build/tests/setup/application_standin.exe
base=$build/wine-prefix
# Arguments in UTF-8 reach Windows programs as typed (Chinese paths below).
export LC_ALL=C.UTF-8
export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

tests=0 failures=0 scenario_failed=0 current=
fail() { echo "  FAIL [$current]: $*"; scenario_failed=1; }
scenario() {
  finish_scenario
  current=$1
  scenario_failed=0
  tests=$((tests + 1))
  echo "== $current"
}
finish_scenario() {
  [ -n "$current" ] || return 0
  [ "$scenario_failed" = 0 ] || failures=$((failures + 1))
  close_prefix
  current=
}

# --- prefixes -----------------------------------------------------------------------------------------
WINEPREFIX=$base "$root/scripts/wine-run" cmd /c exit >/dev/null 2>&1 || true
prefix=
open_prefix() {  # [windows version]
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/velmora-setup-e2e.XXXXXX")
  cp -a "$base/." "$prefix/"
  export WINEPREFIX=$prefix
  wineserver -p
  # The prefix's services start with its first program; started here, they do not delay the
  # stand-in windows below.
  wine cmd /c exit >/dev/null 2>&1
  if [ -n "${1:-}" ]; then wine reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d "$1" /f >/dev/null 2>&1; fi
  C=$prefix/drive_c
  folder="$C/Program Files/Velmora"
  menu="$C/ProgramData/Microsoft/Windows/Start Menu/Programs/Nuvant Velmora"
  desktop="$C/users/Public/Desktop"
  appdata="$C/ProgramData/NUVANT/Velmora"
  batch="$C/ProgramData/Velmora Delete Files.bat"
}
close_prefix() {
  [ -n "$prefix" ] || return 0
  jobs -p | xargs -r kill 2>/dev/null
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$prefix"
  prefix=
}
trap 'close_prefix' EXIT

# Starts the stand-in window titled $1 (ending after $2 ms, 0 never; $3 "linger": its process stays two
# seconds longer) in the background, waits until its window exists, and leaves its process id in
# standin_pid.
start_standin() {
  local ready=$prefix.ready.$RANDOM i
  VELMORA_STANDIN_READY="Z:${ready//\//\\}" WINEDEBUG=-all wine "$standin" "$1" "${2:-0}" ${3:+"$3"} >/dev/null 2>&1 &
  standin_pid=$!
  for i in $(seq 1 300); do [ -e "$ready" ] && break; sleep 0.1; done  # a loaded machine starts Wine slowly
  [ -e "$ready" ] || fail "the stand-in window '$1' did not come up"
  rm -f "$ready"
}

run() {  # program args...: its exit code in $code
  code=0
  timeout 120 wine "$@" >/dev/null 2>&1 || code=$?
}

. "$(dirname "${BASH_SOURCE[0]}")/prefix-snapshot.sh"

# --- checks ---------------------------------------------------------------------------------------------
ENTRY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora'
entry_values() {  # view: "name|type|data" lines, sorted
  wine reg query "$ENTRY" "/reg:$1" 2>/dev/null | tr -d '\r' |
    sed -n 's/^    \([^ ].*[^ ]\) \{4\}\(REG_[A-Z_]*\) \{4\}\(.*\)$/\1|\2|\3/p' | sort
}
expect_entry() {  # winfolder
  local f=$1 size
  size=$((($(stat -c %s "$eraser") + $(stat -c %s "$uninstaller")) / 1024))
  local want
  want=$(printf '%s\n' \
    "DisplayName|REG_SZ|Velmora" \
    "UninstallString|REG_SZ|$f\\Uninstall.exe" \
    "DisplayIcon|REG_SZ|$f\\Velmora.exe" \
    "Publisher|REG_SZ|Nuvant Co., Ltd." \
    "DisplayVersion|REG_SZ|1.03.02" \
    "VersionMajor|REG_DWORD|0x1" \
    "VersionMinor|REG_DWORD|0x3" \
    "EstimatedSize|REG_DWORD|$(printf '0x%x' "$size")" \
    "NoModify|REG_DWORD|0x1" \
    "NoRepair|REG_DWORD|0x1" \
    "QuietUninstallString|REG_SZ|\"$f\\Uninstall.exe\" /silent" | sort)
  local have
  have=$(entry_values 32)
  [ "$have" = "$want" ] || fail "uninstall entry (32-bit view) differs:$(diff <(echo "$want") <(echo "$have") | sed 's/^/ /')"
  [ -z "$(entry_values 64)" ] || fail "an uninstall entry in the 64-bit view"
}
expect_programs() {  # unix folder
  cmp -s "$1/Velmora.exe" "$eraser" || fail "$1/Velmora.exe is not the built eraser"
  cmp -s "$1/Uninstall.exe" "$uninstaller" || fail "$1/Uninstall.exe is not the built uninstaller"
}
field() { sed -n "s/^[[:space:]]*$1[[:space:]]*: //p" <<<"$2" | head -1; }
# Wine's shell link keeps the target's local path only in the system code page ("C:\??\??\..." for
# Chinese names), so for such a target only the UTF-16 working folder and icon location are compared.
expect_link() {  # link file, windows target [unicode]
  local link=$1 target=$2 info
  if ! info=$(lnkinfo "$link" 2>/dev/null); then fail "no readable shortcut $link"; return; fi
  [ "${3:-}" = unicode ] || [ "$(field 'Local path' "$info")" = "$target" ] ||
    fail "$link: target $(field 'Local path' "$info"), not $target"
  [ "$(field 'Working directory' "$info")" = "${target%\\*}" ] ||
    fail "$link: working folder $(field 'Working directory' "$info"), not ${target%\\*}"
  [ "$(field 'Icon location' "$info")" = "$target" ] || fail "$link: icon $(field 'Icon location' "$info"), not $target"
}
expect_installed() {  # windows version of the prefix (win7 / win10)
  expect_programs "$folder"
  expect_entry 'C:\Program Files\Velmora'
  expect_link "$menu/Nuvant Velmora.LNK" 'C:\Program Files\Velmora\Velmora.exe'
  expect_link "$desktop/Nuvant Velmora.LNK" 'C:\Program Files\Velmora\Velmora.exe'
  if [ "$1" = win7 ]; then
    expect_link "$menu/Uninstall.LNK" 'C:\Program Files\Velmora\Uninstall.exe'
    [ "$(ls "$menu" | wc -l)" = 2 ] || fail "start-menu folder: $(ls "$menu" | tr '\n' ' ')"
  else
    [ "$(ls "$menu")" = "Nuvant Velmora.LNK" ] || fail "start-menu folder on Windows 8 and later: $(ls "$menu" | tr '\n' ' ')"
  fi
  grep -q '^\[Display\]' "$appdata/Velmora.ini" 2>/dev/null && grep -qE '^Lang=(ENG|CHT|CHS|DEU)' "$appdata/Velmora.ini" ||
    fail "settings file without Lang in Display: $(cat "$appdata/Velmora.ini" 2>&1)"
}
# Waits up to 10 s for the deferred removal to take the path away.
expect_gone_soon() {
  local i
  for i in $(seq 1 50); do [ -e "$1" ] || return 0; sleep 0.2; done
  fail "still there 10 s after the removal: $1"
}
expect_removed() {
  expect_gone_soon "$folder"
  expect_gone_soon "$batch"
  for p in "$menu" "$desktop/Nuvant Velmora.LNK" "$C/ProgramData/NUVANT"; do
    [ ! -e "$p" ] || fail "left behind: $p"
  done
  for view in 32 64; do
    ! wine reg query "$ENTRY" "/reg:$view" >/dev/null 2>&1 || fail "uninstall entry left in the $view-bit view"
    ! wine reg query 'HKLM\Software\NUVANT\Velmora' "/reg:$view" >/dev/null 2>&1 || fail "product key left ($view-bit)"
  done
}

# --- scenarios ------------------------------------------------------------------------------------------
for version in win10 win7; do
  scenario "silent install, second install and silent removal on $version"
  open_prefix "$version"
  snapshot "$prefix.before"
  run "$install" /silent
  [ "$code" = 0 ] || fail "Install.exe /silent exited $code"
  expect_installed "$version"
  # Again over the first: files replaced (a read-only one too), entry rebuilt, nothing twice.
  chmod a-w "$folder/Velmora.exe"
  wine attrib +r 'C:\Program Files\Velmora\Velmora.exe' >/dev/null 2>&1
  run "$install" /silent
  [ "$code" = 0 ] || fail "second Install.exe /silent exited $code"
  expect_installed "$version"
  # A read-only uninstaller, which the batch file's "del" would pass over, goes too.
  wine attrib +r 'C:\Program Files\Velmora\Uninstall.exe' >/dev/null 2>&1
  run "C:\\Program Files\\Velmora\\Uninstall.exe" /silent
  [ "$code" = 0 ] || fail "Uninstall.exe /silent exited $code"
  expect_removed
  snapshot "$prefix.after"
  expect_no_traces "$prefix.before" "$prefix.after"
  rm -rf "$prefix.before" "$prefix.after"
done

scenario "a running eraser is asked to close, the installation and the removal go on"
open_prefix
start_standin 'Nuvant Velmora '
run "$install" /silent
[ "$code" = 0 ] || fail "Install.exe /silent exited $code"
sleep 0.5
! kill -0 $standin_pid 2>/dev/null || fail "the eraser's window was not closed"
expect_programs "$folder"
start_standin 'Nuvant Velmora '
run "C:\\Program Files\\Velmora\\Uninstall.exe" /silent
[ "$code" = 0 ] || fail "Uninstall.exe /silent exited $code"
sleep 0.5
! kill -0 $standin_pid 2>/dev/null || fail "the eraser's window was not closed by the uninstaller"
expect_removed

scenario "a second start while one runs ends with 0 and does nothing"
open_prefix
start_standin 'Velmora Install'
start_standin 'Velmora Uninstall'
run "$install" /silent
[ "$code" = 0 ] || fail "the second installer exited $code"
[ ! -e "$folder" ] || fail "the second installer installed"
mkdir -p "$folder" && cp "$eraser" "$folder/Velmora.exe"
run "$uninstaller" /silent
[ "$code" = 0 ] || fail "the second uninstaller exited $code"
[ -e "$folder/Velmora.exe" ] || fail "the second uninstaller removed"

scenario "the /Close wait ends only after the first uninstaller has gone"
open_prefix
# Its window goes after 3 s, its process two seconds later: only then is its file free.
start_standin 'Velmora Uninstall' 3000 linger
start=$(date +%s%N)
run "$uninstaller" /Close
waited=$((($(date +%s%N) - start) / 1000000))
# Wine signals a process's end a moment before its Unix process is gone: half a second of grace,
# well inside the two seconds the stand-in lingers after its window.
for i in $(seq 1 10); do kill -0 $standin_pid 2>/dev/null || break; sleep 0.05; done
kill -0 $standin_pid 2>/dev/null && fail "/Close returned while the first uninstaller still ran"
[ "$code" = 0 ] || fail "/Close exited $code"
[ "$waited" -ge 3500 ] || fail "/Close returned after only $waited ms"

scenario "remove, then install at once: the new installation keeps its uninstaller"
open_prefix win10
run "$install" /silent
run "C:\\Program Files\\Velmora\\Uninstall.exe" /silent
[ "$code" = 0 ] || fail "Uninstall.exe /silent exited $code"
run "$install" /silent
[ "$code" = 0 ] || fail "the second Install.exe /silent exited $code"
sleep 3  # time for a removal that would still run
expect_installed win10
[ ! -e "$batch" ] || fail "the removal's batch file stayed"

scenario "a file where the install folder must be made: its error code, nothing claimed"
open_prefix
echo "not a folder" >"$folder"
run "$install" /silent
{ [ "$code" = 80 ] || [ "$code" = 183 ]; } || fail "Install.exe /silent exited $code, not 80 or 183"
[ "$(cat "$folder")" = "not a folder" ] || fail "the file in the way was changed"
! wine reg query "$ENTRY" /reg:32 >/dev/null 2>&1 || fail "an uninstall entry after the failure"

scenario "another product's key and the user's file stay; a planted batch file is replaced"
open_prefix
run "$install" /silent
wine reg add 'HKLM\Software\NUVANT\Another' /v Version /t REG_DWORD /d 1 /reg:32 /f >/dev/null 2>&1
echo "mine" >"$folder/notes.txt"
printf 'echo planted> C:\\planted.txt\r\n' >"$batch"
run "C:\\Program Files\\Velmora\\Uninstall.exe" /silent
[ "$code" = 0 ] || fail "Uninstall.exe /silent exited $code"
expect_gone_soon "$folder/Uninstall.exe"
expect_gone_soon "$batch"
[ "$(ls "$folder" 2>&1)" = notes.txt ] || fail "install folder holds: $(ls "$folder" 2>&1 | tr '\n' ' ')"
[ ! -e "$C/planted.txt" ] || fail "the planted batch file ran"
wine reg query 'HKLM\Software\NUVANT\Another' /reg:32 >/dev/null 2>&1 || fail "another product's key was removed"
! wine reg query 'HKLM\Software\NUVANT\Velmora' /reg:32 >/dev/null 2>&1 || fail "the product key stayed"

scenario "a removal whose batch file cannot be made says so in its exit code"
open_prefix
run "$install" /silent
[ "$code" = 0 ] || fail "Install.exe /silent exited $code"
# A folder that is not empty where the batch file goes (an empty one would be taken away).
mkdir -p "$batch" && echo "keep" >"$batch/keep.txt"
run "C:\\Program Files\\Velmora\\Uninstall.exe" /silent
[ "$code" != 0 ] || fail "Uninstall.exe /silent exited 0 although its folder stays"
[ -e "$folder/Uninstall.exe" ] || fail "the uninstaller went without its batch file"
[ "$(cat "$batch/keep.txt" 2>&1)" = keep ] || fail "the folder in the batch file's place was touched"
! wine reg query "$ENTRY" /reg:32 >/dev/null 2>&1 || fail "the uninstall entry stayed"

scenario "an earlier installation in a Chinese folder and a Chinese desktop"
open_prefix
wine reg add "$ENTRY" /v UninstallString /t REG_SZ /d 'C:\工具\速度\Uninstall.exe' /reg:32 /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' /v 'Common Desktop' \
  /t REG_EXPAND_SZ /d '%PUBLIC%\桌面' /f >/dev/null 2>&1
mkdir -p "$C/users/Public/桌面"
run "$install" /silent
[ "$code" = 0 ] || fail "Install.exe /silent exited $code"
expect_programs "$C/工具/速度"
[ ! -e "$folder" ] || fail "installed into the default folder instead"
expect_link "$C/users/Public/桌面/Nuvant Velmora.LNK" 'C:\工具\速度\Velmora.exe' unicode
run 'C:\工具\速度\Uninstall.exe' /silent
[ "$code" = 0 ] || fail "Uninstall.exe /silent exited $code"
[ ! -e "$C/工具/速度/Velmora.exe" ] || fail "the eraser stayed"
expect_gone_soon "$C/工具/速度"
[ ! -e "$C/users/Public/桌面/Nuvant Velmora.LNK" ] || fail "the desktop shortcut stayed"
! wine reg query "$ENTRY" /reg:32 >/dev/null 2>&1 || fail "the uninstall entry stayed"

for shared in windows windows/system32 'Program Files' ProgramData; do
  scenario "an uninstall entry naming C:\\$shared: the default folder is used, $shared untouched"
  open_prefix
  wine reg add "$ENTRY" /v UninstallString /t REG_SZ /d "C:\\${shared//\//\\}\\Uninstall.exe" /reg:32 /f >/dev/null 2>&1
  echo "someone else's" >"$C/$shared/Uninstall.exe"
  run "$install" /silent
  [ "$code" = 0 ] || fail "Install.exe /silent exited $code"
  expect_programs "$folder"
  [ "$(cat "$C/$shared/Uninstall.exe")" = "someone else's" ] || fail "$shared/Uninstall.exe was replaced"
  [ ! -e "$C/$shared/Velmora.exe" ] || fail "the eraser was written into $shared"
  expect_entry 'C:\Program Files\Velmora'
done

scenario "a removal run again after its batch file failed removes its own folder, not the default one"
open_prefix
wine reg add "$ENTRY" /v UninstallString /t REG_SZ /d 'C:\Tools\Velmora\Uninstall.exe' /reg:32 /f >/dev/null 2>&1
run "$install" /silent
[ "$code" = 0 ] || fail "Install.exe /silent exited $code"
mkdir -p "$batch" && echo "keep" >"$batch/keep.txt"
run 'C:\Tools\Velmora\Uninstall.exe' /silent
[ "$code" != 0 ] || fail "the first Uninstall.exe /silent exited 0 although its batch file could not be made"
rm -rf "$batch"
run 'C:\Tools\Velmora\Uninstall.exe' /silent
[ "$code" = 0 ] || fail "the second Uninstall.exe /silent exited $code"
expect_gone_soon "$C/Tools/Velmora"
expect_gone_soon "$batch"

scenario "an earlier installation in a folder named with percent signs is removed whole"
open_prefix
wine reg add "$ENTRY" /v UninstallString /t REG_SZ /d 'C:\100% %PATH%\Uninstall.exe' /reg:32 /f >/dev/null 2>&1
run "$install" /silent
[ "$code" = 0 ] || fail "Install.exe /silent exited $code"
expect_programs "$C/100% %PATH%"
run 'C:\100% %PATH%\Uninstall.exe' /silent
[ "$code" = 0 ] || fail "Uninstall.exe /silent exited $code"
expect_gone_soon "$C/100% %PATH%"
expect_gone_soon "$batch"

scenario "a redirected NUVANT\\Velmora is left alone by both programs"
open_prefix
mkdir -p "$C/ProgramData/NUVANT" "$prefix.elsewhere"
echo "keep" >"$prefix.elsewhere/Velmora.ini"
ln -s "$prefix.elsewhere" "$appdata"
run "$install" /silent
[ "$code" = 0 ] || fail "Install.exe /silent exited $code"
run "C:\\Program Files\\Velmora\\Uninstall.exe" /silent
[ "$code" = 0 ] || fail "Uninstall.exe /silent exited $code"
[ "$(cat "$prefix.elsewhere/Velmora.ini" 2>&1)" = keep ] || fail "the file behind the link was changed or removed"
[ "$(ls "$prefix.elsewhere")" = Velmora.ini ] || fail "something was written behind the link: $(ls "$prefix.elsewhere")"
rm -rf "$prefix.elsewhere"

scenario "a NUVANT made beforehand by another account is left alone by both programs"
open_prefix
mkdir -p "$appdata"
echo "keep" >"$appdata/Velmora.ini"
# Wine names the owner by the Unix owner: another account's folder (only root can make one).
if chown -R 4321:4321 "$C/ProgramData/NUVANT" 2>/dev/null; then
  run "$install" /silent
  [ "$code" = 0 ] || fail "Install.exe /silent exited $code"
  run "C:\\Program Files\\Velmora\\Uninstall.exe" /silent
  [ "$code" = 0 ] || fail "Uninstall.exe /silent exited $code"
  expect_gone_soon "$folder"
  [ "$(cat "$appdata/Velmora.ini" 2>&1)" = keep ] || fail "the settings file in the foreign folder was changed or removed"
else
  echo "  skipped: giving the folder another owner needs root"
fi

finish_scenario
mkdir -p "$(dirname "$report")"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuites tests="%d" failures="%d" disabled="0" errors="0" name="AllTests">\n</testsuites>\n' \
  "$tests" "$failures" >"$report"
echo "$tests scenarios, $failures failed"
[ "$failures" = 0 ]
