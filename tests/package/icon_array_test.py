# SPDX-License-Identifier: MIT
"""The build step that compiles the icons into the program's window icon:
the table it writes from small PNG files whose pixels are known, each row
stored under another of PNG's filters, and the files it refuses."""
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib

SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
TOOL = os.path.join(SOURCE, "tools", "oova_icon_array.py")


def chunk(kind, body, damaged=False):
    crc = zlib.crc32(kind + body) ^ (1 if damaged else 0)
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)


def png(width, rows, colour_type=6, damaged=False, ended=True):
    """A PNG file of 8-bit pixels: rows are (filter type, the row's bytes as
    stored); its pixel data is split over two IDAT chunks, as encoders may."""
    pixels = zlib.compress(b"".join(bytes([kind]) + bytes(line) for kind, line in rows))
    half = len(pixels) // 2
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, len(rows), 8, colour_type, 0, 0, 0))
            + chunk(b"IDAT", pixels[:half]) + chunk(b"IDAT", pixels[half:], damaged)
            + (chunk(b"IEND", b"") if ended else b""))


# Two pixels a row, red, green, blue, alpha each, and the pixels they stand
# for, 0xAARRGGBB, worked out by hand from PNG's filters.
FILTERS = (2, [
    (0, [0x11, 0x22, 0x33, 0x80, 0xFF, 0x00, 0x7F, 0x01]),  # None
    (1, [0x10, 0x20, 0x30, 0x40, 0x05, 0xF0, 0x01, 0xC0]),  # Sub: each byte + the one left
    (2, [0x01, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0xFF]),  # Up: + the one above
    (3, [0x00] * 8),  # Average of left and above, summed before halving
], [0x80112233, 0x01FF007F,
    0x40102030, 0x00151031,
    0x41112131, 0xFF151031,
    0x20081018, 0x8F0E1024])
# Paeth: the second row's second pixel takes, channel by channel, the
# up-left neighbour, the one above (nearest), the one above (tied with
# up-left) and the left one (tied with up-left), each plus 1, 2, 3, 4.
PAETH = (2, [
    (0, [15, 5, 10, 10, 20, 20, 30, 0]),
    (4, [251, 5, 246, 20, 1, 2, 3, 4]),
], [0x0A0F050A, 0x0014141E,
    0x1E0A0A00, 0x22101621])


def run_tool(out, *icons):
    return subprocess.run([sys.executable, TOOL, out, *icons], capture_output=True, text=True)


class IconArray(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.dir = scratch.name

    def icon(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_table_holds_each_icon_size_then_pixels_top_row_first(self):
        icons = [self.icon(f"{i}.png", png(width, rows))
                 for i, (width, rows, _) in enumerate((FILTERS, PAETH))]
        out = os.path.join(self.dir, "window_icon.h")
        result = run_tool(out, *icons)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(out) as f:
            text = f.read()
        self.assertIn("#pragma once", text)
        head, _, table = text.partition("static const unsigned long windowIcon[] = {")
        self.assertTrue(table, text)
        values = [int(v, 0) for v in table.partition("};")[0].split(",") if v.strip()]
        expected = []
        for width, rows, pixels in (FILTERS, PAETH):
            expected += [width, len(rows), *pixels]
        self.assertEqual([hex(v) for v in values], [hex(v) for v in expected])

    def test_refuses_what_is_no_rgba_png_and_writes_no_table(self):
        good = self.icon("good.png", png(*PAETH[:2]))
        cases = {
            "not a PNG": b"GIF89a",
            "RGB without alpha": png(2, [(0, [1, 2, 3, 4, 5, 6])], colour_type=2),
            "a damaged chunk": png(*PAETH[:2], damaged=True),
            "cut short": png(*PAETH[:2], ended=False),
            # Two bytes into the last IDAT chunk's checksum, IEND gone.
            "cut inside a checksum": png(*PAETH[:2])[:-14],
            "no such file": None,
        }
        for name, data in cases.items():
            with self.subTest(name):
                bad = os.path.join(self.dir, "bad.png")
                if data is None:
                    os.remove(bad)
                else:
                    self.icon("bad.png", data)
                out = os.path.join(self.dir, f"{name}.h")
                result = run_tool(out, good, bad)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(bad, result.stderr)
                self.assertNotIn("Traceback", result.stderr)
                self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
