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

# Points inside each window that the other window does not cover: the zoom
# window lies over the top left part of the main window.
MAIN_SPOT = (900, 700)
ZOOM_SPOT = (256, 200)
SPOTS = {harness.MAIN_TITLE: MAIN_SPOT, harness.ZOOM_TITLE: ZOOM_SPOT}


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
            harness.send_input(windows[title], *SPOTS[title], "key", "Escape")
            proc.wait(timeout=10)
        finally:
            status, _, err = harness.stop(proc)
        self.assertEqual(status, 1, err)
        main, zoom = [], []
        for drawable, frame_calls in harness.frames(harness.calls(self.trace)):
            is_main = drawable == windows[harness.MAIN_TITLE]
            (main if is_main else zoom).append(view_state(frame_calls, is_main))
        return main, zoom

    def test_keys_and_clicks_in_either_window_change_what_both_views_draw(self):
        # Shift-d, the arrow and function keys, the middle button and the
        # wheel (buttons 4 and 5) must change nothing.
        actions = ["key", "d", "d", "d", "s", "x", "b", "D", "Up", "F1",
                   "click", "1", "click", "1", "click", "3", "click", "2", "click", "4", "click", "5"]
        for title in (harness.MAIN_TITLE, harness.ZOOM_TITLE):
            with self.subTest(window=title):
                main, zoom = self.run_traced(title, *actions)
                self.assertGreaterEqual(len(main), 5)
                last_main, last_zoom = main[-1], zoom[-1]
                for view in (last_main, last_zoom):
                    self.assertVector(view["position"], (3, -1, 0))
                    self.assertVector(view["word"], (0.3, 0.4, 1))
                    self.assertVector(view["teapot"], (0.1, 1, 0))
                self.assertVector(last_main["spin"], (0.1, 1, 0))
                self.assertVector(last_zoom["zoom"], (2, 2, 2))

                # The word turned before the clicks and stands still after
                # them, while the teapots go on spinning.
                angles = [v["word"]["angle"] for v in main]
                self.assertLess(angles[0], angles[-1])
                self.assertEqual(angles[-3:], [angles[-1]] * 3)
                self.assertEqual(last_zoom["word"]["angle"], angles[-1])
                spins = [v["spin"]["angle"] for v in main[-3:]]
                self.assertEqual(len(set(spins)), 3, spins)

    def test_a_held_move_key_repeats_and_sets_a_frozen_word_turning(self):
        main, zoom = self.run_traced(harness.MAIN_TITLE, "click", "1",
                                     "keydown", "d", "sleep", "1", "keyup", "d")
        # The server repeats a held key after 660 ms, 25 times a second, so
        # a second's hold gives about ten steps; without the repeats the
        # toolkit passes on it would be one or two.
        x = main[-1]["position"]["x"]
        self.assertGreaterEqual(x, 5)
        self.assertEqual(x, int(x))
        self.assertEqual(zoom[-1]["position"]["x"], x)
        self.assertVector(zoom[-1]["zoom"], (2, 2, 2))
        angles = [v["word"]["angle"] for v in main[-3:]]
        self.assertEqual([b - a for a, b in zip(angles, angles[1:])], [1, 1], angles)

    def test_escape_in_either_window_ends_the_program_with_status_1(self):
        for title in (harness.MAIN_TITLE, harness.ZOOM_TITLE):
            with self.subTest(window=title):
                proc = harness.start()
                try:
                    windows = harness.windows_by_title(proc)
                    harness.send_input(windows[title], *SPOTS[title], "key", "Escape")
                    proc.wait(timeout=10)
                finally:
                    status, _, err = harness.stop(proc)
                self.assertEqual(status, 1, err)


if __name__ == "__main__":
    unittest.main()
