# SPDX-License-Identifier: MIT
"""Starts and ends weston, the Wayland compositor, headless and with
Xwayland, the X server of Wayland desktops: the desktop on which the
Xwayland tests run oova. weston takes the first X display whose lock file in
/tmp and abstract socket are free, with no option to choose one, and names
it in its log; a killed weston leaves its lock behind. So it runs where /tmp
and the network are private (xserver/private-tmp)."""
import os
import re
import signal
import subprocess
import time

# The output's size: room for both windows and weston's frames around them.
WIDTH, HEIGHT = 2560, 1600


class CompositorError(RuntimeError):
    pass


def start_weston(env, home, timeout=30.0):
    """Starts weston on no display of env's, its runtime folder and log in
    home, in a process group of its own with its Xwayland; once its X server
    takes a client and its X window manager runs, returns (weston's process,
    the X display ":N"). Raises CompositorError, with weston's log, if it
    ends or is not up within timeout seconds."""
    runtime = os.path.join(home, "runtime")
    os.mkdir(runtime, 0o700)
    log_path = os.path.join(home, "weston.log")
    compositor_env = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    compositor_env["XDG_RUNTIME_DIR"] = runtime
    with open(log_path, "w") as log:
        weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--xwayland", "--no-config",
             "--idle-time=0", f"--width={WIDTH}", f"--height={HEIGHT}"],
            env=compositor_env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
            start_new_session=True)
    deadline = time.monotonic() + timeout
    served = False
    while True:
        with open(log_path) as log:
            text = log.read()
        found = re.search(r"xserver listening on display (:\d+)", text)
        # weston starts Xwayland when a first client comes, and its window
        # manager once Xwayland runs: the desktop is there once both are, as
        # on a desktop where the window manager runs before any program.
        if found and not served:
            served = subprocess.run(["xdpyinfo"], env=dict(env, DISPLAY=found.group(1)),
                                    capture_output=True).returncode == 0
        if served and "created wm" in text:
            return weston, found.group(1)
        if weston.poll() is not None or time.monotonic() > deadline:
            stop_weston(weston)
            raise CompositorError(f"weston's X server and window manager were not up within"
                                  f" {timeout:.0f} s: {text}")
        time.sleep(0.02)


def stop_weston(weston):
    """Ends a weston that start_weston() started, if it still runs, and
    whatever of its process group outlives it (its Xwayland and helper
    clients, once weston was killed)."""
    if weston.poll() is None:
        weston.terminate()
        try:
            weston.wait(10)
        except subprocess.TimeoutExpired:
            weston.kill()
            weston.wait()
    try:
        os.killpg(weston.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
