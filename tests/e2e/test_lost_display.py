# SPDX-License-Identifier: MIT
"""The real oova losing its X server: on a server of this test's own, killed
under the running program, or with its connection broken inside a call of
the GL library, oova ends by itself within a few seconds and does not spin
meanwhile."""
import os
import signal
import subprocess
import time
import unittest

import harness
from design import EXIT_STATUS


def cpu_seconds(pid):
    """User and system time the process has used so far, threads included."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def running(pid):
    """Whether a process runs still: it has neither gone nor ended unreaped."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rpartition(")")[2].split()[0] not in ("Z", "X")
    except FileNotFoundError:
        return False


class LostDisplayTest(unittest.TestCase):
    def setUp(self):
        self.state, _, self.server_pid = self.enterContext(harness.own_server())

    def start(self, env=None):
        """oova, once both its windows have drawn a few frames."""
        proc = harness.start(env=env)
        self.addCleanup(harness.stop, proc)
        windows = harness.windows_by_title(proc)
        harness.wait_for_redraws(windows[harness.MAIN_TITLE], 3, proc=proc)
        harness.wait_for_redraws(windows[harness.ZOOM_TITLE], 3, proc=proc)
        return proc

    def assert_ends_soon(self, proc):
        """oova ends by itself within 5 s from now, with the status it ends
        with when it loses its display, and little CPU time. oova has not been
        waited for yet, so its times stay readable even if it has ended
        already."""
        before = cpu_seconds(proc.pid)
        lost = time.monotonic()
        status, usage = None, None
        while status is None and time.monotonic() - lost < 5:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid == 0:
                status = None
                time.sleep(0.05)
        self.assertIsNotNone(status, "oova still runs 5 s after it lost its X display")
        proc.returncode = os.waitstatus_to_exitcode(status)
        self.assertEqual(proc.returncode, EXIT_STATUS["display_lost"])
        # Ending promptly, not after a busy wait: little CPU time since the loss.
        self.assertLess(usage.ru_utime + usage.ru_stime - before, 0.5)

    def test_ends_by_itself_soon_after_the_server_goes(self):
        proc = self.start()
        # oova draws on until the server goes, and stop-xvfb may return a
        # little after it: the loss is when the server has ended.
        stopping = subprocess.Popen([harness.XSERVER / "stop-xvfb", self.state])
        self.addCleanup(stopping.wait)
        deadline = time.monotonic() + 10
        while running(self.server_pid):
            self.assertLess(time.monotonic(), deadline, "the X server did not end")
            time.sleep(0.005)
        self.assert_ends_soon(proc)

    def test_ends_when_the_connection_breaks_within_a_gl_call(self):
        # The GL library holds a lock of its own while it makes a window's
        # context current, and asks the server about the window meanwhile; a
        # loss found there must not leave oova waiting on that lock. Once
        # signalled, the preloaded library breaks the connection as freeglut
        # next makes a context current; or breaks it as a request being
        # written finds it when the server goes, with the write's SIGPIPE.
        env = dict(harness.test_environment(), LD_PRELOAD=os.environ["OOVA_BREAK_CONNECTION"])
        for broken, how in ((signal.SIGUSR1, "broken"), (signal.SIGUSR2, "broken while writing")):
            with self.subTest(how):
                proc = self.start(env)
                os.kill(proc.pid, broken)
                self.assert_ends_soon(proc)


if __name__ == "__main__":
    unittest.main()
