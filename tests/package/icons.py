# SPDX-License-Identifier: MIT
"""oova's icons: their sizes, in pixels a side (each is installed into the
hicolor theme, and the picture tool behind make shot renders each), and what
each must look like as a desktop icon: drawn over a transparent background,
with a margin clear all round, as the GNOME and KDE guidelines draw
application icons. The smallest are drawn by hand for their size, and must
fill their square and stand out on light and dark panels alike."""
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "design"))
from design import ICONS  # noqa: E402

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
HAND_MADE = tuple(int(side) for side in ICONS["hand_made"])
# The sizes that make shot renders.
RENDERED = tuple(size for size in ICON_SIZES if size not in HAND_MADE)


# The bytes of one pixel: red, green, blue, alpha.
PIXEL = 4


def read_png_rgba(path):
    """(width, height, rows) of an icon's RGBA PNG file, as Pillow reads it:
    rows top first, each the bytes red, green, blue, alpha of its pixels from
    the left, the colour not premultiplied."""
    with Image.open(path) as image:
        if (image.format, image.mode) != ("PNG", "RGBA"):
            raise AssertionError(f"{path} is {image.format} {image.mode}, not an RGBA PNG file")
        width, height = image.size
        pixels = image.tobytes()
    stride = width * PIXEL
    return width, height, [pixels[y * stride:(y + 1) * stride] for y in range(height)]


def margin(side):
    """How far in from every edge an icon of this side must stay transparent:
    a sixteenth of it, at least a pixel."""
    return max(1, side // 16)


def alpha_of(rows):
    """The alpha of rows of RGBA bytes: alpha[y][x] for each pixel."""
    return [row[PIXEL - 1::PIXEL] for row in rows]


def read_png_alpha(path):
    """(width, height, alpha) of an icon's PNG file: alpha[y][x] for each
    pixel, top row first."""
    width, height, rows = read_png_rgba(path)
    return width, height, alpha_of(rows)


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


def luminance(rgb):
    """The relative luminance of an sRGB colour in bytes, as WCAG reckons it."""
    linear = [c / 255 / 12.92 if c <= 10 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in rgb]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]


def contrast(a, b):
    high, low = sorted((luminance(a), luminance(b)), reverse=True)
    return (high + 0.05) / (low + 0.05)


def check_hand_made_icon(test, width, rows):
    """Checks a hand-made icon's pixels (rows of RGBA bytes, top first): its
    opaque part spans the least columns and rows the design asks, and every
    opaque pixel on its outline, laid over each panel, stands out from it."""
    least, opaque = ICONS["hand_made"][str(width)], ICONS["opaque"]
    pixels = [[tuple(row[x * PIXEL:(x + 1) * PIXEL]) for x in range(width)] for row in rows]

    def solid(x, y):
        return 0 <= y < len(pixels) and 0 <= x < width and pixels[y][x][3] >= opaque

    drawn = [(x, y) for y in range(len(pixels)) for x in range(width) if solid(x, y)]
    test.assertTrue(drawn, "nothing in the icon is opaque")
    xs, ys = {x for x, _ in drawn}, {y for _, y in drawn}
    test.assertGreaterEqual(max(xs) - min(xs) + 1, least["columns"])
    test.assertGreaterEqual(max(ys) - min(ys) + 1, least["rows"])
    outline = [(x, y) for x, y in drawn
               if not all(solid(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))]
    for name, panel in ICONS["panels"].items():
        for x, y in outline:
            *rgb, alpha = pixels[y][x]
            shown = [(c * alpha + p * (255 - alpha)) / 255 for c, p in zip(rgb, panel)]
            test.assertGreaterEqual(contrast(shown, panel), ICONS["outline_contrast"],
                                    f"pixel {(x, y)} of the outline fades into the {name} panel")
