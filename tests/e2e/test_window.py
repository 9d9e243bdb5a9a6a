# SPDX-License-Identifier: MIT
"""The real oova's two windows as the X server and a window manager see them:
titles, sizes and places, the buffers of their visuals, the process and
machine they belong to, closing, and its silence on stdout and stderr; and
what it says, without windows, to --help, --version, an output it cannot
write to, no display named and a display it cannot open."""
import errno
import os
import socket
import subprocess
import unittest
from pathlib import Path

import harness
from dead_display import dead_display
from design import DISPLAY_MODE, EXIT_STATUS

# GLUT's either-or choices: colour index or RGBA, single or double buffer.
# Of the rest of the display mode, a window has at least what is asked.
CHOICES = ("GLUT_INDEX", "GLUT_DOUBLE")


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

    def test_both_windows_have_the_buffers_their_display_mode_asks_for(self):
        proc = harness.start()
        self.addCleanup(harness.stop, proc)
        for window, title in harness.own_windows(proc).items():
            modes = harness.display_modes(window)
            for name, (bit, given) in modes.items():
                with self.subTest(title=title, mode=name):
                    asked = bool(DISPLAY_MODE & bit)
                    if name in CHOICES:
                        self.assertEqual(given, asked)
                    elif asked:
                        self.assertTrue(given)

    def test_both_windows_name_their_process_and_machine_without_a_window_manager(self):
        # freeglut names the process only to a window manager that asks for it.
        proc = harness.start()
        self.addCleanup(harness.stop, proc)
        for window, title in harness.own_windows(proc).items():
            with self.subTest(title=title):
                self.assertEqual(harness.window_property(window, "_NET_WM_PID"), str(proc.pid))
                self.assertEqual(harness.window_property(window, "WM_CLIENT_MACHINE"),
                                 f'"{socket.gethostname()}"')

    def test_closing_either_window_ends_oova_with_its_status_having_printed_nothing(self):
        for title, *_ in harness.WINDOWS:
            with self.subTest(title=title):
                self.assertEqual(harness.run_and_end(title, harness.close_window),
                                 (EXIT_STATUS["window_closed"], "", ""))


class CommandLineTest(unittest.TestCase):

    def oova(self, *args, env=None, stdout=subprocess.PIPE):
        """oova's status, output and what it said on stderr, run with args,
        with no display named or in env, and its output to stdout."""
        done = subprocess.run([harness.OOVA, *args],
                              env=harness.preloaded(env or harness.without_display()),
                              stdout=stdout, stderr=subprocess.PIPE, text=True, timeout=20)
        return done.returncode, done.stdout, done.stderr

    def test_help_and_version_answer_without_a_display(self):
        status, usage, said = self.oova("--help")
        self.assertEqual((status, said), (0, ""))
        self.assertRegex(usage, r"^oova: ")
        self.assertEqual(self.oova("-h"), (0, usage, ""))
        version = subprocess.run(
            ["dpkg-parsechangelog", "-S", "Version", "-l",
             Path(__file__).resolve().parents[2] / "debian/changelog"],
            check=True, capture_output=True, text=True).stdout.strip()
        self.assertEqual(self.oova("--version"), (0, f"oova {version}\n", ""))

    def test_usage_or_version_it_cannot_write_out_is_said_in_oovas_name(self):
        said = f"oova: write error: {os.strerror(errno.ENOSPC)}\n"
        for option in ("--help", "--version"):
            with self.subTest(option), open("/dev/full", "w") as full:
                self.assertEqual(self.oova(option, stdout=full),
                                 (EXIT_STATUS["write_failed"], None, said))

    def test_no_display_named_is_one_line_in_oovas_name(self):
        for display in (None, ""):
            env = harness.without_display()
            if display is not None:
                env["DISPLAY"] = display
            with self.subTest(DISPLAY=display):
                status, printed, said = self.oova(env=env)
                self.assertEqual((status, printed), (EXIT_STATUS["toolkit_error"], ""))
                self.assertRegex(said, r"^oova: [^\n]*\bDISPLAY\b[^\n]*\n$")

    def test_a_display_without_a_server_is_one_line_in_oovas_name(self):
        with dead_display() as number:
            display = f":{number}"
            status, printed, said = self.oova("-display", display)
        self.assertEqual((status, printed), (EXIT_STATUS["toolkit_error"], ""))
        self.assertRegex(said, rf"^oova: [^\n]*'{display}'[^\n]*\n$")


if __name__ == "__main__":
    unittest.main()
