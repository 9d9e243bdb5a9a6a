#!/usr/bin/env python3
# oova_icon_array: turns oova's icons, as make shot left them in data/icons,
# into the C++ table that the windows hand the window manager as their icon,
# so the program carries its icon without reading a file. Run by the build.
# SPDX-License-Identifier: MIT
"""Usage: oova_icon_array.py OUT.h ICON.png...

OUT.h defines windowIcon[]: for each icon its width and height, then its
pixels row by row from the top, each 0xAARRGGBB with the colour not
premultiplied: the layout of the _NET_WM_ICON property. It runs on the
machine that builds, whatever machine the program is built for."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_rgba import PIXEL, read_png_rgba  # noqa: E402

HEAD = ("// Written by oova_icon_array from the icons in data/icons.\n"
        "#pragma once\n\n"
        "static const unsigned long windowIcon[] = {\n")
# Pixels on each line of the table.
PER_LINE = 8


def icon_lines(path):
    """One icon's entries in the table: its size, then its pixels."""
    width, height, rows = read_png_rgba(path)
    text = [f"    {width}, {height},"]
    pixels = b"".join(rows)
    for i in range(0, len(pixels), PIXEL):
        red, green, blue, alpha = pixels[i:i + PIXEL]
        start = " " if (i // PIXEL) % PER_LINE else "\n    "
        text.append(f"{start}0x{alpha:02x}{red:02x}{green:02x}{blue:02x},")
    return "".join(text) + "\n"


def main(argv):
    if len(argv) < 3:
        print("usage: oova_icon_array.py OUT.h ICON.png...", file=sys.stderr)
        return 2
    # Written whole once every icon has been read: a failed run leaves no
    # half-written table behind.
    try:
        table = HEAD + "".join(icon_lines(path) for path in argv[2:]) + "};\n"
        with open(argv[1], "w", encoding="ascii", newline="\n") as out:
            out.write(table)
    except (OSError, ValueError) as error:
        print(f"oova_icon_array: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
