# SPDX-License-Identifier: MIT
"""The build configurations by the caches they leave: the configure
commands that make prints (make -n) for make test, make run and make bench,
run as they are into a scratch BUILD, one after another in the same folder,
as a developer's build/ sees them. Each preset must set the switches it
stands for whatever the folder held before, and under CI=true every one
makes warnings errors."""
import os
import re
import signal
import subprocess
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]

# What make's environment must not bring in: the variables that choose the
# folders and the warnings, and a calling make's job server.
LEFT_OUT = {"CI", "WERROR", "BUILD", "ASAN", "JOBS", "OOVA_BUILD", "OOVA_ASAN",
            "CMAKE_COMPILE_WARNING_AS_ERROR", "MAKEFLAGS", "MFLAGS", "MAKELEVEL"}

# What each configure preset stands for, by cache entry: True for a switch
# that is on, False for one that is off, a string for a value.
RELEASE = {"OOVA_TESTS": False, "OOVA_BENCH": False, "OOVA_SANITIZE": False,
           "CMAKE_BUILD_TYPE": "Release", "CMAKE_UNITY_BUILD": False}
TESTS = {"OOVA_TESTS": True, "OOVA_BENCH": True, "OOVA_SANITIZE": False,
         "CMAKE_UNITY_BUILD": False}
BENCH = {"OOVA_BENCH": True, "OOVA_TESTS": False, "OOVA_SANITIZE": False,
         "CMAKE_UNITY_BUILD": False}
SANITIZE = {"OOVA_TESTS": True, "OOVA_SANITIZE": True, "CMAKE_UNITY_BUILD": True}

WARNINGS_ARE_ERRORS = "CMAKE_COMPILE_WARNING_AS_ERROR"


def truth(value):
    """What CMake's if() makes of a cached value: True, False, or None for
    a value that is neither of its constants."""
    upper = value.upper()
    if upper in ("ON", "YES", "TRUE", "Y") or re.fullmatch(r"-?0*[1-9]\d*(\.\d*)?", value):
        return True
    if upper in ("", "OFF", "NO", "FALSE", "N", "IGNORE", "NOTFOUND", "0") or \
            upper.endswith("-NOTFOUND"):
        return False
    return None


def cached(folder):
    """{name: value} of every entry of a configured tree's CMakeCache.txt."""
    text = (Path(folder) / "CMakeCache.txt").read_text()
    return dict(re.findall(r"(?m)^([^#/\s][^:=\n]*):[A-Z]+=(.*)$", text))


class Presets(unittest.TestCase):
    def setUp(self):
        self.env = {k: v for k, v in os.environ.items() if k not in LEFT_OUT}
        self.build = self.enterContext(tempfile.TemporaryDirectory(prefix="oova-presets-"))

    def configure(self, target, *variables):
        """Runs each configure command that make -n prints for target in the
        scratch BUILD; a workflow is stopped once its configure step has
        written the tree, before it builds."""
        printed = subprocess.run(["make", "-n", target, f"BUILD={self.build}", *variables],
                                 cwd=SOURCE, env=self.env, capture_output=True, text=True,
                                 check=True).stdout
        commands = [line for line in printed.splitlines()
                    if re.search(r"\bcmake (--workflow )?--preset\b", line)]
        self.assertNotEqual(commands, [], printed)
        for command in commands:
            run = subprocess.Popen(["/bin/bash", "-c", command], cwd=SOURCE, env=self.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                   start_new_session=True)
            said = []
            try:
                for line in run.stdout:
                    said.append(line)
                    if line.startswith("-- Build files have been written to: "):
                        os.killpg(run.pid, signal.SIGKILL)
                        break
            finally:
                run.stdout.close()
                status = run.wait(timeout=120)
            if "--workflow" in command:
                self.assertEqual(status, -signal.SIGKILL, "".join(said))
            else:
                self.assertEqual(status, 0, "".join(said))

    def assertCache(self, folder, expected, where):
        cache = cached(folder)
        for name, value in expected.items():
            with self.subTest(where=where, entry=name):
                self.assertIsNotNone(cache.get(name), f"{name} is not cached")
                if isinstance(value, bool):
                    self.assertIs(truth(cache[name]), value, f"{name}={cache[name]}")
                else:
                    self.assertEqual(cache[name], value)

    def test_each_make_target_configures_its_preset_with_warnings_as_errors_in_ci(self):
        build, asan = self.build, os.path.join(self.build, "asan")
        # Both stages of make test, then make run and make bench in the tree
        # the tests were configured in; last make run outside CI.
        steps = [
            ("test", ["CI=true"], [(build, TESTS), (asan, SANITIZE)], True),
            ("run", ["CI=true"], [(build, RELEASE)], True),
            ("bench", ["CI=true"], [(build, BENCH)], True),
            ("run", ["CI="], [(build, RELEASE)], False),
        ]
        for target, variables, trees, errors in steps:
            self.configure(target, *variables)
            for folder, expected in trees:
                self.assertCache(folder, {**expected, WARNINGS_ARE_ERRORS: errors},
                                 f"make {target} {' '.join(variables)}, in {folder}")


if __name__ == "__main__":
    unittest.main()
