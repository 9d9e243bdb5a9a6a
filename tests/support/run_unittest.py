# Runs Python test modules or cases for ctest, which tells a skipped test from
# a passed one only by its exit status: 0 when every case passed, 77 (the
# tests' SKIP_RETURN_CODE) when none failed but some could not run here, each
# named with why, and 1 when any failed.
# SPDX-License-Identifier: MIT
import os
import sys
import unittest

SKIPPED = 77


def main(names):
    suite = unittest.defaultTestLoader.loadTestsFromNames(names)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    # No case run and none skipped: the names found nothing.
    if not result.wasSuccessful() or not (result.testsRun or result.skipped):
        return 1
    for test, reason in result.skipped:
        print(f"skipped {test.id()}: {reason}")
    return SKIPPED if result.skipped else 0


if __name__ == "__main__":
    # The cases are found from the working directory, as python -m unittest
    # finds them, not from this script's folder.
    sys.path[0] = os.getcwd()
    sys.exit(main(sys.argv[1:]))
