# SPDX-License-Identifier: MIT
"""The package's smoke test, debian/tests/smoke, judged on programs that it
must fail: a stand-in with oova's windows that never become viewable,
unmapped or mapped inside a window that is not, or that show no lit word,
the clear colour alone or with one flat block. Each run starts an X server
of its own, so they run side by side. The stand-ins' windows open at once
and never do what comes next, so the smoke test is given a short final wait
for it; that they are there it waits for as long as for the real program."""
import concurrent.futures
import os
import re
import subprocess
import sys
import unittest

SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "tests", "design"))
import design  # noqa: E402

MAIN, ZOOM = design.MAIN_TITLE, design.ZOOM_TITLE
NOT_SHOWN = re.escape(f"the windows titled {MAIN!r} and {ZOOM!r} are there but never showed")
# Seconds: a stand-in sends what shows its windows in the same flush that
# names them, so what they show two seconds after they are there is what they
# will go on showing.
FINAL_WAIT = "2"
# (stand-in's fault, what the smoke test must say)
FAULTS = (
    ("unmapped",   NOT_SHOWN),
    ("unviewable", NOT_SHOWN),
    ("clear",      re.escape(f"the window {MAIN!r} shows one colour only, nothing drawn on it")),
    ("flat",       re.escape(f"the window {MAIN!r} shows 2 colours, fewer than the")),
)


def smoke(fault):
    return subprocess.run([os.path.join(SOURCE, "debian/tests/smoke"), os.environ["OOVA_STAND_IN"]],
                          env=dict(os.environ, OOVA_STAND_IN=fault,
                                   OOVA_SMOKE_FINAL_WAIT=FINAL_WAIT),
                          capture_output=True, text=True, timeout=300)


class SmokeTestFaults(unittest.TestCase):
    def test_fails_on_windows_that_never_show_or_show_no_lit_word(self):
        with concurrent.futures.ThreadPoolExecutor(len(FAULTS)) as pool:
            runs = dict(zip(FAULTS, pool.map(smoke, (fault for fault, _ in FAULTS))))
        for (fault, said), done in runs.items():
            with self.subTest(fault=fault):
                self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
                self.assertRegex(done.stderr, rf"\Asmoke: {said}")
                self.assertNotIn("ok: the window", done.stdout)


if __name__ == "__main__":
    unittest.main()
