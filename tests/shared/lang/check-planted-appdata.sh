#!/usr/bin/env bash
# Plants what another user could have put into the all-users application data folder before the
# suite ran, in copies of the Wine prefix, and checks that the settings code leaves it alone: a
# NUVANT that is a link, a NUVANT\Velmora that is a link, and (as root) a NUVANT owned by another
# Unix account, which Wine shows as owned by another user.
# Usage: check-planted-appdata.sh <wine-run> <settings_file_test.exe> <output folder> <report.xml>
set -u
runner=$1 program=$2 out=$3 report=$4
fail=0 cases=0
rm -rf "$out" "$report"
mkdir -p "$out" "$(dirname "$report")"
base=${WINEPREFIX:?WINEPREFIX names the project prefix}
"$runner" "$program" --gtest_list_tests >/dev/null 2>&1  # makes the prefix when it is missing

# A settings folder with a file naming DEU: what the planted link points to.
behind() {
  mkdir -p "$1/Velmora"
  printf '[Display]\r\nLang=DEU\r\n' >"$1/Velmora/Velmora.ini"
}

run_case() {
  local name=$1 prefix=$out/$1/prefix
  cases=$((cases + 1))
  echo "--- $name"
  if ! WINEPREFIX=$prefix VELMORA_PLANTED_APPDATA=1 WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= wine \
    "$program" --gtest_filter=SettingsFile.PlantedFoldersAreLeftAlone; then
    echo "$name: the program did not leave the planted folders alone"
    fail=$((fail + 1))
  fi
  WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true
}

# What is behind each plant must be byte for byte what was put there, with nothing added.
check_untouched() {
  local name=$1 folder=$2
  if [ "$(find "$folder" | sort | tr '\n' ' ')" != "$folder $folder/Velmora $folder/Velmora/Velmora.ini " ] ||
    [ "$(cat "$folder/Velmora/Velmora.ini")" != "$(printf '[Display]\r\nLang=DEU\r\n')" ]; then
    echo "$name: $folder was changed"
    find "$folder" -ls
    fail=$((fail + 1))
  fi
}

new_prefix() {
  mkdir -p "$out/$1"
  cp -a "$base/." "$out/$1/prefix/"
  data="$out/$1/prefix/drive_c/ProgramData"
  rm -rf "$data/NUVANT"  # what an earlier run of the eraser (the demo) left in the project prefix
}

new_prefix maker-link
behind "$out/maker-link/elsewhere"
ln -s "$out/maker-link/elsewhere" "$data/NUVANT"
run_case maker-link
check_untouched maker-link "$out/maker-link/elsewhere"
[ -L "$data/NUVANT" ] || { echo "maker-link: the link was replaced"; fail=$((fail + 1)); }

new_prefix program-link
behind "$out/program-link/elsewhere"
mkdir -p "$data/NUVANT"
ln -s "$out/program-link/elsewhere/Velmora" "$data/NUVANT/Velmora"
run_case program-link
check_untouched program-link "$out/program-link/elsewhere"
[ -L "$data/NUVANT/Velmora" ] || { echo "program-link: the link was replaced"; fail=$((fail + 1)); }

if [ "$(id -u)" = 0 ] && id nobody >/dev/null 2>&1; then
  new_prefix foreign-owner
  behind "$data/NUVANT"
  chown -R nobody "$data/NUVANT"
  run_case foreign-owner
  check_untouched foreign-owner "$data/NUVANT"
else
  echo "foreign-owner: skipped (needs root to give a folder to another account)"
fi

printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuites tests="%d" failures="%d" disabled="0" errors="0" name="AllTests">\n</testsuites>\n' \
  "$cases" "$fail" >"$report"
[ "$fail" = 0 ] && rm -rf "$out"
exit $((fail > 0))
