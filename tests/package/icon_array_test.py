# SPDX-License-Identifier: MIT
"""The table of the windows' icon, which oova carries compiled in: the one
committed in data/icons holds each icon size the design names, pixel for
pixel as Pillow reads the installed PNG files; and tools/window-icon, which
make shot runs to write it, writes each pixel of small PNG files whose
pixels are known as 0xAARRGGBB, and refuses a file that is no picture,
leaving the table as it was."""
import os
import subprocess
import tempfile
import unittest

from PIL import Image

from icons import PIXEL, read_png_rgba
from design import ICONS  # noqa: E402  (icons puts the design on the path)

SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
TABLE = os.path.join(SOURCE, "data/icons/window_icon.h")
WRITER = os.path.join(SOURCE, "tools/window-icon")


def table_values(path):
    """The numbers of the table in a header that tools/window-icon wrote."""
    with open(path) as f:
        text = f.read()
    _, found, body = text.partition("static const unsigned long windowIcon[] = {")
    if not found or "};" not in body:
        raise AssertionError(f"{path} defines no windowIcon[] table")
    return [int(value, 0) for value in body.partition("};")[0].split(",") if value.strip()]


def argb(rows):
    """The pixels of rows of RGBA bytes, each 0xAARRGGBB."""
    pixels = []
    for row in rows:
        for at in range(0, len(row), PIXEL):
            red, green, blue, alpha = row[at:at + PIXEL]
            pixels.append(alpha << 24 | red << 16 | green << 8 | blue)
    return pixels


class WindowIconTable(unittest.TestCase):
    def test_committed_table_holds_each_designed_size_as_its_png_shows_it(self):
        values = table_values(TABLE)
        at = 0
        for size in ICONS["window"]:
            with self.subTest(size=size):
                width, height, rows = read_png_rgba(
                    os.path.join(SOURCE, f"data/icons/hicolor/{size}x{size}/apps/oova.png"))
                pixels = argb(rows)
                self.assertEqual(values[at:at + 2], [width, height])
                table = values[at + 2:at + 2 + len(pixels)]
                self.assertEqual(len(table), len(pixels))
                # Told by the first pixel that differs: a list of thousands
                # is too long for unittest's own account of the difference.
                wrong = next(((i % width, i // width, hex(p), hex(q))
                              for i, (p, q) in enumerate(zip(table, pixels)) if p != q), None)
                self.assertIsNone(wrong, "data/icons/window_icon.h is not the icons as they are "
                                         "(x, y, table, PNG): run make shot and commit what "
                                         "it writes")
            at += 2 + width * height
        self.assertEqual(len(values), at, "the table holds more than the designed sizes")

    def test_writer_puts_the_alpha_first_and_keeps_the_colour_as_it_is(self):
        with tempfile.TemporaryDirectory() as work:
            # Every channel of each pixel differs from the others, the alpha
            # of the transparent and half-transparent ones among them, so
            # that a channel out of place shows. A picture without alpha is
            # opaque.
            translucent = os.path.join(work, "translucent.png")
            Image.frombytes("RGBA", (2, 2), bytes([
                0x11, 0x22, 0x33, 0x80, 0xFE, 0x01, 0x7F, 0xFF,
                0x10, 0x20, 0x30, 0x00, 0x00, 0x00, 0x00, 0x01])).save(translucent)
            opaque = os.path.join(work, "opaque.png")
            Image.frombytes("RGB", (3, 1), bytes([1, 2, 3, 4, 5, 6, 7, 8, 9])).save(opaque)
            out = os.path.join(work, "window_icon.h")
            done = subprocess.run([WRITER, out, translucent, opaque], capture_output=True,
                                  text=True)
            self.assertEqual((done.returncode, done.stderr), (0, ""))
            self.assertEqual([hex(v) for v in table_values(out)], [hex(v) for v in [
                2, 2, 0x80112233, 0xFFFE017F, 0x00102030, 0x01000000,
                3, 1, 0xFF010203, 0xFF040506, 0xFF070809]])

            # Not a picture: the table written before stays as it was.
            with open(out) as f:
                before = f.read()
            damaged = os.path.join(work, "damaged.png")
            with open(damaged, "wb") as f:
                f.write(b"\x89PNG\r\n\x1a\n" + b"\0" * 20)
            done = subprocess.run([WRITER, out, opaque, damaged], capture_output=True, text=True)
            self.assertNotEqual(done.returncode, 0)
            self.assertIn("damaged.png", done.stderr)
            with open(out) as f:
                self.assertEqual(f.read(), before)
            self.assertEqual(sorted(os.listdir(work)),
                             ["damaged.png", "opaque.png", "translucent.png", "window_icon.h"])


if __name__ == "__main__":
    unittest.main()
