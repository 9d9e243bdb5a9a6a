# SPDX-License-Identifier: MIT
"""Reads the state file in which start-xvfb records the private X server it
started: the tests, the benchmark's profile and the package tests find the
server through it."""


def read_state(path):
    """The server's display (":N") and process id, as start-xvfb wrote them.
    Raises OSError when the file is missing and KeyError when it names no
    display or process."""
    with open(path) as f:
        fields = dict(line.strip().split("=", 1) for line in f if "=" in line)
    return fields["DISPLAY"], int(fields["PID"])
