# SPDX-License-Identifier: MIT
"""The real oova's two windows as the X server and a window manager see them:
titles, sizes and places, closing, and its silence on stdout and stderr."""
import unittest

import harness

class WindowTest(unittest.TestCase):

    def test_both_windows_have_their_titles_sizes_and_places(self):
        proc = harness.start()
        try:
            windows = harness.own_windows(proc)
            self.assertEqual(sorted(windows.values()), sorted(w[0] for w in harness.WINDOWS))
            for title, *placed in harness.WINDOWS:
                with self.subTest(title=title):
                    self.assertEqual(harness.geometry(harness.window_of(windows, title)),
                                     tuple(placed))
        finally:
            harness.stop(proc)

    def test_closing_either_window_ends_oova_with_status_0_having_printed_nothing(self):
        for title, *_ in harness.WINDOWS:
            with self.subTest(title=title):
                proc = harness.start()
                try:
                    window = harness.window_of(harness.own_windows(proc), title)
                    # Let it draw a few frames first, so anything a frame
                    # prints would show.
                    harness.wait_for_redraws(window, 3)
                    harness.close_window(window)
                    proc.wait(timeout=10)
                finally:
                    status, out, err = harness.stop(proc)
                self.assertEqual(status, 0)
                self.assertEqual(out, "")
                self.assertEqual(err, "")


if __name__ == "__main__":
    unittest.main()
