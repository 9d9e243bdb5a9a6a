# SPDX-License-Identifier: MIT
"""The real oova failed by its X server, on servers of this test's own: a
window destroyed or its connection killed by another client, the server
killed under it, its connection broken inside a call of the GL library. oova
ends by itself at once, with the design's status and Xlib's word for what
happened, and does not spin meanwhile."""
import os
import signal
import sys
import unittest

import harness
from design import EXIT_STATUS

# How long oova may take to end after the failure, however busy the machine:
# it takes a few hundredths of a second, or hangs for good.
DEADLINE = 10.0
# The CPU time it may use meanwhile: ending must not be a busy wait.
CPU_SECONDS = 0.5
# At most this many rounds of each failure, where OOVA_X_FAILURE_ROUNDS sets
# it: the sanitized tree, there for the memory errors on each way out, meets
# each failure once, and leaves the hang that only some rounds of a race
# meet to the tree that runs them all.
MOST_ROUNDS = int(os.environ.get("OOVA_X_FAILURE_ROUNDS", sys.maxsize))


class XFailureTest(unittest.TestCase):

    def assertEndsAtOnce(self, failure, end_server, env=None):
        """Meets failure in rounds, each with a new oova, and stops at the
        first that does not end as it must."""
        rounds = min(failure.rounds, MOST_ROUNDS)
        for round in range(1, rounds + 1):
            status, said, used = harness.meet_x_failure(failure, end_server, env, DEADLINE)
            where = f"round {round} of {rounds}, after {failure.what}"
            self.assertIsNotNone(status, f"oova still ran {DEADLINE} s {where}; it said {said!r}")
            self.assertEqual(status, EXIT_STATUS[failure.status], f"{where}: {said!r}")
            self.assertRegex(said, failure.says, where)
            self.assertLess(used, CPU_SECONDS, where)

    def test_each_x_failure_ends_oova_at_once_with_its_status(self):
        for failure in harness.X_FAILURES:
            with self.subTest(failure.what), harness.own_server():
                self.assertEndsAtOnce(failure, harness.end_own_server)

    def test_ends_when_the_connection_breaks_within_a_gl_call(self):
        # The GL library holds a lock of its own while it makes a window's
        # context current, and asks the server about the window meanwhile; a
        # loss found there must not leave oova waiting on that lock. Once
        # signalled, the preloaded library breaks the connection as freeglut
        # next makes a context current; or breaks it as a request being
        # written finds it when the server goes, with the write's SIGPIPE.
        for broken, how in ((signal.SIGUSR1, "broken"), (signal.SIGUSR2, "broken while writing")):
            failure = harness.XFailure(f"its connection {how} within a GL call",
                                       lambda proc, windows, end_server: os.kill(proc.pid, broken),
                                       "display_lost", harness.LOST_CONNECTION)
            with self.subTest(how), harness.own_server():
                env = dict(harness.test_environment(),
                           LD_PRELOAD=os.environ["OOVA_BREAK_CONNECTION"])
                self.assertEndsAtOnce(failure, harness.end_own_server, env)


if __name__ == "__main__":
    unittest.main()
