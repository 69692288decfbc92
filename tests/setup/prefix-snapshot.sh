# Sourced by the setup scripts: a picture of a Wine prefix and its comparison. Needs $prefix, $C (its
# drive_c) and a function fail.

# The registry and the file tree of the prefix, without what changes by itself (times).
snapshot() {  # output folder
  wineserver -k >/dev/null 2>&1; wineserver -w
  mkdir -p "$1"
  for hive in system user userdef; do
    awk '/^\[/ { key = $0; sub(/\] [0-9]+$/, "]", key); print key; next }
         /^#time=/ { next }
         /^"|^@/ { print key " " $0 }' "$prefix/$hive.reg" | sort >"$1/$hive.reg.txt"
  done
  (cd "$C" && find . -printf '%y %p\n' | sort) >"$1/files.txt"
  wineserver -p
}

# Fails on any difference that names the suite; lists the others (Wine's own).
expect_no_traces() {  # before-folder after-folder
  local f d
  for f in system.reg.txt user.reg.txt userdef.reg.txt files.txt; do
    d=$(diff "$1/$f" "$2/$f")
    if grep -qiE 'velmora|nuvant' <<<"$d"; then fail "the suite left traces in $f: $(grep -iE 'velmora|nuvant' <<<"$d" | head -5)"; fi
    if [ -n "$d" ]; then echo "  other differences in $f ($(grep -c '^[<>]' <<<"$d") lines):"; grep '^[<>]' <<<"$d" | cut -c1-150 | sed -n '1,6s/^/    /p'; fi
  done
}
