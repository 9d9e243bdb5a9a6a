# SPDX-License-Identifier: MIT
"""Runs the real oova on the tests' private X server and finds its windows.

Every test here talks to the X server named in the state file that the
xserver fixture writes (OOVA_XSERVER_STATE), or to one of the test's own
(own_server()), never to the developer's display.
"""
import contextlib
import os
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import time
import typing
from pathlib import Path

XSERVER = Path(__file__).resolve().parents[2] / "xserver"
sys.path[:0] = [str(XSERVER), str(Path(__file__).resolve().parents[1] / "design")]
import design  # noqa: E402
from design import MAIN_TITLE, ZOOM_TITLE  # noqa: E402,F401
from xvfb_state import read_state  # noqa: E402

OOVA = os.environ.get("OOVA_BIN", "oova")
# The windows as oova must ask for them: (title, x, y, width, height).
WINDOWS = [(w["title"], w["x"], w["y"], w["width"], w["height"]) for w in design.WINDOWS.values()]
MAIN, ZOOM = ((w["x"], w["y"], w["width"], w["height"]) for w in
              (design.WINDOWS["main"], design.WINDOWS["zoom"]))


def _free_spot():
    """The middle of the widest strip of the main window that the zoom
    window, which opens over it, leaves free, in the main window's pixels."""
    x, y, width, height = MAIN
    zx, zy, zwidth, zheight = ZOOM
    strips = [(x, y, zx - x, height), (zx + zwidth, y, x + width - zx - zwidth, height),
              (x, y, width, zy - y), (x, zy + zheight, width, y + height - zy - zheight)]
    sx, sy, swidth, sheight = max(strips, key=lambda strip: min(strip[2:]))
    if min(swidth, sheight) <= 0:
        raise ValueError("the zoom window opens over the whole main window")
    return sx + swidth // 2 - x, sy + sheight // 2 - y


# Points inside each window where oova opens them that the other window does
# not cover: the pointer there meets that window, and so do keys and clicks.
MAIN_SPOT = _free_spot()
ZOOM_SPOT = (ZOOM[2] // 2, ZOOM[3] // 2)
SPOTS = {MAIN_TITLE: MAIN_SPOT, ZOOM_TITLE: ZOOM_SPOT}


# The state file of the server that own_server() started, while it runs.
_own_state = None


def without_display():
    """This process's environment with no X or Wayland display named."""
    return {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


def test_environment():
    """The environment for programs that must use the private X server."""
    state = _own_state or os.environ.get("OOVA_XSERVER_STATE")
    if not state or not os.path.exists(state):
        raise RuntimeError("no private X server: OOVA_XSERVER_STATE is unset or missing")
    env = without_display()
    try:
        env["DISPLAY"], _ = read_state(state)
    except KeyError:
        raise RuntimeError(f"{state} names no display or server process") from None
    env["LIBGL_ALWAYS_SOFTWARE"] = "1"
    return env


@contextlib.contextmanager
def own_server():
    """Starts an X server of the caller's own and points every function here
    at it until the block ends, then stops it (if the caller has not).
    Yields the server's state file, its display and its process id."""
    global _own_state
    with tempfile.TemporaryDirectory(prefix="oova-xserver-") as tmp:
        state = os.path.join(tmp, "xserver.state")
        subprocess.run([XSERVER / "start-xvfb", state], check=True, capture_output=True)
        try:
            display, pid = read_state(state)
            _own_state = state
            yield state, display, pid
        finally:
            _own_state = None
            subprocess.run([XSERVER / "stop-xvfb", state], check=True)


def end_own_server(timeout=10.0):
    """Stops the server that own_server() started and returns once it has
    ended; stop-xvfb may return a little after that."""
    _, pid = read_state(_own_state)
    stopping = subprocess.Popen([XSERVER / "stop-xvfb", _own_state])
    deadline = time.monotonic() + timeout
    try:
        while running(pid):
            if time.monotonic() > deadline:
                raise TimeoutError(f"the X server did not end within {timeout} s")
            time.sleep(0.005)
    finally:
        stopping.wait()


def running(pid):
    """Whether a process runs still: it has neither gone nor ended unreaped."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rpartition(")")[2].split()[0] not in ("Z", "X")
    except FileNotFoundError:
        return False


class CommandFailed(subprocess.CalledProcessError):
    """A helper command that failed, with what it said of why."""

    def __str__(self):
        return f"{super().__str__()} It said: {(self.stderr or '').strip()!r}"


def run(args, env=None, **kw):
    """Runs a helper command (xdotool, xwininfo, ...) against the private
    server, or in env; returns its output, or raises CommandFailed."""
    done = subprocess.run(args, env=env or test_environment(), capture_output=True, text=True,
                          **kw)
    if done.returncode != 0:
        raise CommandFailed(done.returncode, args, done.stdout, done.stderr)
    return done.stdout


def preloaded(env):
    """env for one of the project's own programs: with the libraries that
    OOVA_PRELOAD names, where it is set (the sanitized tree's need them),
    preloaded before any that env preloads."""
    env = dict(env)
    preload = " ".join(filter(None, (os.environ.get("OOVA_PRELOAD"), env.get("LD_PRELOAD"))))
    if preload:
        env["LD_PRELOAD"] = preload
    return env


# oova runs in a session of its own, which outlives a test that is killed
# (by ctest's timeout, say): bounds on what it may use end such a one before
# it fills the machine, a traced one above all, whose trace grows with every
# frame. No test comes near them.
LIMITS = ["prlimit", f"--cpu={15 * 60}", f"--fsize={4 << 30}", "--"]


def start(args=(), wrapper=(), env=None):
    """Starts oova (optionally under a wrapper such as apitrace trace) with its
    output captured, in a process group of its own; returns the Popen. env
    replaces the environment of the private server (test_environment())."""
    return subprocess.Popen([*LIMITS, *wrapper, OOVA, *args],
                            env=preloaded(test_environment() if env is None else env),
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, start_new_session=True)


def stop(proc, window=None, timeout=10.0):
    """Ends oova if it still runs; returns (exit status, stdout, stderr).
    With window, oova is first asked to close it as a window manager does,
    which like Escape ends a traced oova safely: apitrace catches SIGTERM to
    flush its trace and can deadlock there. Whatever still runs then is
    signalled as a whole group, since a wrapper such as apitrace does not
    pass signals on, and a group still there after timeout is killed."""
    if window is not None and proc.poll() is None:
        try:
            close_window(window)
            proc.wait(timeout)
        except (subprocess.CalledProcessError, subprocess.TimeoutExpired):
            pass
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
    prints them ("angle = 1, x = 0.3, ..."), with the result if it has one.
    fake marks a call that apitrace wrote itself, to record the state it
    found (a new window's viewport, say) or client memory a draw reads."""

    def __init__(self, number, name, args, result, fake=False):
        self.number, self.name, self.args, self.result = number, name, args, result
        self.fake = fake

    def __repr__(self):
        return f"{self.number} {self.name}({self.args})"


def traced(trace_path):
    """The wrapper that makes start() record every GL call into trace_path."""
    return ["apitrace", "trace", "--output", trace_path]


def calls(trace_path, first=0, last=200000, grep=None, blob_dir=None):
    """The recorded calls numbered first to last, in order; with grep only
    those whose names match that regular expression. With blob_dir, apitrace
    writes each blob argument (a glCallLists string, say) there as a file,
    named in the argument: blob("blob_call123.bin")."""
    options = [f"--grep={grep}"] if grep else []
    if blob_dir:
        options.append("--blobs")
    dump = subprocess.run(["apitrace", "dump", "--color=never", f"--calls={first}-{last}",
                           *options, os.path.abspath(trace_path)], capture_output=True,
                          text=True, check=True, cwd=blob_dir).stdout
    result = []
    for line in dump.splitlines():
        number, _, call = line.partition(" ")
        if not number.isdigit() or "(" not in call:
            continue
        name, _, rest = call.partition("(")
        args, _, tail = rest.rpartition(")")
        value = tail.partition(" = ")[2].split(" //")[0].strip() or None
        result.append(Call(int(number), name, args, value, tail.endswith("// fake")))
    return result


def frames(trace_calls):
    """Splits calls into frames, one per buffer swap, as (drawable, calls)
    pairs; the drawable is the X window the frame was swapped to."""
    result, current = [], []
    for call in trace_calls:
        current.append(call)
        if call.name == "glXSwapBuffers":
            drawable = int(arguments(call)["drawable"])
            result.append((drawable, current))
            current = []
    return result


def arguments(call):
    """A call's arguments by name: numbers as floats, arrays ({...}) as lists,
    a pointer to one value (&10) as that value, anything else (enums, blobs)
    as the text apitrace prints."""
    parts, depth, start = [], 0, 0
    for i, ch in enumerate(call.args + ","):
        if ch in "{(":
            depth += 1
        elif ch in "})":
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append(call.args[start:i].strip())
            start = i + 1
    result = {}
    for part in filter(None, parts):
        name, _, value = part.partition(" = ")
        result[name] = _value(value)
    return result


def current_drawables(trace_calls):
    """Pairs (call, drawable current when it was made) for every call."""
    drawable = None
    for call in trace_calls:
        if call.name in ("glXMakeCurrent", "glXMakeContextCurrent"):
            args = arguments(call)
            drawable = int(args.get("drawable", args.get("draw")))
        yield call, drawable


def _value(text):
    if text.startswith("{") and text.endswith("}"):
        return [_value(v.strip()) for v in text[1:-1].split(",")]
    if text.startswith("&"):
        return _value(text[1:])
    try:
        return float(text)
    except ValueError:
        return text


def blob_bytes(args, blob_dir):
    """The bytes of the blob argument in a call's arguments (or in one of
    them), which calls(blob_dir=...) wrote out."""
    name = re.search(r'blob\("([^"]+)"\)', args).group(1)
    return (Path(blob_dir) / name).read_bytes()


def blob_text(call, blob_dir):
    """A call's blob argument as text."""
    return blob_bytes(call.args, blob_dir).decode("ascii")


def main_angles(frame_calls):
    """(spin, word angle) of a main frame: its first two glRotatef, the whole
    word's turn about the spin axis and the word's own rotation."""
    turn, word_rotation = [c for c in frame_calls if c.name == "glRotatef"][:2]
    return arguments(turn)["angle"], arguments(word_rotation)["angle"]


# --- This test's own oova among others on the shared server ---

X11_WINDOW = os.environ.get("OOVA_X11_WINDOW", "oova_x11_window")


def x11_window(*args):
    """What the tests' own X client (support/x11_window.cpp) prints for args."""
    return run([X11_WINDOW, *args], env=preloaded(test_environment()))


def process_tree(pid):
    """pid and all its descendants (oova runs as apitrace's child when traced)."""
    tree = [pid]
    for p in tree:
        try:
            with open(f"/proc/{p}/task/{p}/children") as f:
                tree.extend(int(c) for c in f.read().split())
        except OSError:
            pass
    return tree


def listed_windows(proc):
    """{window id: title, empty if it has none} of the top-level windows that
    proc or its descendants own, mapped or not."""
    found = {}
    for pid in process_tree(proc.pid):
        for line in x11_window("list", str(pid)).splitlines():
            window, _, title = line.partition(" ")
            found[int(window)] = title
    return found


def own_windows(proc, count=2, timeout=20.0):
    """{window id: title} of the mapped and titled top-level windows that
    proc (or the oova it runs) owns, once there are count of them; under a
    window manager the windows inside its frames. The server tells them
    apart by the process that made them, so a window left by another run
    with the same title is never taken for this one's.

    oova shows each window as it makes it, takes it back and shows it again,
    so that a window manager reads what it has set on it since; it draws
    only once it has done so with both. So the windows count as shown once
    they are seen viewable after the main window has drawn."""
    deadline = time.monotonic() + timeout
    drawing = False
    while time.monotonic() < deadline:
        # A window may be listed before it has its title and be mapped by
        # the time it is asked about, so titles are read only once their
        # windows are viewable, and one still untitled is not shown yet.
        viewable = [window for window in listed_windows(proc)
                    if "IsViewable" in run(["xwininfo", "-id", str(window)])]
        titles = listed_windows(proc)
        found = {window: titles[window] for window in viewable if titles.get(window)}
        if len(found) >= count and drawing:
            return found
        if len(found) >= count:
            main = [window for window, title in found.items() if title == MAIN_TITLE]
            if main:
                wait_for_redraws(main[0], 1, deadline - time.monotonic(), proc)
            drawing = True
            continue
        if proc.poll() is not None:
            raise RuntimeError(f"oova ended with status {proc.returncode}"
                               " before its windows showed")
        time.sleep(0.1)
    raise TimeoutError(f"oova showed {found} and no {count} windows within {timeout} s")


def windows_by_title(proc):
    """{title: window id} of both of proc's windows, once they show."""
    windows = own_windows(proc)
    return {title: window_of(windows, title) for title in (MAIN_TITLE, ZOOM_TITLE)}


def window_of(windows, title):
    """The one id among own_windows() titled exactly title."""
    ids = [w for w, t in windows.items() if t == title]
    if len(ids) != 1:
        raise LookupError(f"{len(ids)} windows titled {title!r} among {windows}")
    return ids[0]


def geometry(window=None):
    """(x, y, width, height) of a window on the screen, in pixels; with no
    window, of the screen itself."""
    which = ["-id", str(window)] if window is not None else ["-root"]
    info = dict(line.strip().split(": ", 1) for line in run(["xwininfo", *which])
                .splitlines() if ": " in line)
    return tuple(int(info[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                        "Width", "Height"))


def display_modes(window):
    """{name: (bit, given)} for each of GLUT's display-mode bits: whether the
    GLX visual of window, as the server made it, gives that bit."""
    modes = {}
    for line in x11_window("modes", str(window)).splitlines():
        name, bit, given = line.split()
        modes[name] = (int(bit), given == "1")
    return modes


def close_window(window):
    """Asks a window to close as a window manager does (WM_DELETE_WINDOW)."""
    x11_window("close", str(window))


def run_and_end(title, end, timeout=10.0):
    """Starts oova, lets its window titled title draw a few frames, so that
    anything a frame prints would show, calls end(window) and waits for oova
    to end; returns stop()'s (exit status, stdout, stderr)."""
    proc = start()
    try:
        window = window_of(own_windows(proc), title)
        wait_for_redraws(window, 3)
        end(window)
        proc.wait(timeout)
    finally:
        result = stop(proc)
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
    follows the pointer, so keys go to that window as well; under one, the
    window that was clicked last has the focus."""
    run(["xdotool", "mousemove", "--window", str(window), str(x), str(y)])
    under = pointer_window()
    if under != window:
        raise RuntimeError(f"({x}, {y}) in window {window} is over window {under}")
    if actions:
        run(["xdotool", *actions])


def caps_lock_off():
    """Turns Caps Lock off if it is on: the server keeps it on for every
    client after, the tests that come next among them."""
    if run([X11_WINDOW, "caps"]).strip() == "1":
        run(["xdotool", "key", "Caps_Lock"])


def pointer_window():
    """The innermost window under the pointer, which a click would reach; the
    root window when the pointer is over no other."""
    return int(x11_window("pointer"))


def picture(window):
    """A digest of the pixels the private server shows in a mapped window.
    Parts that other windows cover show those windows."""
    return x11_window("picture", str(window))


def wait_for_redraws(window, count, timeout=20.0, proc=None):
    """Waits until the picture in window has changed count times: frames
    drawn, however slowly the machine draws them. With proc, raises
    RuntimeError as soon as that process has ended. Raises CommandFailed
    if the window is destroyed meanwhile.

    Asking a trace how many frames it holds means parsing all of it, which
    takes longer the longer oova runs; the picture is cheap to read, and
    the X server tells each time the window is drawn in (oova_x11_window
    changes). The zoom window's picture changes only when it draws after a
    main frame has moved the animation on, so count changes mean at least
    count zoom frames and, between them, count - 1 main frames.

    Input that was sent before the wait began is handled before the second
    change: oova reads all the events it has been sent before it draws its
    windows again."""
    wait_for_each_to_redraw([window], count, timeout, proc)


def wait_for_each_to_redraw(windows, count, timeout=20.0, proc=None):
    """wait_for_redraws() for every one of windows at once, which draw
    meanwhile: returns once each has changed count times."""
    watches = {}
    try:
        for window in windows:
            args = [X11_WINDOW, "changes", str(window)]
            watches[window] = subprocess.Popen(
                args, env=preloaded(test_environment()), stdin=subprocess.DEVNULL,
                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        deadline = time.monotonic() + timeout
        # Each watch's first line is the picture as the wait began.
        lines = {window: -1 for window in windows}
        while waiting := [w for w in windows if lines[w] < count]:
            ready = select.select([watches[w].stdout for w in waiting], [], [], 0.01)[0]
            for window in waiting:
                watch = watches[window]
                if watch.stdout in ready:
                    said = os.read(watch.stdout.fileno(), 4096)
                    if not said:
                        raise CommandFailed(watch.wait(), watch.args, "",
                                            watch.stderr.read().decode())
                    lines[window] += said.count(b"\n")
            if ready:
                continue
            if proc is not None and proc.poll() is not None:
                raise RuntimeError(f"oova ended with status {proc.returncode}"
                                   f" while windows {waiting} were drawing")
            if time.monotonic() > deadline:
                raise TimeoutError(f"windows {waiting} drew fewer than {count} new frames"
                                   f" within {timeout} s")
    finally:
        for watch in watches.values():
            watch.kill()
            watch.wait()
            watch.stdout.close()
            watch.stderr.close()


def move_aside(main, zoom, gap=10):
    """Moves oova's two windows apart, since the zoom window opens over the
    main one: neither is then covered, so both go on drawing (freeglut skips
    a hidden window), the pointer in them meets only them, and their pixels
    are their own. They go to the far corner of the screen, the zoom window
    above the main one, away from where oova opens them."""
    _, _, width, height = geometry()
    main_x, main_y = width - MAIN[2] - gap, height - MAIN[3] - gap
    zoom_x, zoom_y = width - ZOOM[2] - gap, main_y - ZOOM[3] - gap
    for window, x, y in ((main, main_x, main_y), (zoom, zoom_x, zoom_y)):
        run(["xdotool", "windowmove", "--sync", str(window), str(x), str(y)])


def window_property(window, name, format=None):
    """What xprop reads of a window's property, the text after its "=";
    empty when the window has none. format ("32c", say) reads it as that
    instead of the way xprop knows the property."""
    read = ["-f", name, format] if format else []
    return run(["xprop", "-id", str(window), "-notype", *read, name]).partition("=")[2].strip()


# --- The design's keys and buttons and the state they lead to ---

KEYS = {key["key"]: key for key in design.KEYS}
BUTTONS = {button["button"]: button for button in design.BUTTONS}


def keysym(key):
    """The X keysym, as xdotool takes it, of one of the design's keys, by its
    character code: a Latin-1 character is its own keysym, a control
    character such as Escape the one 0xff00 above it."""
    code = key["code"]
    latin1 = 0x20 <= code < 0x7f or 0xa0 <= code <= 0xff
    return hex(code if latin1 else 0xff00 | code)


def typed(*controls):
    """xdotool's actions that press the design's keys and buttons in turn: a
    key by its keysym(), a button by X's number for it, which freeglut counts
    down by one to GLUT's."""
    actions = []
    for control in controls:
        if "key" in control:
            actions += ["key", keysym(control)]
        else:
            actions += ["click", str(control["code"] + 1)]
    return actions


def single(value):
    """value rounded to a 32-bit float, as oova keeps its state."""
    return struct.unpack("f", struct.pack("f", value))[0]


def after(controls, state=design.START):
    """The scene state that the design's keys and buttons, pressed in turn,
    leave from state: a step formed in double precision and kept as a float,
    or an axis component above 1 wrapped."""
    state = {name: single(value) if isinstance(value, float) else value
             for name, value in state.items()}
    for control in controls:
        if "field" in control:
            field, wrap = control["field"], control.get("wrap")
            state[field] = (wrap if wrap is not None and state[field] > 1.0
                            else single(state[field] + control["by"]))
        if control.get("releases"):
            state["wordFrozen"] = 0
        if control.get("toggles"):
            state["wordFrozen"] = int(not state["wordFrozen"])
        if control.get("freezes"):
            state["wordFrozen"] = 1
    return state


def states(controls):
    """The scene state at the start and after each of controls, pressed in
    turn."""
    return [after(controls[:n]) for n in range(len(controls) + 1)]


def turned(before, later):
    """How far an animation angle went from one frame to a later one, less
    than a whole turn: oova keeps its angles within one."""
    return (later - before) % design.PER_FRAME["turn"]


# --- The X failures that end oova, on whichever desktop runs it ---

# Xlib's two ways of saying that the connection to the server is lost: a
# broken pipe, or any other error of a read or write, which it names. Each
# line ends in "\r\n", which text mode reads as "\n".
LOST_CONNECTION = re.compile(r'X connection to \S* broken \(explicit kill or server shutdown\)\.\r?\n'
                             r'|XIO:  fatal IO error \d+ \([^)\n]*\) on X server "[^"\n]*"\r?\n'
                             r'\s+after \d+ requests')
# What Xlib says of a request that the server refused.
REFUSED_REQUEST = re.compile(r"X Error of failed request: ")


class XFailure(typing.NamedTuple):
    """One way in which the X server fails oova. cause(proc, windows,
    end_server) makes it happen to the running oova, whose windows are
    {title: id}; end_server() ends the desktop's server. prepare, called
    the same way, first sets the scene for it. oova must end with the
    design's status of that name and say what Xlib says of it. The failure
    may meet oova in the middle of any call, so it is tried rounds times,
    each on a new oova."""
    what: str
    cause: typing.Callable
    status: str
    says: re.Pattern
    rounds: int = 1
    prepare: typing.Callable = None


def _destroy(title):
    return lambda proc, windows, end_server: run(["xdotool", "windowclose",
                                                  str(windows[title])])


def _cover_zoom(proc, windows, end_server):
    """Raises the main window over the zoom window, which it then covers
    whole, and returns once oova has seen it covered: oova draws it no more,
    so it asks the server nothing of it by itself."""
    run(["xdotool", "windowraise", str(windows[MAIN_TITLE])])
    wait_for_redraws(windows[MAIN_TITLE], 2, proc=proc)


SERVER_KILLED = XFailure("the X server killed", lambda proc, windows, end_server: end_server(),
                         "display_lost", LOST_CONNECTION)
X_FAILURES = (
    # The server refuses every later request on the window. Most of oova's
    # time goes into GL calls that ask the server about the window, and an
    # error inside one finds the GL library holding a lock that its clean-up
    # at exit waits for: a round that ends well says little.
    XFailure("the main window destroyed by another client", _destroy(MAIN_TITLE),
             "request_refused", REFUSED_REQUEST, rounds=8),
    XFailure("the zoom window destroyed by another client", _destroy(ZOOM_TITLE),
             "request_refused", REFUSED_REQUEST, rounds=8),
    XFailure("the zoom window destroyed by another client while covered",
             _destroy(ZOOM_TITLE), "request_refused", REFUSED_REQUEST, prepare=_cover_zoom),
    # XKillClient: the server closes oova's connection.
    XFailure("its connection killed by another client",
             lambda proc, windows, end_server: run(["xdotool", "windowkill",
                                                    str(windows[MAIN_TITLE])]),
             "display_lost", LOST_CONNECTION),
    SERVER_KILLED,
)


def cpu_seconds(pid):
    """User and system time the process has used so far, threads included."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rpartition(")")[2].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def meet_x_failure(failure, end_server, env=None, deadline=10.0):
    """Starts oova, lets both its windows draw a few frames, makes failure
    happen and waits deadline seconds at most for oova to end by itself.
    Returns (its exit status, or None if it ran on and was killed; what it
    said on stderr; the CPU seconds it used from the failure on)."""
    proc = start(env=env)
    try:
        windows = windows_by_title(proc)
        wait_for_each_to_redraw(windows.values(), 3, proc=proc)
        if failure.prepare:
            failure.prepare(proc, windows, end_server)
        # oova is not waited for until it has ended, so that its times stay
        # readable when it ends at once.
        before = cpu_seconds(proc.pid)
        failure.cause(proc, windows, end_server)
        end = time.monotonic() + deadline
        while (ended := os.wait4(proc.pid, os.WNOHANG))[0] == 0 and time.monotonic() < end:
            time.sleep(0.01)
        pid, status, usage = ended
        if pid:
            proc.returncode = os.waitstatus_to_exitcode(status)
            used = usage.ru_utime + usage.ru_stime - before
    finally:
        code, _, said = stop(proc)
    return (code, said, used) if pid else (None, said, None)
