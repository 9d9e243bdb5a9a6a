# SPDX-License-Identifier: MIT
"""Each case of the frame benchmark, run once (oova_bench --check), must
draw what it claims to time: the window of its pass at that window's size,
with the status lines where the program draws them, in the main pass, and
without them in the zoom pass and the floor; the size series in the main
window at each size; the real program's start-up both windows. Nothing here
reads a time."""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "design"))
from design import WINDOWS  # noqa: E402
from results import case  # noqa: E402

BENCH = os.environ["OOVA_BENCH"]


def window(role, hud, size=None):
    """What a case must have drawn in one window: its size and whether the
    status lines are there."""
    width, height = size or (WINDOWS[role]["width"], WINDOWS[role]["height"])
    return {"role": role, "width": width, "height": height, "hud": hud}


MAIN_PASS, ZOOM_PASS = window("main", True), window("zoom", False)

# Every case by its name, and the windows it must draw; a case that none
# of these names fails, so that a new one comes with what it must draw.
CASES = [
    (r"BM_View/main(_teapot_list)?", lambda m: [MAIN_PASS]),
    (r"BM_View/zoom(_teapot_list)?", lambda m: [ZOOM_PASS]),
    (r"BM_ClearSwap/main", lambda m: [window("main", False)]),
    (r"BM_ClearSwap/zoom", lambda m: [window("zoom", False)]),
    (r"BM_(AnimationStep|HudFormat)", lambda m: []),
    (r"BM_MainViewAt/(\d+)/(\d+)", lambda m: [window("main", True, (int(m[1]), int(m[2])))]),
    (r"BM_(FrameAllocations|Soak)", lambda m: [MAIN_PASS, ZOOM_PASS]),
    (r"BM_Startup/(bare|openbox)", lambda m: [MAIN_PASS, ZOOM_PASS]),
]


def drawn(run):
    """The windows a run's counters say its frames drew, by role."""
    roles = {key[:-len("_frames")] for key in run if key.endswith("_frames")}
    return {role: {"frames": run[f"{role}_frames"], "width": run[f"{role}_width"],
                   "height": run[f"{role}_height"], "hud_pixels": run[f"{role}_hud_pixels"]}
            for role in roles}


class EveryCaseDrawsItsWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as work:
            out = os.path.join(work, "check.json")
            done = subprocess.run([BENCH, "--check", f"--benchmark_out={out}",
                                   "--benchmark_out_format=json"],
                                  capture_output=True, text=True, timeout=600)
            if done.returncode != 0:
                raise AssertionError(f"oova_bench --check failed:\n{done.stdout}{done.stderr}")
            with open(out) as f:
                cls.runs = [r for r in json.load(f)["benchmarks"] if r["run_type"] == "iteration"]

    def test_each_case_draws_its_windows_at_their_sizes(self):
        for run in self.runs:
            name = case(run["run_name"])
            with self.subTest(case=name):
                self.assertFalse(run.get("error_occurred"), run.get("error_message"))
                found = [(pattern, expect) for pattern, expect in CASES
                         if re.fullmatch(pattern, name)]
                self.assertEqual(len(found), 1, "a case without what it must draw")
                pattern, expect = found[0]
                wanted = expect(re.fullmatch(pattern, name))
                seen = drawn(run)
                self.assertEqual(sorted(seen), sorted(w["role"] for w in wanted),
                                 "the windows its frames were swapped in")
                for w in wanted:
                    got = seen[w["role"]]
                    self.assertGreaterEqual(got["frames"], 1)
                    self.assertEqual((got["width"], got["height"]), (w["width"], w["height"]),
                                     f"the {w['role']} window's drawn size")
                    if w["hud"]:
                        self.assertGreater(got["hud_pixels"], 0, "the status lines are missing")
                    else:
                        self.assertEqual(got["hud_pixels"], 0, "status lines where none belong")

    def test_every_kind_of_case_ran(self):
        names = [case(run["run_name"]) for run in self.runs]
        for pattern, _expect in CASES:
            with self.subTest(pattern=pattern):
                self.assertTrue(any(re.fullmatch(pattern, n) for n in names))


if __name__ == "__main__":
    unittest.main()
