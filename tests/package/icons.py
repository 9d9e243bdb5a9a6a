# SPDX-License-Identifier: MIT
"""oova's icons: their sizes, in pixels a side (each is installed into the
hicolor theme, and the picture tool behind make shot renders each), and what
each must look like as a desktop icon: drawn over a transparent background,
with a margin clear all round, as the GNOME and KDE guidelines draw
application icons."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from png_rgba import PIXEL, read_png_rgba  # noqa: E402

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def margin(side):
    """How far in from every edge an icon of this side must stay transparent:
    a sixteenth of it, at least a pixel."""
    return max(1, side // 16)


def read_png_alpha(path):
    """(width, height, alpha) of an icon's PNG file: alpha[y][x] for each
    pixel, top row first."""
    width, height, rows = read_png_rgba(path)
    return width, height, [row[PIXEL - 1::PIXEL] for row in rows]


def check_icon(test, width, height, alpha):
    """Checks one icon's alpha (rows of bytes, top first): square, its
    corners and a margin all round transparent, and within the margin a
    drawing that fills most of the square about its middle, opaque in places."""
    test.assertEqual(width, height, "the icon is not square")
    side, clear = width, margin(width)
    drawn = [(x, y) for y, row in enumerate(alpha) for x, a in enumerate(row) if a]
    test.assertTrue(drawn, "the icon is empty")
    test.assertTrue(any(255 in row for row in alpha), "nothing in the icon is opaque")
    xs, ys = [x for x, _ in drawn], [y for _, y in drawn]
    for corner in ((0, 0), (side - 1, 0), (0, side - 1), (side - 1, side - 1)):
        test.assertEqual(alpha[corner[1]][corner[0]], 0, f"corner {corner} is not transparent")
    test.assertGreaterEqual(min(xs + ys), clear, "the drawing reaches into the margin")
    test.assertLess(max(xs + ys), side - clear, "the drawing reaches into the margin")
    # Scaled down to its size, an icon that leaves much of its square empty,
    # or stands off to one side, shows its drawing smaller still.
    test.assertGreater(max(max(xs) - min(xs), max(ys) - min(ys)) + 1, 0.75 * side)
    for low, high in ((min(xs), max(xs)), (min(ys), max(ys))):
        test.assertLessEqual(abs((low + high + 1) / 2 - side / 2), max(1, 0.03 * side))
