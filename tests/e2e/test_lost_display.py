# SPDX-License-Identifier: MIT
"""The real oova losing its X server: on a server of this test's own, killed
under the running program, oova ends by itself within a few seconds and
does not spin meanwhile."""
import os
import subprocess
import time
import unittest

import harness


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

    def test_ends_by_itself_soon_after_the_server_goes(self):
        proc = harness.start()
        self.addCleanup(harness.stop, proc)
        harness.own_windows(proc)
        time.sleep(0.3)
        self.assertIsNone(proc.poll(), "oova ended before its server was stopped")

        # oova draws on until the server goes, and stop-xvfb may return a
        # little after it: the loss is when the server has ended, and only the
        # CPU time oova uses from then on counts. oova has not been waited for yet, so its
        # times stay readable even if it has ended already.
        stopping = subprocess.Popen([harness.XSERVER / "stop-xvfb", self.state])
        self.addCleanup(stopping.wait)
        deadline = time.monotonic() + 10
        while running(self.server_pid):
            self.assertLess(time.monotonic(), deadline, "the X server did not end")
            time.sleep(0.005)
        before = cpu_seconds(proc.pid)
        lost = time.monotonic()
        status, usage = None, None
        while status is None and time.monotonic() - lost < 5:
            pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
            if pid == 0:
                status = None
                time.sleep(0.05)
        self.assertIsNotNone(status, "oova still runs 5 s after its X server went away")
        proc.returncode = os.waitstatus_to_exitcode(status)
        self.assertGreaterEqual(proc.returncode, 0, "oova was killed by a signal")
        # Ending promptly, not after a busy wait: little CPU time since the loss.
        self.assertLess(usage.ru_utime + usage.ru_stime - before, 0.5)


if __name__ == "__main__":
    unittest.main()
