# SPDX-License-Identifier: MIT
"""The real oova's two windows as the X server and a window manager see them:
titles, sizes and places, the process and machine they belong to, closing,
and its silence on stdout and stderr."""
import socket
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

    def test_both_windows_name_their_process_and_machine_without_a_window_manager(self):
        # freeglut names the process only to a window manager that asks for it.
        proc = harness.start()
        self.addCleanup(harness.stop, proc)
        for window, title in harness.own_windows(proc).items():
            with self.subTest(title=title):
                self.assertEqual(harness.window_property(window, "_NET_WM_PID"), str(proc.pid))
                self.assertEqual(harness.window_property(window, "WM_CLIENT_MACHINE"),
                                 f'"{socket.gethostname()}"')

    def test_closing_either_window_ends_oova_with_status_0_having_printed_nothing(self):
        for title, *_ in harness.WINDOWS:
            with self.subTest(title=title):
                self.assertEqual(harness.run_and_end(title, harness.close_window), (0, "", ""))


if __name__ == "__main__":
    unittest.main()
