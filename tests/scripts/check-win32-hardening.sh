#!/usr/bin/env bash
# scripts/check-win32 --hardening must pass a program of the build and catch each fault it looks for:
# copies of the program, each spoiled in one way, must fail with their own message.
#   tests/scripts/check-win32-hardening.sh EXE
set -u
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd -P)
exe=${1:?usage: check-win32-hardening.sh EXE}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# spoil COPY HOW: changes one thing in a copy of the program (offsets from the PE header).
spoil() {
  python3 - "$1" "$2" "$root" <<'PY'
import struct, sys
path, how, root = sys.argv[1:]
data = bytearray(open(path, "rb").read())
pe = struct.unpack_from("<I", data, 0x3C)[0]
stamp, chars, dllchars = pe + 8, pe + 22, pe + 24 + 70
def clear16(at, bit):
    struct.pack_into("<H", data, at, struct.unpack_from("<H", data, at)[0] & ~bit)
if how == "stamp":
    struct.pack_into("<I", data, stamp, 0x5F000000)
elif how == "no-aslr":
    clear16(dllchars, 0x40)
elif how == "no-dep":
    clear16(dllchars, 0x100)
elif how == "relocs-stripped":
    struct.pack_into("<H", data, chars, struct.unpack_from("<H", data, chars)[0] | 0x1)
elif how == "path":
    data += (root + "/eraser/Velmora.cpp").encode() + b"\0"
elif how == "wide-path":
    data += (root + "/eraser/Velmora.cpp").encode("utf-16-le") + b"\0\0"
open(path, "wb").write(data)
PY
}

out=$("$root/scripts/check-win32" --hardening "$exe" 2>&1) ||
  { echo "FAIL: the built program does not pass: $out"; status=1; }

# how, and what the message must say
while IFS='|' read -r how says; do
  copy="$work/$how.exe"
  cp "$exe" "$copy"
  spoil "$copy" "$how"
  if out=$("$root/scripts/check-win32" --hardening "$copy" 2>&1); then
    echo "FAIL: $how: passed"; status=1
  elif ! grep -qF "$says" <<<"$out"; then
    echo "FAIL: $how: failed without \"$says\": $out"; status=1
  fi
done <<'CASES'
stamp|the PE time stamp is set
no-aslr|lacks ASLR or DEP
no-dep|lacks ASLR or DEP
relocs-stripped|relocations stripped
path|names the build folder
wide-path|names the build folder
CASES

[ "$status" = 0 ] && echo "check-win32-hardening: the program passes, and each of 6 spoiled copies fails"
exit $status
