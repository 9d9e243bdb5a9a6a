# SPDX-License-Identifier: MIT
"""The icons drawn by hand for the smallest sizes, as committed in data/ and
so as installed and compiled into the program: each fills its square within
the margin and stands out on light and dark panels alike."""
import os
import unittest

from icons import HAND_MADE, alpha_of, check_hand_made_icon, check_icon, read_png_rgba

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data")


class HandMadeIcons(unittest.TestCase):

    def test_each_fills_its_square_and_stands_out_on_either_panel(self):
        for size in HAND_MADE:
            with self.subTest(size=size):
                width, height, rows = read_png_rgba(
                    os.path.join(DATA, f"icons/hicolor/{size}x{size}/apps/oova.png"))
                self.assertEqual((width, height), (size, size))
                check_icon(self, width, height, alpha_of(rows))
                check_hand_made_icon(self, width, rows)


if __name__ == "__main__":
    unittest.main()
