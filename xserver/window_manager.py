# SPDX-License-Identifier: MIT
"""Starts and ends openbox, the real window manager under which the desktop
tests and the installed package's smoke test run oova on a private X
server."""
import os
import shlex
import subprocess
import time


class WindowManagerError(RuntimeError):
    pass


def start_openbox(env, home, timeout=60.0):
    """Starts openbox on env's display, its settings, caches and log in home
    rather than the user's, and returns its process once it manages the
    screen. openbox names itself on the screen before it is ready, and a
    window mapped in between may stay unframed; it runs its start-up command
    only once it manages windows, so that command says when. On a fresh
    system, whose font cache has never been built, that takes seconds.
    Raises WindowManagerError, with openbox's log, if it ends or is not
    ready within timeout seconds."""
    ready = os.path.join(home, "openbox.ready")
    log_path = os.path.join(home, "openbox.log")
    wm_env = dict(env, HOME=home, XDG_CONFIG_HOME=home, XDG_CACHE_HOME=home, XDG_DATA_HOME=home)
    with open(log_path, "w") as log:
        wm = subprocess.Popen(["openbox", "--startup", f"touch {shlex.quote(ready)}"],
                              env=wm_env, stdin=subprocess.DEVNULL, stdout=log,
                              stderr=subprocess.STDOUT, start_new_session=True)
    deadline = time.monotonic() + timeout
    while not os.path.exists(ready):
        if wm.poll() is not None or time.monotonic() > deadline:
            stop_openbox(wm)
            with open(log_path) as log:
                raise WindowManagerError(
                    f"openbox did not take the screen within {timeout:.0f} s: {log.read()}")
        time.sleep(0.05)
    return wm


def stop_openbox(wm):
    """Ends an openbox that start_openbox() started."""
    if wm.poll() is None:
        wm.terminate()
    try:
        wm.wait(10)
    except subprocess.TimeoutExpired:
        wm.kill()
        wm.wait()
