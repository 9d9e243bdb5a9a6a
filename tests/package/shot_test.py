# SPDX-License-Identifier: MIT
"""The picture tool behind make shot, run on the tests' private X server: it
must write each window's frame at its own size, with the word drawn over the
clear colour and the status overlay in the main one, and each icon size's
square, large enough to be scaled down to every size by whole pixels, drawn
over a transparent background within a margin and filling its square about
the middle."""
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from icons import HAND_MADE, RENDERED, check_icon

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "design"))
from design import CLEAR_COLOUR, WINDOWS  # noqa: E402

SHOT = os.environ["OOVA_SHOT"]
CLEAR = tuple(round(c * 255) for c in CLEAR_COLOUR[:3])  # the clear colour in bytes
TOLERANCE = 4


def read_pam(path):
    """(width, height, alpha) of a PAM picture with alpha: alpha[y][x]."""
    with open(path, "rb") as f:
        header, _, pixels = f.read().partition(b"ENDHDR\n")
    lines = header.decode("ascii").split("\n")
    fields = dict(line.split(None, 1) for line in lines[1:] if line)
    assert (lines[0], fields["DEPTH"], fields["MAXVAL"], fields["TUPLTYPE"]) == \
        ("P7", "4", "255", "RGB_ALPHA"), path
    width, height = int(fields["WIDTH"]), int(fields["HEIGHT"])
    assert len(pixels) == width * height * 4, path
    return width, height, [pixels[y * width * 4 + 3:(y + 1) * width * 4:4] for y in range(height)]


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
        cls.pictures = {name: read_ppm(os.path.join(cls.dir.name, f"oova-{name}.ppm"))
                        for name in ("main", "zoom")}
        cls.icons = {size: read_pam(os.path.join(cls.dir.name, f"oova-icon-{size}.pam"))
                     for size in RENDERED}

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_each_picture_has_its_window_size(self):
        sizes = {name: p[:2] for name, p in self.pictures.items()}
        self.assertEqual(sizes, {name: (w["width"], w["height"]) for name, w in WINDOWS.items()})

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

    def test_each_icon_is_drawn_within_a_margin_over_transparency(self):
        for size, (width, height, alpha) in self.icons.items():
            with self.subTest(size=size):
                # make shot scales the square down by whole pixels.
                self.assertEqual(width % size, 0)
                check_icon(self, width, height, alpha)

    def test_leaves_the_hand_made_icons_alone(self):
        for size in HAND_MADE:
            self.assertFalse(os.path.exists(os.path.join(self.dir.name, f"oova-icon-{size}.pam")))


if __name__ == "__main__":
    unittest.main()
