# SPDX-License-Identifier: MIT
"""bench-report on small result files in Google Benchmark's JSON: a steady
run gets its figures, from the aggregates; a run whose repetitions spread
too widely, whose figures contradict each other, or whose thread waited for
a core gets no figures but says so and what to do, with status 3."""
import json
import os
import subprocess
import tempfile
import unittest
from pathlib import Path

REPORT = Path(__file__).resolve().parent / "bench-report"


def aggregates(case, median, low, high, cv, unit="ms", **counters):
    """A repeated case's aggregates as Google Benchmark writes them."""
    run_name = f"{case}/real_time"
    values = {"median": median, "mean": median, "stddev": cv * median, "min": low, "max": high}
    runs = [{"name": f"{run_name}_{name}", "run_name": run_name, "run_type": "aggregate",
             "aggregate_name": name, "aggregate_unit": "time", "repetitions": 5, "iterations": 5,
             "real_time": value, "cpu_time": value / 2, "time_unit": unit, **counters}
            for name, value in values.items()]
    runs.append({"name": f"{run_name}_cv", "run_name": run_name, "run_type": "aggregate",
                 "aggregate_name": "cv", "aggregate_unit": "percentage", "repetitions": 5,
                 "iterations": 5, "real_time": cv, "cpu_time": cv, "time_unit": unit})
    return runs


def frame_case(case, median, low, high, cv=0.05, waited=0.1):
    return aggregates(case, median, low, high, cv, process_cpu_ms=median * 1.5,
                      waited_for_core_ms=waited)


def steady():
    """The figures of a quick run on idle cores, by case."""
    allocations = {"name": "BM_FrameAllocations/iterations:1/repeats:1/real_time",
                   "run_name": "BM_FrameAllocations/iterations:1/repeats:1/real_time",
                   "run_type": "iteration", "repetitions": 1, "iterations": 1,
                   "real_time": 9.0, "cpu_time": 8.0, "time_unit": "s", "frames": 200,
                   "main_allocs_per_frame": 967, "main_own_allocs_per_frame": 0,
                   "zoom_allocs_per_frame": 864, "zoom_own_allocs_per_frame": 0}
    return {
        "BM_View/main": frame_case("BM_View/main", 19.0, 18.0, 20.5),
        "BM_View/zoom": frame_case("BM_View/zoom", 17.0, 16.0, 18.5),
        "BM_ClearSwap/main": frame_case("BM_ClearSwap/main", 0.9, 0.8, 1.0, cv=0.2, waited=0.01),
        "BM_ClearSwap/zoom": frame_case("BM_ClearSwap/zoom", 0.4, 0.3, 0.5, cv=0.2, waited=0.01),
        "BM_AnimationStep": aggregates("BM_AnimationStep", 6.0, 5.5, 7.5, 0.1, unit="ns",
                                       allocs_per_frame=0),
        "BM_HudFormat": aggregates("BM_HudFormat", 700.0, 650.0, 900.0, 0.1, unit="ns",
                                   allocs_per_frame=0),
        "BM_FrameAllocations": [allocations],
        "BM_Startup/bare": aggregates("BM_Startup/bare", 190.0, 180.0, 200.0, 0.04),
    }


# What each disturbed run changes in a steady one, and what its report must
# name.
DISTURBED = [
    ("a pass's repetitions vary by 40%",
     {"BM_View/zoom": frame_case("BM_View/zoom", 17.0, 12.0, 30.0, cv=0.4)}, "BM_View/zoom"),
    ("every zoom pass slower than every main pass",
     {"BM_View/zoom": frame_case("BM_View/zoom", 33.0, 31.0, 35.0)}, "BM_View/zoom"),
    ("a start-up's repetitions vary by 30%",
     {"BM_Startup/bare": aggregates("BM_Startup/bare", 300.0, 180.0, 600.0, 0.3)},
     "BM_Startup/bare"),
    ("the calling thread waited for a core a third of each frame",
     {"BM_View/main": frame_case("BM_View/main", 19.0, 18.0, 20.5, waited=6.0)}, "BM_View/main"),
]


def report(cases):
    with tempfile.TemporaryDirectory() as directory:
        context = {"main_window": "1024x800", "zoom_window": "512x400", "cores": "5"}
        benchmarks = [run for runs in cases.values() for run in runs]
        with open(os.path.join(directory, "results.json"), "w") as f:
            json.dump({"context": context, "benchmarks": benchmarks}, f)
        return subprocess.run([str(REPORT), directory], capture_output=True, text=True)


class Report(unittest.TestCase):
    def test_a_steady_run_gives_the_aggregates(self):
        done = report(steady())
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertNotIn("cannot be read", done.stdout)
        # The main pass's median, its range from min to max, and its cv.
        self.assertRegex(done.stdout, r"main view display pass.*\| 19\.000 \| 18\.000 to 20\.500 \| 5\.0% \|")

    def test_a_disturbed_run_says_so_instead_of_its_figures(self):
        for what, changed, named in DISTURBED:
            with self.subTest(what):
                done = report({**steady(), **changed})
                self.assertEqual(done.returncode, 3, done.stdout + done.stderr)
                self.assertIn("cannot be read", done.stdout)
                self.assertIn(named, done.stdout)
                self.assertIn("taskset", done.stdout)
                self.assertNotIn("ms per frame", done.stdout)


if __name__ == "__main__":
    unittest.main()
