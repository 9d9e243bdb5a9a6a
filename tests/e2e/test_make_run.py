# SPDX-License-Identifier: MIT
"""make run with the real oova on the private X server: leaving it the usual
ways, with Escape (status 1) or by closing a window (status 0), ends make
quietly; oova crashing fails make. The build itself is left out: cmake is a
stand-in that does nothing, and the build folder holds the tests' oova."""
import os
import signal
import subprocess
import tempfile
import unittest
from pathlib import Path

import harness
from harness import KEYS, MAIN_SPOT, typed

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def escape(_proc, window):
    harness.send_input(window, *MAIN_SPOT, *typed(KEYS["Escape"]))


def close(_proc, window):
    harness.close_window(window)


def crash(proc, _window):
    oova, = (pid for pid in harness.process_tree(proc.pid)
             if Path(f"/proc/{pid}/comm").read_text().strip() == "oova")
    os.kill(oova, signal.SIGSEGV)


class MakeRunTest(unittest.TestCase):
    def make_run(self, end):
        """Runs make run, ends oova with end(make's process, main window) once
        it draws, and returns make's (status, stdout, stderr)."""
        work = self.enterContext(tempfile.TemporaryDirectory(prefix="oova-make-run-"))
        os.symlink(os.path.realpath(harness.OOVA), os.path.join(work, "oova"))
        with open(os.path.join(work, "cmake"), "w") as f:
            f.write("#!/bin/sh\n")
        os.chmod(os.path.join(work, "cmake"), 0o755)
        # A user's environment at a shell, not that of the make running the tests.
        env = {k: v for k, v in harness.test_environment().items()
               if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
        env["PATH"] = work + os.pathsep + env["PATH"]
        make = subprocess.Popen(["make", "run", f"BUILD={work}"], cwd=SOURCE, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, start_new_session=True)
        try:
            main = harness.windows_by_title(make)[harness.MAIN_TITLE]
            harness.wait_for_redraws(main, 3)
            end(make, main)
            make.wait(20)
        finally:
            result = harness.stop(make)
        return result

    def test_escape_and_close_end_quietly_and_a_crash_fails(self):
        for end in (escape, close):
            with self.subTest(end.__name__):
                self.assertEqual(self.make_run(end), (0, "", ""))
        with self.subTest("crash"):
            status, out, err = self.make_run(crash)
            self.assertNotEqual(status, 0)
            self.assertEqual(out, "")
            self.assertRegex(err, r"\*\*\* \[\S+ run\] Error 139")


if __name__ == "__main__":
    unittest.main()
