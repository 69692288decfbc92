#!/usr/bin/env bash
# Writes a shortcut with the Windows test program and checks it with lnkinfo, a reader of the link
# format that shares no code with Windows or Wine.
# Usage: check-shortcut-lnkinfo.sh <wine-run> <syshelp_test.exe> <output folder> <report.xml>
# The report is in the GoogleTest XML form that scripts/test counts.
set -eu
runner=$1 program=$2 out=$3 report=$4
fail=0
report() {
  mkdir -p "$(dirname "$report")"
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuites tests="1" failures="%d" disabled="0" errors="0" name="AllTests">\n</testsuites>\n' "$fail" >"$report"
}
rm -rf "$out" "$report"
mkdir -p "$out"
VELMORA_LNK_OUT="Z:${out//\//\\}" "$runner" "$program" \
  --gtest_filter='Shortcututil.CreatesLinkToProgram:Shortcututil.WideLinkWithItsOwnIcon' || fail=1
# read_link <link file> <listing>: lnkinfo's listing, or a failure when there is no readable link.
read_link() {
  if [ ! -f "$1" ] || ! lnkinfo "$1" >"$2"; then
    echo "no readable link at $1"
    fail=1
    report
    exit 1
  fi
  cat "$2"
}
expect() {
  grep -qiE "$2" "$1" || { echo "lnkinfo shows no line matching: $2"; fail=1; }
}
listing=$out/lnkinfo.txt
read_link "$out/Velmora.LNK" "$listing"
expect "$listing" 'Local path[[:space:]]*: C:\\VelmoraShortcutTest\\Velmora\.exe$'
expect "$listing" 'Working directory[[:space:]]*: C:\\VelmoraShortcutTest$'
expect "$listing" 'Icon location[[:space:]]*: C:\\VelmoraShortcutTest\\Velmora\.exe$'
expect "$listing" 'Command line arguments[[:space:]]*: /silent$'
# The UTF-16 link: a Chinese name survives in the link's name, working folder and icon (the other
# program's); Wine keeps the target itself in the code page only, so it is plain here.
listing=$out/lnkinfo-wide.txt
read_link "$out/维 Velmora.LNK" "$listing"
expect "$listing" 'Local path[[:space:]]*: C:\\VelmoraShortcutTest\\Velmora\.exe$'
expect "$listing" 'Working directory[[:space:]]*: C:\\VelmoraShortcutTest\\维尔莫拉$'
expect "$listing" 'Icon location[[:space:]]*: C:\\VelmoraShortcutTest\\维尔莫拉\\Uninstall\.exe$'
expect "$listing" 'Command line arguments[[:space:]]*: /silent$'
report
exit $fail
