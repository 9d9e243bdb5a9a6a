# SPDX-License-Identifier: MIT
"""The real oova on a Wayland desktop, through its X server Xwayland, under
weston, headless, started afresh for these tests where /tmp and the network
are their own (xserver/private-tmp): both windows open with their titles,
sizes and class, draw the word in its colours and where it stands, take keys,
and end oova with its status on Escape, on a close, and on each X failure
that the tests on Xvfb meet, with the compositor killed for the server."""
import collections
import concurrent.futures
import contextlib
import fcntl
import functools
import math
import multiprocessing
import os
import re
import signal
import subprocess
import tempfile
import traceback
import unittest
from unittest import mock

import harness
from design import (CLEAR_COLOUR, DESIGN, EXIT_STATUS, GLYPHS, LETTERS, LIGHT, ORTHO, TEAPOT,
                    WINDOWS, WM_CLASS)
from harness import KEYS, MAIN_TITLE, ZOOM_TITLE
from test_gl_calls import distinct, hud_lines
from weston import start_weston, stop_weston

NO_DESKTOP = os.environ.get("OOVA_NO_PRIVATE_TMP",
                            "not run where /tmp is private (xserver/private-tmp)")
private_tmp = unittest.skipUnless(os.environ.get("OOVA_PRIVATE_TMP"), NO_DESKTOP)

# The design's windows by title, and its clear colour as a window shows it.
WINDOWS_BY_TITLE = {w["title"]: w for w in WINDOWS.values()}
CLEAR = tuple(round(255 * c) for c in CLEAR_COLOUR[:3])

# How long oova may take to end after what ends it: far longer than it takes,
# far shorter than ctest's timeout, so a hang fails the case by itself.
DEADLINE = 10.0


# weston, the state file through which harness finds its X server, and
# weston's log.
Desktop = collections.namedtuple("Desktop", "weston state log")


@contextlib.contextmanager
def xwayland_desktop():
    """weston with Xwayland, started afresh until the block ends; yields its
    Desktop. One oova a desktop: under another's windows, a window that is
    wholly covered is not drawn."""
    with tempfile.TemporaryDirectory(prefix="oova-weston-") as home:
        # One weston starts at a time: each takes the first display whose
        # lock is free, and two starting together may both take the same.
        with open(os.path.join(tempfile.gettempdir(), "oova-weston-start.lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            weston, display = start_weston(harness.without_display(), home)
        try:
            # As start-xvfb records a server.
            state = os.path.join(home, "xserver.state")
            with open(state, "w") as f:
                f.write(f"DISPLAY={display}\nPID={weston.pid}\n")
            yield Desktop(weston, state, os.path.join(home, "weston.log"))
        finally:
            stop_weston(weston)


def talking_to(desktop):
    """Points every function of harness at the desktop's X server until the
    block ends."""
    return mock.patch.dict(os.environ, OOVA_XSERVER_STATE=desktop.state)


def key(window, name, action="key"):
    """Sends window the design's key name, as xdotool sends it to a window
    it names: Xwayland under a headless weston crashes on synthetic pointer
    events, so nothing here moves the pointer. The action is xdotool's: key
    presses and releases it, keydown only presses it."""
    harness.run(["xdotool", action, "--window", str(window), harness.keysym(KEYS[name])])


def pixels(window, title):
    """What the server shows in the whole of window, one (r, g, b) from 0 to
    255 a pixel, row by row, and the window's width. weston places windows
    as it likes, and from weston 14 on the main window partly beyond the
    screen's edges, where xwd and import read nothing."""
    width, height = WINDOWS_BY_TITLE[title]["width"], WINDOWS_BY_TITLE[title]["height"]
    data = subprocess.run([harness.X11_WINDOW, "pixels", str(window)],
                          env=harness.test_environment(), check=True, capture_output=True).stdout
    if len(data) != width * height * 3:
        raise ValueError(f"read {len(data)} bytes of window {window},"
                         f" not the {width} x {height} x 3 of its design")
    return list(zip(data[0::3], data[1::3], data[2::3])), width


def is_clear(colour):
    return all(abs(c - k) <= 1 for c, k in zip(colour, CLEAR))


# --- The letters' colours as OpenGL lights them ---

# OpenGL's defaults, which oova keeps: the global ambient light, and light 0's
# specular colour.
GLOBAL_AMBIENT = 0.2
LIGHT_SPECULAR = (1.0, 1.0, 1.0)
# How far, in each channel's 0 to 1, a pixel may stand from a letter's
# colours and still count as one of them.
COLOUR_TOLERANCE = 0.05


def lit_colours(letter):
    """The colours that the light gives a letter's material, as (base,
    diffuse, specular): base + t * diffuse + s * specular for t, s from 0 to
    1, where t is how squarely the light meets the surface and s how much of
    the highlight it shows, each channel at most 1."""
    base = tuple(GLOBAL_AMBIENT * a for a in letter["ambient"])
    diffuse = tuple(light * d for light, d in zip(LIGHT["diffuse"], letter["diffuse"]))
    specular = tuple(light * s for light, s in zip(LIGHT_SPECULAR, TEAPOT["specular"]))
    return base, diffuse, specular


def distance(colour, lit):
    """How far colour, from 0 to 255 a channel, stands from the nearest of
    lit's colours, in 0 to 1 a channel; None where fewer than two channels
    are short of full, and so tell too little. A full channel is one that
    the light may have pushed past 1: the nearest colour is sought through
    the others."""
    base, diffuse, specular = lit
    short = [i for i, c in enumerate(colour) if c < 255]
    if len(short) < 2:
        return None
    rest = [colour[i] / 255 - base[i] for i in short]

    def dot(u, v):
        return sum(a * b for a, b in zip(u, v))

    # The nearest (t, s) by least squares, held within 0 to 1.
    d, e = [diffuse[i] for i in short], [specular[i] for i in short]
    dd, ee, de = dot(d, d), dot(e, e), dot(d, e)
    rd, re_ = dot(rest, d), dot(rest, e)
    det = dd * ee - de * de
    t = min(max((rd * ee - re_ * de) / det, 0.0), 1.0)
    s = min(max((re_ * dd - rd * de) / det, 0.0), 1.0)
    nearest = [min(b + t * d + s * e, 1.0) for b, d, e in zip(base, diffuse, specular)]
    return math.dist(nearest, [c / 255 for c in colour])


LIT = [lit_colours(letter) for letter in LETTERS]


@functools.cache
def letter_of(colour):
    """The index of the one letter whose lit colours colour is one of, or
    None for the clear colour, a highlight too bright to tell, a colour that
    two letters may give, and any other colour."""
    if is_clear(colour):
        return None
    near = [index for index, lit in enumerate(LIT)
            if (d := distance(colour, lit)) is not None and d < COLOUR_TOLERANCE]
    return near[0] if len(near) == 1 else None


# --- Where the zoom view puts each teapot ---

def _normal(v):
    length = math.sqrt(sum(c * c for c in v))
    return [c / length for c in v]


def _cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def _product(*matrices):
    result = matrices[0]
    for m in matrices[1:]:
        result = [[sum(result[i][k] * m[k][j] for k in range(4)) for j in range(4)]
                  for i in range(4)]
    return result


def _translation(x, y, z):
    return [[1, 0, 0, x], [0, 1, 0, y], [0, 0, 1, z], [0, 0, 0, 1]]


def _scaling(k):
    return [[k, 0, 0, 0], [0, k, 0, 0], [0, 0, k, 0], [0, 0, 0, 1]]


def _rotation(angle, axis):
    """glRotate's matrix: angle degrees about axis, counter-clockwise."""
    x, y, z = _normal(axis)
    c, s = math.cos(math.radians(angle)), math.sin(math.radians(angle))
    k = 1 - c
    return [[x * x * k + c, x * y * k - z * s, x * z * k + y * s, 0],
            [y * x * k + z * s, y * y * k + c, y * z * k - x * s, 0],
            [x * z * k - y * s, y * z * k + x * s, z * z * k + c, 0],
            [0, 0, 0, 1]]


def _camera():
    """gluLookAt's matrix for the design's camera."""
    eye, centre, up = (DESIGN["camera"][k] for k in ("eye", "centre", "up"))
    forward = _normal([c - e for c, e in zip(centre, eye)])
    side = _normal(_cross(forward, up))
    upward = _cross(side, forward)
    rows = [side + [0], upward + [0], [-f for f in forward] + [0], [0, 0, 0, 1]]
    return _product(rows, _translation(*(-e for e in eye)))


def zoom_teapots(state, word_angle):
    """(letter index, column, row) of the middle of every teapot in the zoom
    window, for a scene state and the word angle it draws: the camera, the
    zoom, the word's position and turn, then the teapot's place in its
    glyph, projected onto the window."""
    axis = (state["rotOOVAx"], state["rotOOVAy"], state["rotOOVAz"])
    view = _product(_camera(), _scaling(state["zoom"]),
                    _translation(state["Xpos"], state["Ypos"], 0), _rotation(word_angle, axis))
    left, right, bottom, top = ORTHO[:4]
    width, height = WINDOWS["zoom"]["width"], WINDOWS["zoom"]["height"]
    for index, letter in enumerate(LETTERS):
        x, y = letter["origin"]
        for dx, dy in GLYPHS[letter["glyph"]]:
            point = (x + dx, y + dy, 0, 1)
            ex, ey = (sum(view[i][j] * point[j] for j in range(4)) for i in range(2))
            yield (index, ((ex - left) / (right - left)) * width,
                   ((top - ey) / (top - bottom)) * height)


# Half the side of the square about a teapot's middle that shows its letter:
# inside its body, which is far wider, and far from any other letter's.
SPOT = 3


# --- One run of oova, read in many ways ---

@private_tmp
class XwaylandRunTest(unittest.TestCase):
    """One traced run under Xwayland: its windows, a key sent to each, the
    word frozen, a picture of each window, then the main window closed as a
    window manager does. Each test reads one part of it."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = cls.enterClassContext(tempfile.TemporaryDirectory(prefix="oova-xwayland-"))
        cls.enterClassContext(talking_to(cls.enterClassContext(xwayland_desktop())))
        trace = os.path.join(cls.tmp, "oova.trace")
        proc = harness.start(wrapper=harness.traced(trace))
        try:
            windows = harness.windows_by_title(proc)
            main, zoom = windows[MAIN_TITLE], windows[ZOOM_TITLE]
            cls.windows = {title: (harness.geometry(window),
                                   harness.window_property(window, "WM_CLASS"))
                           for title, window in windows.items()}
            for window in (main, zoom):
                key(window, "d")
                harness.wait_for_redraws(main, 3, proc=proc)
            freeze = next(k["key"] for k in KEYS.values() if k.get("toggles"))
            key(zoom, freeze)
            harness.wait_for_redraws(zoom, 3, proc=proc)
            cls.pictures = {title: pixels(window, title) for title, window in windows.items()}
            cls.controls = [KEYS["d"], KEYS["d"], KEYS[freeze]]
            harness.close_window(main)
            proc.wait(DEADLINE)
        finally:
            cls.ended = harness.stop(proc)

        calls = harness.calls(trace, 0, 10**9, blob_dir=cls.tmp,
                              grep="^(glXSwapBuffers|glCallLists|glRotatef)$")
        frames = harness.frames(calls)
        cls.hud = [tuple(harness.blob_text(c, cls.tmp) for c in frame if c.name == "glCallLists")
                   for drawable, frame in frames if drawable == main]
        # The zoom view's first turn is the word's.
        cls.zoom_word_angle = harness.arguments(
            next(c for c in [f for d, f in frames if d == zoom][-1] if c.name == "glRotatef")
        )["angle"]

    def test_both_windows_open_with_their_titles_sizes_and_class(self):
        self.assertEqual(sorted(self.windows), sorted(WINDOWS_BY_TITLE))
        for title, ((_, _, width, height), wm_class) in self.windows.items():
            with self.subTest(title=title):
                # weston places them where it likes.
                self.assertEqual((width, height), (WINDOWS_BY_TITLE[title]["width"],
                                                   WINDOWS_BY_TITLE[title]["height"]))
                self.assertEqual(re.findall(r'"([^"]*)"', wm_class), WM_CLASS)

    def test_each_window_shows_the_clear_colour_and_every_letter_s_colours(self):
        teapots = [len(GLYPHS[letter["glyph"]]) for letter in LETTERS]
        for title, (picture, _) in self.pictures.items():
            with self.subTest(title=title):
                counts = collections.Counter(picture)
                self.assertTrue(is_clear(counts.most_common(1)[0][0]),
                                f"the commonest colour is {counts.most_common(1)[0][0]},"
                                f" not the clear colour {CLEAR}")
                letters = collections.Counter()
                for colour, count in counts.items():
                    letters[letter_of(colour)] += count
                shown = sum(letters[i] for i in range(len(LETTERS)))
                self.assertGreater(shown, 0, "no colour of any letter shows")
                # Each letter's colours cover at least half the share of
                # the word that its teapots make up.
                for index, count in enumerate(teapots):
                    self.assertGreaterEqual(letters[index] / shown, count / sum(teapots) / 2,
                                            (index, dict(letters)))

    def test_the_zoom_window_shows_each_teapot_in_its_letter_s_colours_where_it_stands(self):
        picture, width = self.pictures[ZOOM_TITLE]
        height = len(picture) // width
        state = harness.after(self.controls)
        for index, column, row in zoom_teapots(state, self.zoom_word_angle):
            with self.subTest(letter=index, at=(round(column), round(row))):
                spot = collections.Counter(
                    letter_of(picture[y * width + x])
                    for y in range(round(row) - SPOT, round(row) + SPOT + 1)
                    for x in range(round(column) - SPOT, round(column) + SPOT + 1)
                    if 0 <= x < width and 0 <= y < height)
                del spot[None]
                self.assertTrue(spot, "nothing of the word shows there")
                self.assertEqual(spot.most_common(1)[0][0], index, dict(spot))

    def test_a_key_sent_to_either_window_changes_the_hud_s_second_line(self):
        expected = [hud_lines(state)[1] for state in harness.states(self.controls[:2])]
        self.assertEqual(distinct([lines[1] for lines in self.hud if len(lines) == 2]), expected)

    def test_closing_the_main_window_as_a_window_manager_does_ends_oova_with_its_status(self):
        status, out, err = self.ended
        self.assertEqual(status, EXIT_STATUS["window_closed"], err)
        self.assertEqual(out, "")
        # apitrace says what it records; oova itself says nothing.
        self.assertEqual([line for line in err.splitlines() if not line.startswith("apitrace: ")],
                         [])


# --- The ways oova ends ---

def pressed_in(title, name):
    # The press alone: the window it ends oova with is gone before a release.
    return lambda weston, proc, windows: key(windows[title], name, "keydown")


def closed(title):
    return lambda weston, proc, windows: harness.close_window(windows[title])


def met(failure):
    """One of the X failures that the tests on Xvfb put oova through, here
    where the X server is the compositor's Xwayland: ending the server kills
    the compositor."""
    def end(weston, proc, windows):
        def kill():
            weston.send_signal(signal.SIGKILL)
        if failure.prepare:
            failure.prepare(proc, windows, kill)
        failure.cause(proc, windows, kill)
    return end


def still_drawing(windows):
    """The titles of those of oova's {title: window} that still draw: a
    hung oova draws in neither, one that has missed the end in one."""
    drawing = []
    for title, window in windows.items():
        try:
            harness.wait_for_redraws(window, 2, timeout=3.0)
        except (subprocess.CalledProcessError, TimeoutError):
            continue
        drawing.append(title)
    return drawing


# As weston goes, its Xwayland may destroy oova's windows before it closes
# oova's connection: then Xlib tells first of a request refused.
GONE = re.compile(f"{harness.LOST_CONNECTION.pattern}|{harness.REFUSED_REQUEST.pattern}")


# What ends oova, how (given weston, oova and its {title: window}), the
# status it ends with, what it says (None: nothing; where Xlib says what
# failed, oova must only end at once after it), and how many times it is
# tried. A failure that races with oova's drawing is tried a few times: those
# that the tests on Xvfb meet in rounds, and the compositor's end, in which
# Xwayland may take oova's windows while oova draws in them.
Ending = collections.namedtuple("Ending", "what end status says rounds")
RACES = 3
ENDINGS = [
    Ending("Escape in the main window", pressed_in(MAIN_TITLE, "Escape"), EXIT_STATUS["escape"],
           None, 1),
    Ending("the zoom window closed as a window manager does", closed(ZOOM_TITLE),
           EXIT_STATUS["window_closed"], None, 1),
    *(Ending(failure.what.replace("the X server", "the compositor"), met(failure),
             EXIT_STATUS[failure.status],
             GONE if failure.says is harness.LOST_CONNECTION else failure.says,
             RACES if failure.rounds > 1 or failure is harness.SERVER_KILLED else 1)
      for failure in harness.X_FAILURES),
]
# Under weston oova takes seconds to show its windows, most of them waiting
# for weston to let go of each window withdrawn once: so the rounds run in
# waves of so many at once, each on a desktop of its own, in a process of its
# own, since the desktop a test talks to is in its environment. A wave's
# rounds start together, so that while weston lets go of their windows no
# other oova draws: weston 10 and 16 abort on a window mapped again before
# they have, and a starved weston is slow to.
AT_ONCE = 6
ROUNDS = [ending for ending in ENDINGS for _ in range(ending.rounds)]


def ends(round):
    """Starts oova on a desktop of its own and, once it draws in both
    windows, ends it as the round's ending says; None if it ended with its
    status within the deadline and said what it must, else what went wrong."""
    ending = ROUNDS[round]
    check = unittest.TestCase()
    with xwayland_desktop() as desktop, talking_to(desktop):
        try:
            proc = harness.start()
            try:
                windows = harness.windows_by_title(proc)
                harness.wait_for_each_to_redraw(windows.values(), 3, proc=proc)
                ending.end(desktop.weston, proc, windows)
                try:
                    proc.wait(DEADLINE)
                except subprocess.TimeoutExpired:
                    check.fail(f"oova still runs {DEADLINE:.0f} s after {ending.what}, drawing"
                               f" in {still_drawing(windows) or 'neither window'}")
            finally:
                status, out, err = harness.stop(proc)
            check.assertEqual(status, ending.status, err)
            check.assertEqual(out, "")
            if ending.says:
                check.assertRegex(err, ending.says)
            else:
                check.assertEqual(err, "")
        except AssertionError as failure:
            return str(failure)
        except Exception:
            with open(desktop.log) as log:
                return f"{traceback.format_exc()}weston's log:\n{log.read()}"
    return None


@private_tmp
class XwaylandEndingTest(unittest.TestCase):
    def test_each_way_out_ends_oova_with_its_status_within_the_deadline(self):
        # Forked, each process finds the rounds as they stand here.
        with concurrent.futures.ProcessPoolExecutor(
                AT_ONCE, mp_context=multiprocessing.get_context("fork")) as rounds_run:
            for first in range(0, len(ROUNDS), AT_ONCE):
                wave = range(first, min(first + AT_ONCE, len(ROUNDS)))
                for round, failure in zip(wave, rounds_run.map(ends, wave)):
                    with self.subTest(ROUNDS[round].what):
                        if failure:
                            self.fail(failure)


if __name__ == "__main__":
    unittest.main()
