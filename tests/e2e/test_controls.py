# SPDX-License-Identifier: MIT
"""Keys and mouse clicks sent through XTEST to the real oova, in the main and
in the zoom window, and the state the frames after them draw with: the word's
translation, the zoom view's scale and the axes and angles of the rotations,
as an apitrace recording of the run shows them.
"""
import os
import tempfile
import unittest

import harness
from design import EXIT_STATUS, PER_FRAME, START
from harness import BUTTONS, KEYS, SPOTS, after, turned, typed

# What oova must ignore: the upper case of a key it acts on, typed with Shift
# and with Caps Lock on; the keys that carry no character, which GLUT hands
# only to a special-key handler, of which oova registers none; and the
# buttons of X's first five (GLUT's 0 to 4) that are none of the design's:
# the middle one and the wheel's two. GLUT's codes for some of those keys are
# designed keys' characters: Left is d's 100 and Right f's 102, and among
# freeglut's own, right Shift is q's 113 and left and right Control r's 114
# and s's 115; the rest collide with none.
SPECIAL_KEYS = ["Left", "Right", "Shift_R", "Control_L", "Control_R",
                "Up", "Down", "Prior", "Next", "Home", "End", "F1", "F12"]
IGNORED_KEYS = ["key", KEYS["d"]["key"].upper(), *SPECIAL_KEYS,
                "key", "Caps_Lock", harness.keysym(KEYS["q"]), "Caps_Lock"]
IGNORED_BUTTONS = [action for code in range(5)
                   if code not in {button["code"] for button in BUTTONS.values()}
                   for action in typed({"button": "ignored", "code": code})]


def view_state(frame_calls, main):
    """What a frame drew the word with, taken from the transforms that follow
    its glClear: the word's position, the rotation of the word about its own
    axis, the first teapot's spin and, in the main view, the whole word's turn
    about the spin axis, or in the zoom view the scale."""
    names = [c.name for c in frame_calls]
    drawn = frame_calls[names.index("glClear") + 1:]

    def each(name):
        return [harness.arguments(c) for c in drawn if c.name == name]

    rotations = each("glRotatef")
    state = {"position": each("glTranslatef")[0]}
    if main:
        state.update(spin=rotations[0], word=rotations[1], teapot=rotations[2])
    else:
        state.update(zoom=each("glScalef")[0], word=rotations[0], teapot=rotations[1])
    return state


class ControlsTest(unittest.TestCase):
    def setUp(self):
        directory = tempfile.TemporaryDirectory(prefix="oova-controls-")
        self.addCleanup(directory.cleanup)
        self.trace = os.path.join(directory.name, "oova.trace")
        self.addCleanup(harness.caps_lock_off)

    def assertVector(self, actual, expected, names=("x", "y", "z")):
        for name, value in zip(names, expected):
            self.assertAlmostEqual(actual[name], value, places=6, msg=f"{name} of {actual}")

    def run_traced(self, title, *actions):
        """Runs oova under apitrace, lets it draw a few frames, sends the
        xdotool actions in the window named title, lets it draw a few more
        and ends it with Escape there. Returns the main and the zoom view's
        states, frame by frame."""
        proc = harness.start(wrapper=harness.traced(self.trace))
        try:
            windows = harness.windows_by_title(proc)
            harness.wait_for_frames(self.trace, 4)
            harness.send_input(windows[title], *SPOTS[title], *actions)
            # Ten more recorded frames leave at least three of each window
            # drawn wholly after the input, allowing for the frames in progress
            # and those not yet written out.
            harness.wait_for_frames(self.trace, harness.frames_recorded(self.trace) + 10)
            harness.send_input(windows[title], *SPOTS[title], *typed(KEYS["Escape"]))
            proc.wait(timeout=10)
        finally:
            status, _, err = harness.stop(proc)
        self.assertEqual(status, EXIT_STATUS["escape"], err)
        main, zoom = [], []
        # The calls that view_state reads, and the swaps that end frames.
        calls = harness.calls(self.trace, grep="^(glClear|glTranslatef|glRotatef|glScalef"
                                                "|glXSwapBuffers)$")
        for drawable, frame_calls in harness.frames(calls):
            is_main = drawable == windows[harness.MAIN_TITLE]
            (main if is_main else zoom).append(view_state(frame_calls, is_main))
        return main, zoom

    def assertTurns(self, angles, step):
        """Each of angles, frame by frame, a step on from the one before."""
        self.assertEqual([turned(a, b) for a, b in zip(angles, angles[1:])],
                         [step] * (len(angles) - 1), angles)

    def test_keys_and_clicks_in_either_window_change_what_both_views_draw(self):
        keys = [KEYS["d"]] * 3 + [KEYS["s"], KEYS["x"], KEYS["b"]]
        clicks = [BUTTONS["left"]] * 2 + [BUTTONS["right"]]
        state = after(keys + clicks)
        # The keys to ignore come once the clicks have frozen the word, so that
        # one taken for a move key would set it turning, and one taken for q
        # would too.
        actions = [*typed(*keys), *typed(*clicks), *IGNORED_KEYS, *IGNORED_BUTTONS]
        for title in (harness.MAIN_TITLE, harness.ZOOM_TITLE):
            with self.subTest(window=title):
                main, zoom = self.run_traced(title, *actions)
                self.assertGreaterEqual(len(main), 5)
                last_main, last_zoom = main[-1], zoom[-1]
                spin_axis = [state[name] for name in ("teax", "teay", "teaz")]
                for view in (last_main, last_zoom):
                    self.assertVector(view["position"], (state["Xpos"], state["Ypos"], 0))
                    self.assertVector(view["word"],
                                      [state[name] for name in ("rotOOVAx", "rotOOVAy", "rotOOVAz")])
                    self.assertVector(view["teapot"], spin_axis)
                self.assertVector(last_main["spin"], spin_axis)
                self.assertVector(last_zoom["zoom"], [state["zoom"]] * 3)

                # The word turned before the input, and after it turns as
                # the input left it, while the teapots go on spinning.
                angles = [v["word"]["angle"] for v in main]
                self.assertTurns(angles[:2], PER_FRAME["wordAngle"])
                self.assertTurns(angles[-3:], 0.0 if state["wordFrozen"] else PER_FRAME["wordAngle"])
                self.assertEqual(last_zoom["word"]["angle"], angles[-1])
                self.assertTurns([v["spin"]["angle"] for v in main[-3:]], PER_FRAME["teaAngle"])

    def test_a_held_move_key_repeats_and_sets_a_frozen_word_turning(self):
        move = KEYS["d"]
        keysym = harness.keysym(move)
        main, zoom = self.run_traced(harness.MAIN_TITLE, *typed(BUTTONS["left"]),
                                     "keydown", keysym, "sleep", "1", "keyup", keysym)
        # The server repeats a held key after 660 ms, 25 times a second, so
        # a second's hold gives about ten steps; without the repeats the
        # toolkit passes on it would be one or two.
        steps = (main[-1]["position"]["x"] - START["Xpos"]) / move["by"]
        self.assertGreaterEqual(steps, 5)
        self.assertEqual(steps, int(steps))
        self.assertEqual(zoom[-1]["position"]["x"], main[-1]["position"]["x"])
        self.assertVector(zoom[-1]["zoom"], [after([BUTTONS["left"]])["zoom"]] * 3)
        self.assertTurns([v["word"]["angle"] for v in main[-3:]], PER_FRAME["wordAngle"])

    def test_escape_in_either_window_ends_the_program_with_its_status(self):
        for title in (harness.MAIN_TITLE, harness.ZOOM_TITLE):
            with self.subTest(window=title):
                proc = harness.start()
                try:
                    windows = harness.windows_by_title(proc)
                    harness.send_input(windows[title], *SPOTS[title], *typed(KEYS["Escape"]))
                    proc.wait(timeout=10)
                finally:
                    status, _, err = harness.stop(proc)
                self.assertEqual(status, EXIT_STATUS["escape"], err)


if __name__ == "__main__":
    unittest.main()
