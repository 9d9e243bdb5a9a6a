# SPDX-License-Identifier: MIT
"""oova's icons: their sizes, in pixels a side (each is installed into the
hicolor theme, and the picture tool behind make shot renders each), and what
each must look like as a desktop icon: drawn over a transparent background,
with a margin clear all round, as the GNOME and KDE guidelines draw
application icons."""
import struct
import zlib

ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def margin(side):
    """How far in from every edge an icon of this side must stay transparent:
    a sixteenth of it, at least a pixel."""
    return max(1, side // 16)


def read_png_rgba(path):
    """(width, height, alpha) of an 8-bit RGBA PNG, as make shot writes the
    icons: alpha[y][x] for each pixel, top row first."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != PNG_SIGNATURE:
        raise AssertionError(f"{path} is not a PNG file")
    header, compressed, at = None, b"", 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            compressed += body
    width, height, depth, colour_type, _, _, interlace = header
    if (depth, colour_type, interlace) != (8, 6, 0):
        raise AssertionError(f"{path} is not 8-bit RGBA without interlacing: {header}")
    raw, stride = zlib.decompress(compressed), width * 4
    previous, alpha = bytearray(stride), []
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, up_left = previous[i], previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                guess = left + up - up_left
                near = min((abs(guess - left), 0, left), (abs(guess - up), 1, up),
                           (abs(guess - up_left), 2, up_left))[2]
                line[i] = (line[i] + near) & 0xFF
        alpha.append(bytes(line[3::4]))
        previous = line
    return width, height, alpha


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
