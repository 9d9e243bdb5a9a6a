# SPDX-License-Identifier: MIT
"""The package build's tests: debian/rules, run by debhelper as
dpkg-buildpackage runs it, builds and runs the tests of a normal build, and
neither builds nor runs them where nocheck is asked for, as an option or as
a build profile, or in a cross build. It builds a stand-in project in a
scratch copy of debian/: one that, with OOVA_TESTS on, builds a mark and
has a GoogleTest-labelled test that leaves another, as the real project
labels its GoogleTest suites; so what is seen is what debhelper itself did
with the rules' arguments, whatever its version prints."""
import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))

STAND_IN = """\
cmake_minimum_required(VERSION 3.25)
project(stand_in NONE)
option(OOVA_TESTS "" OFF)
if(OOVA_TESTS)
  add_custom_target(tests_built ALL COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_SOURCE_DIR}/built)
  enable_testing()
  add_test(NAME suite COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_SOURCE_DIR}/ran)
  set_tests_properties(suite PROPERTIES LABELS gtest)
endif()
"""


def host_arch():
    return subprocess.run(["dpkg-architecture", "-q", "DEB_BUILD_ARCH"], check=True,
                          capture_output=True, text=True).stdout.strip()


class PackageBuildTests(unittest.TestCase):
    def build(self, cross=False, **settings):
        """Runs debian/rules build on the stand-in with DEB_BUILD_OPTIONS and
        DEB_BUILD_PROFILES as settings give them, for another architecture
        where cross; returns whether the tests were built and whether run."""
        work = self.enterContext(tempfile.TemporaryDirectory())
        shutil.copytree(os.path.join(SOURCE, "debian"), os.path.join(work, "debian"))
        with open(os.path.join(work, "CMakeLists.txt"), "w") as f:
            f.write(STAND_IN)
        # The build's own environment, as dpkg-buildpackage gives it: the
        # architecture variables come from dpkg-architecture, for another
        # host as with -a.
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("DEB_", "DH_", "MAKE", "MFLAGS"))}
        env.update(settings)
        host = []
        if cross:
            host = [f"--host-arch={'arm64' if host_arch() != 'arm64' else 'amd64'}"]
        command = ["dpkg-architecture", *host, "--command", "make", "-f", "debian/rules", "build"]
        done = subprocess.run(command, cwd=work, env=env, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr[-3000:])
        return tuple(os.path.exists(os.path.join(work, mark)) for mark in ("built", "ran"))

    def test_a_normal_build_builds_and_runs_the_tests(self):
        self.assertEqual(self.build(), (True, True))

    def test_nocheck_and_cross_builds_leave_the_tests_out(self):
        for case in ({"DEB_BUILD_OPTIONS": "nocheck"},
                     {"DEB_BUILD_OPTIONS": "parallel=2 nocheck noddebs"},
                     {"DEB_BUILD_PROFILES": "nocheck"},
                     {"DEB_BUILD_PROFILES": "nodoc nocheck"},
                     {"cross": True}):
            with self.subTest(**case):
                self.assertEqual(self.build(**case), (False, False))


if __name__ == "__main__":
    unittest.main()
