#!/usr/bin/env python3
"""Turns a readable UTF-8 text into the UTF-16LE resource form: byte-order mark FF FE, CR LF line
ends. Lines starting with "#" at the top of the source are notes and are left out.

  utf16text.py SOURCE OUTPUT
"""

import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, output = sys.argv[1:]
    try:
        with open(source, encoding="utf-8", newline="") as f:
            lines = f.read().replace("\r\n", "\n").split("\n")
    except (OSError, UnicodeDecodeError) as e:
        sys.exit(f"{source}: {e}")
    while lines and lines[0].startswith("#"):
        lines.pop(0)
    while lines and lines[-1] == "":
        lines.pop()
    text = "\r\n".join(lines) + "\r\n"
    with open(output, "wb") as f:
        f.write(b"\xff\xfe" + text.encode("utf-16-le"))


if __name__ == "__main__":
    main()
