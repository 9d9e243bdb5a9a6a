"""Runs the real oova on the tests' private X server and finds its windows.

Every test here talks to the X server named in the state file that the
xserver fixture writes (OOVA_XSERVER_STATE), never to the developer's display.
"""
import os
import subprocess
import time

OOVA = os.environ.get("OOVA_BIN", "oova")
MAIN_TITLE = "Kelmo' OOVA"
ZOOM_TITLE = "Kelmo' OOVA Centre Zoom"


def test_environment():
    """The environment for programs that must use the private X server."""
    state = os.environ.get("OOVA_XSERVER_STATE")
    if not state or not os.path.exists(state):
        raise RuntimeError("no private X server: OOVA_XSERVER_STATE is unset or missing")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    with open(state) as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            if key == "DISPLAY":
                env["DISPLAY"] = value
    if "DISPLAY" not in env:
        raise RuntimeError(f"{state} names no display")
    env["LIBGL_ALWAYS_SOFTWARE"] = "1"
    return env


def run(args, **kw):
    """Runs a helper command (xdotool, xwininfo, ...) against the private server."""
    return subprocess.run(args, env=test_environment(), check=True, capture_output=True,
                          text=True, **kw).stdout


def start(args=(), wrapper=()):
    """Starts oova (optionally under a wrapper such as apitrace trace) with its
    output captured; returns the Popen."""
    return subprocess.Popen([*wrapper, OOVA, *args], env=test_environment(),
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def find_window(title, timeout=20.0):
    """The id of the top-level window named exactly title, waiting until it is mapped."""
    pattern = "^" + title + "$"
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                               env=test_environment(), capture_output=True, text=True)
        ids = found.stdout.split()
        if len(ids) == 1:
            return int(ids[0])
        time.sleep(0.1)
    raise TimeoutError(f"no window named {title!r} within {timeout} s")


def stop(proc, timeout=10.0):
    """Ends oova if it still runs; returns (exit status, stdout, stderr)."""
    if proc.poll() is None:
        proc.terminate()
    out, err = proc.communicate(timeout=timeout)
    return proc.returncode, out, err
