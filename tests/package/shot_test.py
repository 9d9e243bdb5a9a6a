# SPDX-License-Identifier: MIT
"""The picture tool behind make shot, run on the tests' private X server: it
must write each window's frame, and each icon size's, at its own size, with
the word drawn over the clear colour and the status overlay in the main one,
and every icon's drawing filling its square about the middle."""
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from icons import ICON_SIZES

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from design import CLEAR_COLOUR, WINDOWS  # noqa: E402

SHOT = os.environ["OOVA_SHOT"]
CLEAR = tuple(round(c * 255) for c in CLEAR_COLOUR[:3])  # the clear colour in bytes
TOLERANCE = 4
ICON_SIDE = WINDOWS["zoom"]["height"]  # drawn in a square of the zoom window's height


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    magic, width, height, depth, pixels = data.split(maxsplit=4)
    assert (magic, depth) == (b"P6", b"255"), path
    width, height = int(width), int(height)
    assert len(pixels) == width * height * 3, path
    return width, height, pixels


def pixel(picture, x, y):
    width, _, pixels = picture
    at = (y * width + x) * 3
    return tuple(pixels[at:at + 3])


def is_clear(rgb):
    return all(abs(a - b) <= TOLERANCE for a, b in zip(rgb, CLEAR))


def share_drawn(picture, rows):
    """The share of pixels in these rows (top row 0) that are not the clear colour."""
    width = picture[0]
    drawn = sum(not is_clear(pixel(picture, x, y)) for y in rows for x in range(0, width, 2))
    return drawn / (len(rows) * len(range(0, width, 2)))


class Shot(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        subprocess.run([SHOT, cls.dir.name], check=True, timeout=60)
        names = ["main", "zoom"] + [f"icon-{size}" for size in ICON_SIZES]
        cls.pictures = {name: read_ppm(os.path.join(cls.dir.name, f"oova-{name}.ppm"))
                        for name in names}
        cls.icons = {name: p for name, p in cls.pictures.items() if name.startswith("icon-")}

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_each_picture_has_its_window_size(self):
        sizes = {name: p[:2] for name, p in self.pictures.items()}
        self.assertEqual(sizes, {**{name: (w["width"], w["height"]) for name, w in WINDOWS.items()},
                                 **{name: (ICON_SIDE, ICON_SIDE) for name in self.icons}})

    def test_word_drawn_over_the_clear_colour(self):
        for name, picture in self.pictures.items():
            with self.subTest(name):
                width, height, _ = picture
                for corner in ((0, 0), (width - 1, 0), (width - 1, height // 2)):
                    self.assertTrue(is_clear(pixel(picture, *corner)), f"{name} {corner}")
                self.assertGreater(share_drawn(picture, range(height // 3, 2 * height // 3)), 0.05)

    def test_main_picture_carries_the_status_overlay(self):
        main = self.pictures["main"]
        self.assertGreater(share_drawn(main, range(main[1] - 30, main[1])), 0.02)
        self.assertEqual(share_drawn(main, range(main[1] - 100, main[1] - 50)), 0.0)

    def test_each_icon_fills_its_square_about_the_middle(self):
        # Scaled down to its size, an icon that leaves much of its square
        # empty, or stands off to one side, shows its drawing smaller still.
        for name, picture in self.icons.items():
            with self.subTest(name):
                drawn = [(x, y) for y in range(0, ICON_SIDE, 2) for x in range(0, ICON_SIDE, 2)
                         if not is_clear(pixel(picture, x, y))]
                xs, ys = [x for x, _ in drawn], [y for _, y in drawn]
                self.assertGreater(max(max(xs) - min(xs), max(ys) - min(ys)), 0.85 * ICON_SIDE)
                for low, high in ((min(xs), max(xs)), (min(ys), max(ys))):
                    self.assertLess(abs((low + high) / 2 - ICON_SIDE / 2), 0.02 * ICON_SIDE)


if __name__ == "__main__":
    unittest.main()
