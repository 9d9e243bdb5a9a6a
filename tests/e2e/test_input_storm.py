# SPDX-License-Identifier: MIT
"""A storm of real X input on the real oova: a few hundred random keys and
clicks of every button, spread over both windows. oova keeps drawing, says
nothing, and Escape still ends it with status 1."""
import random
import string
import unittest

import harness
from design import EXIT_STATUS
from harness import MAIN, ZOOM, typed

# Every key the program acts on is among these, and many it must ignore. The
# Control combinations are letters only: with a digit or a bracket, Control
# can make the Escape code (27). No Caps Lock, whose state would outlive the
# test on the shared server.
KEYS = (list(string.ascii_letters) + list(string.digits)
        + [f"F{n}" for n in range(1, 13)]
        + ["Left", "Right", "Up", "Down", "Home", "End", "Prior", "Next", "Insert",
           "Delete", "BackSpace", "Tab", "Return", "space", "minus", "comma", "period"]
        + ["Shift_L", "Shift_R", "Control_L", "Control_R", "Alt_L", "Super_L"]
        + [f"ctrl+{c}" for c in "adqwxzf"] + [f"alt+{c}" for c in "sdvbn"]
        + [f"shift+{k}" for k in ("F3", "Left", "Up")])
BUTTONS = range(1, 10)
# The storm's pointer stands anywhere inside the smaller of the two windows.
WIDTH, HEIGHT = min(MAIN[2], ZOOM[2]), min(MAIN[3], ZOOM[3])


class InputStormTest(unittest.TestCase):
    def setUp(self):
        self.proc = harness.start()
        self.addCleanup(harness.stop, self.proc)
        windows = harness.windows_by_title(self.proc)
        self.main, self.zoom = windows[harness.MAIN_TITLE], windows[harness.ZOOM_TITLE]
        harness.move_aside(self.main, self.zoom)

    def storm(self, seed):
        """Sends the storm in bursts, each into one window: the pointer moves
        in first, since without a window manager the keyboard focus follows it
        (the server handles XTEST events in the order they are sent)."""
        rng = random.Random(seed)
        windows = (self.main, self.zoom)
        # Every button in each window at least once, the rest at random.
        clicks = [(w, b) for w in windows for b in BUTTONS]
        clicks += [(rng.choice(windows), rng.choice(BUTTONS)) for _ in range(30)]
        rng.shuffle(clicks)
        keys = [rng.choice(KEYS) for _ in range(300)]
        bursts = 12
        for burst in range(bursts):
            command = ["xdotool"]
            window = rng.choice(windows)
            command += ["mousemove", "--window", str(window),
                        str(rng.randrange(WIDTH)), str(rng.randrange(HEIGHT))]
            command += ["key", "--delay", "2", *keys[burst::bursts]]
            for w, button in clicks[burst::bursts]:
                command += ["mousemove", "--window", str(w),
                            str(rng.randrange(WIDTH)), str(rng.randrange(HEIGHT)),
                            "click", "--delay", "1", str(button)]
            harness.run(command)

    def test_storm_leaves_it_drawing_silent_and_ending_on_escape(self):
        self.storm(seed=1207)
        # oova has handled the whole storm once its main window has drawn
        # twice since; more frames give a fault it left time to show. The
        # main window changes from frame to frame: the teapots keep spinning.
        harness.wait_for_redraws(self.main, 10, proc=self.proc)
        self.assertIsNone(self.proc.poll(), "oova ended during the storm")
        # Both windows are still there.
        self.assertEqual(harness.windows_by_title(self.proc),
                         {harness.MAIN_TITLE: self.main, harness.ZOOM_TITLE: self.zoom})

        harness.send_input(self.zoom, *harness.ZOOM_SPOT, *typed(harness.KEYS["Escape"]))
        out, err = self.proc.communicate(timeout=10)
        self.assertEqual(self.proc.returncode, EXIT_STATUS["escape"])
        self.assertEqual(out, "")
        self.assertEqual(err, "")


if __name__ == "__main__":
    unittest.main()
