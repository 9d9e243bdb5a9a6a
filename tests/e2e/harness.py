"""Runs the real oova on the tests' private X server and finds its windows.

Every test here talks to the X server named in the state file that the
xserver fixture writes (OOVA_XSERVER_STATE), never to the developer's display.
"""
import os
import signal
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
    output captured, in a process group of its own; returns the Popen."""
    return subprocess.Popen([*wrapper, OOVA, *args], env=test_environment(),
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, start_new_session=True)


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
    """Ends oova if it still runs; returns (exit status, stdout, stderr).
    The whole group is signalled, since a wrapper such as apitrace does not
    pass the signal on. The output pipes stay open until every process of the
    group has ended, and a group still there after timeout is killed:
    apitrace's own signal handler can deadlock in a traced oova."""
    if proc.poll() is None:
        os.killpg(proc.pid, signal.SIGTERM)
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, err = proc.communicate()
    return proc.returncode, out, err


# --- GL call traces of the real program, recorded with apitrace ---

class Call:
    """One recorded GL or GLX call: its name and its arguments as apitrace
    prints them ("angle = 1, x = 0.3, ..."), with the result if it has one."""

    def __init__(self, number, name, args, result):
        self.number, self.name, self.args, self.result = number, name, args, result

    def __repr__(self):
        return f"{self.number} {self.name}({self.args})"


def traced(trace_path):
    """The wrapper that makes start() record every GL call into trace_path."""
    return ["apitrace", "trace", "--output", trace_path]


def calls(trace_path, first=0, last=200000):
    """The recorded calls numbered first to last, in order."""
    dump = subprocess.run(["apitrace", "dump", "--color=never", f"--calls={first}-{last}",
                           trace_path], capture_output=True, text=True, check=True).stdout
    result = []
    for line in dump.splitlines():
        number, _, call = line.partition(" ")
        if not number.isdigit() or "(" not in call:
            continue
        name, _, rest = call.partition("(")
        args, _, tail = rest.rpartition(")")
        value = tail.partition(" = ")[2].split(" //")[0].strip() or None
        result.append(Call(int(number), name, args, value))
    return result


def frames(trace_calls):
    """Splits calls into frames, one per buffer swap, as (drawable, calls)
    pairs; the drawable is the X window the frame was swapped to."""
    result, current = [], []
    for call in trace_calls:
        current.append(call)
        if call.name == "glXSwapBuffers":
            drawable = int(call.args.rpartition("drawable = ")[2])
            result.append((drawable, current))
            current = []
    return result


def frames_recorded(trace_path):
    """How many frames the trace holds so far; it may still be being written."""
    info = subprocess.run(["apitrace", "info", trace_path], capture_output=True, text=True)
    count = info.stdout.partition('"FramesCount": ')[2].partition(",")[0].strip()
    return int(count) if count.isdigit() else 0


def wait_for_frames(trace_path, count, timeout=20.0):
    """Waits until a running program's trace holds at least count frames."""
    deadline = time.monotonic() + timeout
    while frames_recorded(trace_path) < count:
        if time.monotonic() > deadline:
            raise TimeoutError(f"fewer than {count} frames recorded within {timeout} s")
        time.sleep(0.05)


# --- XTEST input, as a user's keyboard and mouse give it ---

def send_input(window, x, y, *actions):
    """Moves the pointer to (x, y) inside window, checks that the window is
    the one under the pointer, then runs the xdotool actions ("key", "d",
    "click", "1", "keydown", ...). With no window manager the keyboard focus
    follows the pointer, so keys go to that window as well."""
    where = run(["xdotool", "mousemove", "--window", str(window), str(x), str(y),
                 "getmouselocation", "--shell"])
    under = dict(line.partition("=")[::2] for line in where.split())
    if int(under.get("WINDOW", 0)) != window:
        raise RuntimeError(f"({x}, {y}) in window {window} is over window {under.get('WINDOW')}")
    if actions:
        run(["xdotool", *actions])
