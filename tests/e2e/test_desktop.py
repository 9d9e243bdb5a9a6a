# SPDX-License-Identifier: MIT
"""The real oova under a real window manager, openbox, on an X server of
this test's own: both windows framed and titled, tied to the desktop entry
by their class and carrying an icon, a click giving a window the focus and
counting as a left click, keys going to the window with the focus, closing
either window through the window manager, Escape, starting iconified, and
silence."""
import os
import re
import subprocess
import tempfile
import time
import unittest

import harness
from design import EXIT_STATUS, PER_FRAME, WM_CLASS
from harness import BUTTONS, KEYS, MAIN, MAIN_SPOT, SPOTS, ZOOM, turned, typed
from window_manager import start_openbox, stop_openbox

# Where both windows are clicked, the zoom window is moved beside the main
# one first, so that the click, which raises the main window, leaves it in
# sight; a spot on the desktop beside them both is over neither, and keys
# typed with the pointer there reach a window only through the focus. The
# room between them is more than a frame's border and title bar take.
ROOM = 100
ZOOM_BESIDE = (MAIN[0] + MAIN[2] + ROOM, MAIN[1])
DESKTOP = (ZOOM_BESIDE[0] + ZOOM[2] + ROOM, MAIN[1] + MAIN[3] + ROOM)
ENTRY = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data",
                     "oova.desktop")


def managed_windows():
    """{window id: title} of every window the window manager lists as managed."""
    managed = {}
    for line in harness.run(["wmctrl", "-l"]).splitlines():
        window, _desktop, _machine, title = line.split(None, 3)
        managed[int(window, 16)] = title
    return managed


def frame_of(window):
    """The child of the root window that holds window: the window itself, or
    the frame a window manager has put it in."""
    while True:
        tree = harness.run(["xwininfo", "-tree", "-id", str(window)])
        root, parent = (int(re.search(rf"{name} window id: (0x[0-9a-f]+)", tree).group(1), 16)
                        for name in ("Root", "Parent"))
        if parent == root:
            return window
        window = parent


def frame_extents(window):
    """(left, right, top, bottom): how far the window manager's frame reaches
    beyond window on each side."""
    extents = harness.window_property(window, "_NET_FRAME_EXTENTS")
    if not extents:
        raise LookupError(f"window {window} has no frame extents")
    return tuple(int(n) for n in extents.split(","))


def window_icons(window):
    """The icons in a window's _NET_WM_ICON: (width, height, pixels) each,
    the pixels 0xAARRGGBB, top row first."""
    values = [int(v) for v in harness.window_property(window, "_NET_WM_ICON", "32c").split(",")
              if v.strip()]
    icons = []
    while values:
        width, height = values[:2]
        icons.append((width, height, values[2:2 + width * height]))
        values = values[2 + width * height:]
    return icons


def window_state(window):
    """The ICCCM state the window manager gives a window: Normal, Iconic or
    Withdrawn, or None before it has given one."""
    state = harness.run(["xprop", "-id", str(window), "WM_STATE"])
    found = re.search(r"window state: (\w+)", state)
    return found.group(1) if found else None


def shows(window):
    """Whether the server can show what window holds: not while openbox
    still animates its restore."""
    try:
        harness.picture(window)
    except subprocess.CalledProcessError:
        return False
    return True


def focus():
    """The window that has the keyboard focus."""
    return int(harness.run(["xdotool", "getwindowfocus"]))


def settled(read, expected, timeout=10.0, key=lambda value: value):
    """What read() gives once key of it is expected, or after timeout
    seconds: the window manager takes its time to act on what the server
    tells it."""
    deadline = time.monotonic() + timeout
    while key(value := read()) != expected and time.monotonic() < deadline:
        time.sleep(0.01)
    return value


def click_to_focus(window, spot, timeout=10.0):
    """Clicks the left button at spot in window and waits until the window
    manager has given window the focus."""
    harness.send_input(window, *spot, *typed(BUTTONS["left"]))
    if (focused := settled(focus, window, timeout)) != window:
        raise TimeoutError(f"a click in window {window} left the focus on {focused}")


def main_frame_states(trace, blob_dir, main):
    """Each main frame's (zoom, Xpos, Ypos) as its HUD shows them, with the
    angle it turned the word by."""
    states = []
    calls = harness.calls(trace, 0, 10**9, blob_dir=blob_dir,
                          grep="^(glXSwapBuffers|glCallLists|glRotatef)$")
    for drawable, frame in harness.frames(calls):
        if drawable != main:
            continue
        hud = " ".join(harness.blob_text(c, blob_dir) for c in frame if c.name == "glCallLists")
        shown = dict(re.findall(r"(\w+) :\s+(-?[\d.]+)", hud))
        states.append(((float(shown["zoom"]), float(shown["Xpos"]), float(shown["Ypos"])),
                       harness.main_angles(frame)[1]))
    return states


# The focus test's steps: the window clicked with the left button, and the
# key typed into it once it has the focus.
FOCUS_STEPS = [(harness.MAIN_TITLE, KEYS["d"]), (harness.ZOOM_TITLE, KEYS["w"])]
FOCUS_CONTROLS = [control for _, key in FOCUS_STEPS for control in (BUTTONS["left"], key)]


class DesktopTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.enterClassContext(harness.own_server())
        home = cls.enterClassContext(tempfile.TemporaryDirectory(prefix="oova-openbox-"))
        cls.addClassCleanup(stop_openbox, start_openbox(harness.test_environment(), home))

    def test_both_windows_are_managed_framed_and_titled(self):
        proc = harness.start()
        self.addCleanup(harness.stop, proc)
        windows = harness.own_windows(proc)
        # Until openbox has seen them, an earlier test's windows may still
        # be listed, or these not yet.
        self.assertEqual(settled(managed_windows, windows), windows)
        self.assertEqual(sorted(windows.values()), sorted(w[0] for w in harness.WINDOWS))
        # The frame's corner stands where oova asks its window to be.
        for title, x, y, width, height in harness.WINDOWS:
            with self.subTest(title=title):
                window = harness.window_of(windows, title)
                frame = frame_of(window)
                self.assertNotEqual(frame, window, "the window is in no frame")
                left, right, top, bottom = frame_extents(window)
                self.assertGreater(top, 0, "the frame has no title bar")
                self.assertEqual(harness.geometry(frame),
                                 (x, y, left + width + right, top + height + bottom))
                self.assertEqual(harness.geometry(window), (x + left, y + top, width, height))

    def test_both_windows_carry_the_desktop_entry_s_class_and_an_icon(self):
        with open(ENTRY) as f:
            entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
        proc = harness.start()
        self.addCleanup(harness.stop, proc)
        for title, window in harness.windows_by_title(proc).items():
            with self.subTest(title=title):
                # WM_CLASS is instance and class; docks match the class
                # with the desktop entry's.
                wm_class = re.findall(r'"([^"]*)"', harness.window_property(window, "WM_CLASS"))
                self.assertEqual(wm_class, WM_CLASS)
                self.assertEqual(entry["StartupWMClass"], WM_CLASS[1])
                # What openbox read of them when it took the window on: a
                # class set after the window was mapped would not be there.
                for name, value in zip(("_OB_APP_NAME", "_OB_APP_CLASS"), WM_CLASS):
                    self.assertEqual(harness.window_property(window, name), f'"{value}"')
                icons = window_icons(window)
                sizes = [(width, height) for width, height, _ in icons]
                self.assertGreaterEqual(len(set(sizes)), 3, sizes)
                for width, height, pixels in icons:
                    self.assertEqual((width, len(pixels)), (height, width * height))
                    # Drawn over a transparent background, opaque in places.
                    corners = [pixels[0], pixels[width - 1], pixels[-width], pixels[-1]]
                    self.assertEqual([p >> 24 for p in corners], [0] * 4, (width, height))
                    self.assertIn(0xFF, {p >> 24 for p in pixels}, (width, height))

    def test_iconic_starts_both_windows_iconified_and_they_answer_the_window_manager(self):
        proc = harness.start(["-iconic"])
        self.addCleanup(harness.stop, proc)
        # Iconified windows are not viewable: every window of oova's counts.
        def listed():
            return {title: window for window, title in harness.listed_windows(proc).items()}

        # The windows as one listing shows them both: oova takes each back
        # once and shows it again, and a window in between may be missing
        # from a listing after.
        titles = {harness.MAIN_TITLE, harness.ZOOM_TITLE}
        windows = settled(listed, titles, 20.0, key=set)
        self.assertEqual(set(windows), titles)
        # They may show for a moment before they are iconified.
        iconic = dict.fromkeys(windows, "Iconic")
        self.assertEqual(settled(lambda: {t: window_state(w) for t, w in windows.items()},
                                 iconic), iconic)
        # Restored, the main window draws the word moving.
        main = windows[harness.MAIN_TITLE]
        harness.run(["wmctrl", "-i", "-a", hex(main)])
        self.assertEqual(settled(lambda: window_state(main), "Normal"), "Normal")
        self.assertTrue(settled(lambda: shows(main), True), "the restored window shows nothing")
        harness.wait_for_redraws(main, 3)
        # The zoom window, still iconified, answers a close.
        harness.run(["wmctrl", "-i", "-c", hex(windows[harness.ZOOM_TITLE])])
        proc.wait(10)
        self.assertEqual(harness.stop(proc), (EXIT_STATUS["window_closed"], "", ""))

    def test_a_click_focuses_a_window_as_a_left_click_and_its_keys_go_there(self):
        tmp = self.enterContext(tempfile.TemporaryDirectory(prefix="oova-desktop-"))
        trace = os.path.join(tmp, "oova.trace")
        proc = harness.start(wrapper=harness.traced(trace))
        main = None
        try:
            windows = harness.windows_by_title(proc)
            main, zoom = windows[harness.MAIN_TITLE], windows[harness.ZOOM_TITLE]
            harness.run(["xdotool", "windowmove", "--sync", str(zoom), *map(str, ZOOM_BESIDE)])
            harness.wait_for_redraws(main, 4)
            # Each step has the main window draw a few frames after it.
            for title, key in FOCUS_STEPS:
                window = windows[title]
                self.assertNotEqual(focus(), window)
                click_to_focus(window, SPOTS[title])
                harness.wait_for_redraws(main, 4)
                harness.run(["xdotool", "mousemove", *map(str, DESKTOP)])
                self.assertNotIn(harness.pointer_window(), windows.values())
                harness.run(["xdotool", *typed(key)])
                harness.wait_for_redraws(main, 4)
        finally:
            status, out, err = harness.stop(proc, main)
        self.assertEqual(status, EXIT_STATUS["window_closed"], err)
        self.assertEqual(out, "")
        # apitrace says what it records; oova itself says nothing.
        self.assertEqual([line for line in err.splitlines() if not line.startswith("apitrace: ")],
                         [])

        # From the start, the state after each click and key.
        expected = [((state["zoom"], state["Xpos"], state["Ypos"]), not state["wordFrozen"])
                    for state in harness.states(FOCUS_CONTROLS)]
        steps = []
        for state, angle in main_frame_states(trace, tmp, main):
            if not steps or steps[-1][0] != state:
                steps.append((state, []))
            steps[-1][1].append(angle)
        self.assertEqual([state for state, _ in steps], [state for state, _ in expected])
        for (state, angles), (_, turning) in zip(steps, expected):
            with self.subTest(state=state):
                self.assertGreaterEqual(len(angles), 3)
                turns = {turned(a, b) for a, b in zip(angles, angles[1:])}
                self.assertEqual(turns, {PER_FRAME["wordAngle"] if turning else 0.0}, angles)

    def test_closing_either_window_through_the_window_manager_ends_oova_with_its_status(self):
        def close_through_window_manager(window):
            # wmctrl asks the window manager, which sends WM_DELETE_WINDOW.
            harness.run(["wmctrl", "-i", "-c", hex(window)])

        for title, *_ in harness.WINDOWS:
            with self.subTest(title=title):
                self.assertEqual(harness.run_and_end(title, close_through_window_manager),
                                 (EXIT_STATUS["window_closed"], "", ""))

    def test_escape_in_the_focused_window_ends_oova_with_its_status(self):
        def escape(window):
            click_to_focus(window, MAIN_SPOT)
            harness.send_input(window, *MAIN_SPOT, *typed(KEYS["Escape"]))

        self.assertEqual(harness.run_and_end(harness.MAIN_TITLE, escape),
                         (EXIT_STATUS["escape"], "", ""))


if __name__ == "__main__":
    unittest.main()
