"""Runs the real oova on the tests' private X server and finds its windows.

Every test here talks to the X server named in the state file that the
xserver fixture writes (OOVA_XSERVER_STATE), never to the developer's display.
"""
import contextlib
import ctypes
import ctypes.util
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


def calls(trace_path, first=0, last=200000, names=None):
    """The recorded calls numbered first to last, in order; with names (a
    regular expression), only the calls whose function names match it."""
    only = [f"--grep={names}"] if names else []
    dump = subprocess.run(["apitrace", "dump", "--color=never", f"--calls={first}-{last}",
                           *only, trace_path], capture_output=True, text=True, check=True).stdout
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


# --- Asking the private X server directly, through Xlib ---

@contextlib.contextmanager
def _x_display():
    """Xlib and an open connection to the private server, closed afterwards."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(test_environment()["DISPLAY"].encode())
    if not display:
        raise RuntimeError("cannot open the private X server")
    try:
        yield x11, display
    finally:
        x11.XCloseDisplay(display)


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def window_pixels(window, width, height):
    """The top-left width x height pixels the private server shows in a mapped
    window, as bytes: rows top to bottom, 4 bytes a pixel (blue, green, red,
    unused). Parts that other windows cover show those windows."""
    with _x_display() as (x11, display):
        x11.XGetImage.restype = ctypes.POINTER(_XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XFree.argtypes = [ctypes.c_void_p]
        all_planes, z_pixmap = 0xFFFFFFFFFFFFFFFF, 2
        image = x11.XGetImage(display, window, 0, 0, width, height, all_planes, z_pixmap)
        if not image:
            raise RuntimeError(f"cannot read window {window:#x}")
        try:
            if image.contents.bits_per_pixel != 32:
                raise RuntimeError(f"{image.contents.bits_per_pixel} bits a pixel, not 32")
            line = image.contents.bytes_per_line
            data = ctypes.string_at(image.contents.data, line * height)
            return b"".join(data[y * line:y * line + 4 * width] for y in range(height))
        finally:
            x11.XFree(image.contents.data)
            x11.XFree(image)


# --- Which process a window belongs to ---

class _XResClientIdSpec(ctypes.Structure):
    _fields_ = [("client", ctypes.c_ulong), ("mask", ctypes.c_uint)]


class _XResClientIdValue(ctypes.Structure):
    _fields_ = [("spec", _XResClientIdSpec), ("length", ctypes.c_long),
                ("value", ctypes.c_void_p)]


def _window_pid(window):
    """The pid of the X client that created window (X-Resource extension)."""
    xres = ctypes.CDLL(ctypes.util.find_library("XRes"))
    xres.XResQueryClientIds.argtypes = [ctypes.c_void_p, ctypes.c_long,
                                        ctypes.POINTER(_XResClientIdSpec),
                                        ctypes.POINTER(ctypes.c_long),
                                        ctypes.POINTER(ctypes.POINTER(_XResClientIdValue))]
    xres.XResGetClientPid.argtypes = [ctypes.POINTER(_XResClientIdValue)]
    xres.XResClientIdsDestroy.argtypes = [ctypes.c_long, ctypes.POINTER(_XResClientIdValue)]
    with _x_display() as (_, display):
        pid_mask = 1 << 1
        spec = _XResClientIdSpec(window, pid_mask)
        count, ids = ctypes.c_long(), ctypes.POINTER(_XResClientIdValue)()
        if xres.XResQueryClientIds(display, 1, ctypes.byref(spec), ctypes.byref(count),
                                   ctypes.byref(ids)) != 0:
            return None
        try:
            pids = [xres.XResGetClientPid(ctypes.byref(ids[i])) for i in range(count.value)]
        finally:
            xres.XResClientIdsDestroy(count, ids)
        return next((pid for pid in pids if pid > 0), None)


def _process_tree(pid):
    """pid and all its descendants, as found in /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rpartition(")")[2].split()[1])
            except OSError:
                continue
            children.setdefault(parent, []).append(int(entry))
    tree, todo = set(), [pid]
    while todo:
        tree.add(todo[-1])
        todo.extend(children.get(todo.pop(), []))
    return tree


def find_own_window(proc, title, timeout=20.0):
    """Like find_window, but only among the windows of proc (or of a program
    it started, as apitrace starts oova): other tests on the same server may
    show windows of the same title at the same time."""
    pattern = "^" + title + "$"
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern],
                               env=test_environment(), capture_output=True, text=True)
        tree = _process_tree(proc.pid)
        own = [int(w) for w in found.stdout.split() if _window_pid(int(w)) in tree]
        if len(own) == 1:
            return own[0]
        time.sleep(0.1)
    raise TimeoutError(f"no window of pid {proc.pid} named {title!r} within {timeout} s")


def move_aside(main, zoom):
    """Moves oova's two windows out of the way of other tests' windows, which
    open where every oova opens them, and apart from each other: neither is
    then covered, so both go on drawing (freeglut skips a hidden window), the
    pointer in them meets only them, and their pixels are their own."""
    for window, (x, y) in ((main, (1530, 800)), (zoom, (2040, 380))):
        run(["xdotool", "windowmove", "--sync", str(window), str(x), str(y)])
