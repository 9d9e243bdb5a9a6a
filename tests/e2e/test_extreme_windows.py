# SPDX-License-Identifier: MIT
"""The real oova's main window resized to extremes and back, several times,
with its GL calls recorded: after every resize the main view's viewport is
the whole window and both windows go on swapping frames."""
import os
import tempfile
import unittest

import harness
from design import WINDOWS

START = (WINDOWS["main"]["width"], WINDOWS["main"]["height"])
SIZES = [(1, 1), (2000, 20), (20, 1500), START] * 3


class ExtremeWindowsTest(unittest.TestCase):
    def record(self, trace):
        """Runs oova under apitrace through the resizes; returns the main and
        zoom window ids and the viewport, make-current and swap calls."""
        proc = harness.start(wrapper=harness.traced(trace))
        main = None
        try:
            windows = harness.windows_by_title(proc)
            main, zoom = windows[harness.MAIN_TITLE], windows[harness.ZOOM_TITLE]
            harness.move_aside(main, zoom)
            # Both windows draw at the size they open with before the first
            # resize: two changes of the zoom window's picture mean a zoom
            # frame, a main frame and another zoom frame.
            harness.wait_for_redraws(zoom, 2, proc=proc)
            for width, height in SIZES:
                harness.run(["xdotool", "windowsize", "--sync", str(main), str(width), str(height)])
                # oova may draw each window once more at the old size before
                # it sees the new one; three changes leave at least one main
                # and two zoom frames at the new size.
                harness.wait_for_redraws(zoom, 3, proc=proc)
            self.assertIsNone(proc.poll(), "oova ended while being resized")
        finally:
            # Escape, typed with the pointer in the window: apitrace writes
            # the whole trace only when oova ends by itself.
            if main and proc.poll() is None:
                harness.send_input(main, 0, 0, *harness.typed(harness.KEYS["Escape"]))
            harness.stop(proc)
        return main, zoom, harness.calls(
            trace, last=10**9, grep="^(glViewport|glXMakeCurrent|glXMakeContextCurrent|glXSwapBuffers)$")

    def test_viewport_follows_every_size_and_both_windows_keep_drawing(self):
        with tempfile.TemporaryDirectory() as tmp:
            main, zoom, calls = self.record(os.path.join(tmp, "oova.trace"))

        # Each of the main window's viewports, with how many frames the main
        # and zoom windows swapped while it was in force.
        viewports = []
        for call, current in harness.current_drawables(calls):
            if call.name == "glViewport" and current == main:
                args = harness.arguments(call)
                size = tuple(int(args[k]) for k in ("x", "y", "width", "height"))
                viewports.append([size, 0, 0])
            elif call.name == "glXSwapBuffers" and viewports:
                drawable = int(harness.arguments(call)["drawable"])
                viewports[-1][1] += drawable == main
                viewports[-1][2] += drawable == zoom

        # The first viewport may come twice: at creation and at the first
        # reshape, before anything is drawn.
        while len(viewports) > 1 and viewports[0][0] == viewports[1][0] and not viewports[0][1]:
            viewports.pop(0)
        sizes = [size for size, _, _ in viewports]
        self.assertEqual(sizes, [(0, 0, w, h) for w, h in [START] + SIZES])
        for size, main_frames, zoom_frames in viewports:
            with self.subTest(viewport=size):
                self.assertGreater(main_frames, 0, "the main window drew no frame at this size")
                self.assertGreater(zoom_frames, 0, "the zoom window drew no frame meanwhile")


if __name__ == "__main__":
    unittest.main()
