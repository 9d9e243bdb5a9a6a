# SPDX-License-Identifier: MIT
"""bench-report on small result files in Google Benchmark's JSON: a steady
run gets its figures, each the aggregate over the repetitions that it names;
a run whose repetitions spread too widely, whose figures contradict each
other, or whose thread waited for a core gets no figures but says so and
what to do, with status 3."""
import json
import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

REPORT = Path(__file__).resolve().parent / "bench-report"

# Where each aggregate puts a counter, against the median's value: every
# aggregate differs, so that a figure taken from the wrong one shows.
SCALE = {"median": 1.0, "mean": 1.1, "min": 0.8, "max": 1.3, "stddev": 0.05}


def aggregates(case, median, mean, low, high, cv, unit="ms", cpu_share=0.5, **counters):
    """A repeated case's aggregates as Google Benchmark writes them: its time,
    the calling thread's CPU as a share of it, and each counter, per
    aggregate."""
    run_name = f"{case}/real_time"
    times = {"median": median, "mean": mean, "stddev": cv * mean, "min": low, "max": high}
    runs = [{"name": f"{run_name}_{name}", "run_name": run_name, "run_type": "aggregate",
             "aggregate_name": name, "aggregate_unit": "time", "repetitions": 5, "iterations": 5,
             "real_time": value, "cpu_time": value * cpu_share, "time_unit": unit,
             **{key: count * SCALE[name] for key, count in counters.items()}}
            for name, value in times.items()]
    runs.append({"name": f"{run_name}_cv", "run_name": run_name, "run_type": "aggregate",
                 "aggregate_name": "cv", "aggregate_unit": "percentage", "repetitions": 5,
                 "iterations": 5, "real_time": cv, "cpu_time": cv, "time_unit": unit})
    return runs


def frame_case(case, median, low, high, cv=0.05, waited=0.1, mean=None):
    """A frame case, its draw calls 60% of its median and its swap 40%."""
    return aggregates(case, median, mean or median * 1.02, low, high, cv,
                      process_cpu_ms=median * 1.5, waited_for_core_ms=waited,
                      others_waited_for_core_ms=waited, draw_ms=0.6 * median,
                      draw_thread_cpu_ms=0.6 * median, draw_process_cpu_ms=0.6 * median,
                      swap_ms=0.4 * median, swap_thread_cpu_ms=0.01 * median,
                      swap_process_cpu_ms=0.8 * median)


def program_case(median, low, high, cv=0.04, waited=0.1):
    return aggregates("BM_Program", median, median * 1.03, low, high, cv,
                      main_fps=1000 / median, zoom_fps=1000 / median, thread_cpu_ms=15.0,
                      process_cpu_ms=30.0, waited_for_core_ms=waited,
                      others_waited_for_core_ms=waited, peak_rss_mib=150.0)


def startup_case(case, median, low, high, cv=0.04, waited=1.0):
    """A start-up, whose CPU time in Google Benchmark's own figure is the
    benchmark's, while the program's thread ran 60 ms of each."""
    return aggregates(case, median, median * 1.05, low, high, cv, cpu_share=0.001,
                      thread_cpu_ms=60.0, waited_for_core_ms=waited)


def steady():
    """The figures of a quick run on idle cores, by case, and the teapot-count
    series, whose medians lie on the line 2 ms + 0.5 ms per teapot while
    their means do not."""
    allocations = {"name": "BM_FrameAllocations/iterations:1/repeats:1/real_time",
                   "run_name": "BM_FrameAllocations/iterations:1/repeats:1/real_time",
                   "run_type": "iteration", "repetitions": 1, "iterations": 1,
                   "real_time": 9.0, "cpu_time": 8.0, "time_unit": "s", "frames": 200,
                   "main_allocs_per_frame": 967, "main_own_allocs_per_frame": 0,
                   "zoom_allocs_per_frame": 864, "zoom_own_allocs_per_frame": 0}
    cases = {
        "BM_Program": program_case(25.0, 23.0, 27.0),
        "BM_FramePair": frame_case("BM_FramePair", 24.0, 23.0, 26.0),
        "BM_View/main": frame_case("BM_View/main", 19.0, 18.0, 20.5, mean=19.4),
        "BM_View/zoom": frame_case("BM_View/zoom", 17.0, 16.0, 18.5),
        "BM_ClearSwap/main": frame_case("BM_ClearSwap/main", 0.9, 0.8, 1.0, cv=0.1, waited=0.1),
        "BM_ClearSwap/zoom": frame_case("BM_ClearSwap/zoom", 0.4, 0.3, 0.5, cv=0.1, waited=0.05),
        "BM_AnimationStep": aggregates("BM_AnimationStep", 6.0, 6.5, 5.5, 7.5, 0.1, unit="ns",
                                       allocs_per_frame=0),
        "BM_HudFormat": aggregates("BM_HudFormat", 700.0, 720.0, 650.0, 900.0, 0.1, unit="ns",
                                   allocs_per_frame=0),
        "BM_FrameAllocations": [allocations],
        "BM_Startup/bare": startup_case("BM_Startup/bare", 190.0, 180.0, 200.0),
        "BM_Startup/bare_cold": startup_case("BM_Startup/bare_cold", 290.0, 280.0, 310.0),
    }
    for count in (1, 8, 43, 64):
        median = 2.0 + 0.5 * count
        name = f"BM_Teapots/{count}"
        cases[name] = frame_case(name, median, median * 0.9, median * 1.1, mean=median + count % 7)
    return cases


# What each disturbed run changes in a steady one, and what its report must
# name: every kind of case falls under the same rules.
DISTURBED = [
    ("a pass's repetitions vary by 40%",
     {"BM_View/zoom": frame_case("BM_View/zoom", 17.0, 12.0, 30.0, cv=0.4)}, "BM_View/zoom"),
    ("every zoom pass slower than every main pass",
     {"BM_View/zoom": frame_case("BM_View/zoom", 33.0, 31.0, 35.0)}, "BM_View/zoom"),
    ("a floor's repetitions vary by 35%",
     {"BM_ClearSwap/main": frame_case("BM_ClearSwap/main", 0.5, 0.3, 0.9, cv=0.35,
                                      waited=0.01)},
     "BM_ClearSwap/main"),
    ("a floor's thread waited for a core as long as it ran",
     {"BM_ClearSwap/zoom": frame_case("BM_ClearSwap/zoom", 0.4, 0.3, 0.5, waited=0.2)},
     "BM_ClearSwap/zoom"),
    ("a start-up's repetitions vary by 30%",
     {"BM_Startup/bare": startup_case("BM_Startup/bare", 300.0, 180.0, 600.0, cv=0.3)},
     "BM_Startup/bare"),
    ("a start-up's thread waited for a core as long as it ran",
     {"BM_Startup/bare_cold": startup_case("BM_Startup/bare_cold", 290.0, 280.0, 310.0,
                                           waited=60.0)},
     "BM_Startup/bare_cold"),
    ("a pass's thread waited for a core as long as it ran",
     {"BM_View/main": frame_case("BM_View/main", 19.0, 18.0, 20.5, waited=9.5)}, "BM_View/main"),
    ("the real program's thread waited for a core as long as it ran",
     {"BM_Program": program_case(25.0, 23.0, 27.0, waited=15.0)}, "BM_Program"),
]


def report(cases):
    with tempfile.TemporaryDirectory() as directory:
        context = {"main_window": "1024x800", "zoom_window": "512x400", "cores": "5",
                   "library_build_type": "debug"}
        benchmarks = [run for runs in cases.values() for run in runs]
        with open(os.path.join(directory, "results.json"), "w") as f:
            json.dump({"context": context, "benchmarks": benchmarks}, f)
        return subprocess.run([str(REPORT), directory], capture_output=True, text=True)


def row(label, *cells):
    """A pattern for the table row that starts with `label` and goes on with
    these cells."""
    return re.escape(f"| {label} | " + " | ".join(cells) + " |")


class Report(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.steady = report(steady())

    def test_a_steady_run_reads(self):
        done = self.steady
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertNotIn("cannot be read", done.stdout)

    def test_each_figure_is_the_aggregate_it_names(self):
        # Medians first, then the range from min to max, then the cv; the
        # fixture's mean differs from each.
        for what, pattern in [
            ("a pass", row("main view display pass, 1024x800", "19.000", "18.000 to 20.500",
                           "5.0%")),
            ("the real program", row("**the real program**", "25.00", "23.00 to 27.00", "4.0%",
                                     "40.0", "40.0", "15.00", "30.00", "150.0")),
            ("a start-up", row("cold (MESA_SHADER_CACHE_DISABLE=true), no window manager",
                               "290.0", "280.0 to 310.0", "4.0%", "1.0")),
            ("a stage, from a counter's median", row("main view pass", "draw calls", "11.400",
                                                     "60%")),
            ("the program's peak memory, from its min and max",
             re.escape("ranging 120.0 to 195.0 MiB")),
            ("the line through the series' medians",
             re.escape("2.000 ms per frame with no teapot, plus 0.500 ms per teapot")),
        ]:
            with self.subTest(what):
                self.assertRegex(self.steady.stdout, pattern)

    def test_a_disturbed_run_says_so_instead_of_its_figures(self):
        for what, changed, named in DISTURBED:
            with self.subTest(what):
                done = report({**steady(), **changed})
                self.assertEqual(done.returncode, 3, done.stdout + done.stderr)
                self.assertIn("cannot be read", done.stdout)
                self.assertIn(f"- {named} (results.json)", done.stdout)
                self.assertIn("taskset", done.stdout)
                self.assertNotIn("ms per frame", done.stdout)

    def test_the_debug_build_of_the_library_is_explained_once(self):
        self.assertEqual(self.steady.stdout.count("Library was built as DEBUG"), 1)


if __name__ == "__main__":
    unittest.main()
