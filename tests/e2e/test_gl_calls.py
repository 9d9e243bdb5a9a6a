# SPDX-License-Identifier: MIT
"""The real oova's GL calls, recorded with apitrace: each window's OpenGL
set-up, the order of each view's frame, the HUD's strings and its font block,
and the zoom view following the shared state after keys and clicks.

Where oova calls freeglut or GLU (the teapot, the camera, the buffer swap,
the stroke characters), the test expects what the installed library issues
for that call, learned from a trace of oova_library_calls making it.

Traces grow fast (tens of MB a second), so each class records one short run
into a temporary directory and every test of the class reads that one trace.
"""
import functools
import hashlib
import math
import os
import re
import subprocess
import tempfile
import time
import unittest

import harness
from design import (CLEAR_COLOUR, EXIT_STATUS, GLYPHS, HUD, HUD_START_LINES, LETTERS, LIGHT,
                    ORTHO, PER_FRAME, START, TEAPOT)
from harness import BUTTONS, KEYS, typed

LIBRARY_CALLS = os.environ.get("OOVA_LIBRARY_CALLS", "oova_library_calls")

# The scene's axes before any key.
SPIN_AXIS = tuple(START[name] for name in ("teax", "teay", "teaz"))
WORD_AXIS = tuple(START[name] for name in ("rotOOVAx", "rotOOVAy", "rotOOVAz"))


def hud_lines(state):
    """The HUD's two lines for a scene state: the start lines with each field
    showing the state's value at the field's width and decimals."""
    lines = []
    for text, fields in zip(HUD_START_LINES, HUD["fields"]):
        for name, width, decimals in fields:
            text = re.sub(rf"(?<={name} : ) *\S+", "%*.*f" % (width, decimals, state[name]),
                          text, count=1)
        lines.append(text)
    return tuple(lines)


# The HUD's font block: list names for every byte, lists compiled for every
# code but the last.
FONT_LISTS = HUD["font"]["block"]
FONT_CODES = HUD["font"]["compiled"]

# Enough of the trace for the first two frames of each window, font included.
FIRST_CALLS = 8000
TRACE_SIZE_FOR_FIRST_CALLS = 8 << 20


def meaning(call, blob_dir):
    """A recorded call's arguments by name, as expected calls give them: a
    blob as the digest of its bytes, and no client address, which differs
    from run to run."""
    result = {}
    for name, value in harness.arguments(call).items():
        if isinstance(value, str) and re.fullmatch(r"0x[0-9a-f]+", value):
            continue
        if isinstance(value, str) and value.startswith("blob("):
            value = "sha256:" + hashlib.sha256(harness.blob_bytes(value, blob_dir)).hexdigest()
        result[name] = value
    return result


@functools.cache
def library_calls():
    """What the installed freeglut and GLU issue for each call oova makes of
    them, learned by tracing oova_library_calls as oova is traced:
    {"teapot": calls, "camera": calls, "swap": calls, ("stroke", code): calls},
    each call a (name, arguments) pair."""
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "library.trace")
        names = subprocess.run([*harness.traced(trace), LIBRARY_CALLS],
                               env=harness.test_environment(), stdin=subprocess.DEVNULL,
                               capture_output=True, text=True, check=True, timeout=60).stdout
        blocks = {}
        for line in names.splitlines():
            number, name, *code = line.split()
            blocks[int(number)] = (name, int(code[0])) if code else name
        learned, block = {}, None
        for call in harness.calls(trace, 0, 10**9, blob_dir=tmp):
            if call.name == "glPassThrough":
                block = blocks[int(harness.arguments(call)["token"])]
                learned[block] = []
            elif block is not None:
                learned[block].append((call.name, meaning(call, tmp)))
    if "end" not in learned:
        raise RuntimeError(f"the trace of {LIBRARY_CALLS} stops before its last block")
    return learned


# What each window sets up first in its own context. Light 0 is placed while
# the modelview is still the identity, so it stays fixed relative to the eye.
SETUP = [
    ("glLightfv", {"light": "GL_LIGHT0", "pname": "GL_DIFFUSE", "params": LIGHT["diffuse"]}),
    ("glEnable", {"cap": "GL_LIGHTING"}),
    ("glEnable", {"cap": "GL_LIGHT0"}),
    ("glLightfv", {"light": "GL_LIGHT0", "pname": "GL_POSITION", "params": LIGHT["position"]}),
    ("glShadeModel", {"mode": "GL_SMOOTH"}),
    ("glEnable", {"cap": "GL_DEPTH_TEST"}),
    ("glEnable", {"cap": "GL_NORMALIZE"}),
    ("glClearColor", dict(zip(("red", "green", "blue", "alpha"), CLEAR_COLOUR))),
]


def projection_and_camera():
    return [
        ("glMatrixMode", {"mode": "GL_PROJECTION"}),
        ("glLoadIdentity", {}),
        ("glOrtho", dict(zip(("left", "right", "bottom", "top", "zNear", "zFar"), ORTHO))),
        ("glMatrixMode", {"mode": "GL_MODELVIEW"}),
        ("glLoadIdentity", {}),
        *library_calls()["camera"],
        ("glClear", {"mask": {"GL_COLOR_BUFFER_BIT", "GL_DEPTH_BUFFER_BIT"}}),
    ]


def rotation(angle, axis):
    return ("glRotatef", {"angle": angle, "x": axis[0], "y": axis[1], "z": axis[2]})


def word(spin):
    material = [("GL_SPECULAR", TEAPOT["specular"]), ("GL_SHININESS", TEAPOT["shininess"])]
    expected = []
    for letter in LETTERS:
        x, y = letter["origin"]
        colours = [("GL_AMBIENT", [*letter["ambient"], 1]), ("GL_DIFFUSE", [*letter["diffuse"], 1])]
        for dx, dy in GLYPHS[letter["glyph"]]:
            expected += [
                ("glPushMatrix", {}),
                ("glTranslatef", {"x": x + dx, "y": y + dy, "z": 0}),
                *(("glMaterialfv", {"face": "GL_FRONT", "pname": pname, "params": params})
                  for pname, params in colours + material),
                rotation(spin, SPIN_AXIS),
                *library_calls()["teapot"],
                ("glPopMatrix", {}),
            ]
    return expected


def swap(drawable):
    """glutSwapBuffers, which ends in the swap of the window's buffers."""
    return [(name, {**args, "drawable": drawable} if "drawable" in args else args)
            for name, args in library_calls()["swap"]]


def main_frame(spin, word_angle, list_base, drawable):
    hud = []
    for place, text in zip(HUD["placements"], hud_lines(START)):
        hud += [
            ("glPushMatrix", {}),
            ("glTranslatef", dict(zip("xyz", place))),
            ("glScalef", dict(zip("xyz", HUD["scale"]))),
            ("glListBase", {"base": list_base}),
            ("glCallLists", {"n": len(text), "type": "GL_UNSIGNED_BYTE"}),
            ("glPopMatrix", {}),
        ]
    return [
        *projection_and_camera(),
        ("glPushMatrix", {}),
        ("glLoadIdentity", {}),
        ("glTranslatef", {"x": START["Xpos"], "y": START["Ypos"], "z": 0}),
        rotation(spin, SPIN_AXIS),
        ("glPushMatrix", {}),
        rotation(word_angle, WORD_AXIS),
        *word(spin),
        ("glPopMatrix", {}),
        ("glPopMatrix", {}),
        *hud,
        *swap(drawable),
    ]


def zoom_frame(zoom, spin, word_angle, drawable):
    return [
        *projection_and_camera(),
        ("glPushMatrix", {}),
        ("glScalef", {"x": zoom, "y": zoom, "z": zoom}),
        ("glTranslatef", {"x": START["Xpos"], "y": START["Ypos"], "z": 0}),
        ("glPushMatrix", {}),
        rotation(word_angle, WORD_AXIS),
        *word(spin),
        ("glPopMatrix", {}),
        ("glPopMatrix", {}),
        *swap(drawable),
    ]


def start_angles(frame):
    """(spin, word angle) that the main frame numbered frame from 0 draws
    with from the start: the word angle is stepped before the word is drawn,
    the spin after it."""
    word_step = 0 if START["wordFrozen"] else PER_FRAME["wordAngle"]
    return ((START["teaAngle"] + frame * PER_FRAME["teaAngle"]) % PER_FRAME["turn"],
            (START["wordAngle"] + (frame + 1) * word_step) % PER_FRAME["turn"])


def same_value(actual, expected):
    if isinstance(expected, set):
        return isinstance(actual, str) and set(actual.split(" | ")) == expected
    if isinstance(expected, list):
        return (isinstance(actual, list) and len(actual) == len(expected)
                and all(same_value(a, e) for a, e in zip(actual, expected)))
    if isinstance(expected, int):
        return actual == expected
    if isinstance(expected, float):
        # apitrace prints floats to about seven significant digits.
        return isinstance(actual, float) and math.isclose(actual, expected, rel_tol=1e-6,
                                                          abs_tol=1e-6)
    return actual == expected


def drawing(frame_calls):
    """A frame's drawing calls, from its projection set-up to its swap."""
    start = next(i for i, c in enumerate(frame_calls)
                 if c.name == "glMatrixMode" and "GL_PROJECTION" in c.args)
    return frame_calls[start:]


def split_font_block(frame_calls):
    """(the frame without its font block, the block): glGenLists through the
    last glEndList, or no block."""
    names = [c.name for c in frame_calls]
    if "glGenLists" not in names:
        return frame_calls, []
    first = names.index("glGenLists")
    last = len(names) - 1 - names[::-1].index("glEndList")
    return frame_calls[:first] + frame_calls[last + 1:], frame_calls[first:last + 1]


def record(trace, drive):
    """Runs oova under apitrace, calls drive(process, main window, zoom
    window) once both show, and closes its main window if it still runs;
    returns (main, zoom, exit status)."""
    proc = harness.start(wrapper=harness.traced(trace))
    main = None
    try:
        windows = harness.windows_by_title(proc)
        main, zoom = windows[harness.MAIN_TITLE], windows[harness.ZOOM_TITLE]
        drive(proc, main, zoom)
    finally:
        status = harness.stop(proc, main)[0]
    return main, zoom, status


class CallOrderTest(unittest.TestCase):
    """The first frames of both views, call by call, right after start."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.tmp.cleanup)
        trace = os.path.join(cls.tmp.name, "oova.trace")

        def let_frames_pass(*_):
            deadline = time.monotonic() + 20
            while os.path.getsize(trace) < TRACE_SIZE_FOR_FIRST_CALLS:
                if time.monotonic() > deadline:
                    raise TimeoutError(f"oova recorded only {os.path.getsize(trace)} bytes"
                                       " of calls within 20 s")
                time.sleep(0.05)

        cls.main, cls.zoom, _ = record(trace, let_frames_pass)
        cls.calls = harness.calls(trace, 0, FIRST_CALLS, blob_dir=cls.tmp.name)
        cls.frames = harness.frames(cls.calls)
        cls.main_frames = [f for d, f in cls.frames if d == cls.main]

    def assertCalls(self, actual, expected):
        for i, (call, (name, args)) in enumerate(zip(actual, expected)):
            values = meaning(call, self.tmp.name)
            wrong = [k for k, v in args.items() if not same_value(values.get(k), v)]
            if call.name != name or wrong:
                self.fail(f"call {i} is {call!r}, expected {name} with {args}")
        self.assertEqual(len(actual), len(expected), "more or fewer calls than expected")

    def test_each_window_sets_up_its_light_and_state_before_anything_else(self):
        for window in (self.main, self.zoom):
            with self.subTest(window=window):
                # The program's own calls in the window's context, from the
                # first time it is made current.
                own = [c for c, d in harness.current_drawables(self.calls) if d == window
                       and not c.fake and not c.name.startswith("glX")]
                self.assertCalls(own[:len(SETUP)], SETUP)

    def test_the_first_two_main_frames_issue_their_calls_in_order(self):
        self.assertGreaterEqual(len(self.main_frames), 2)
        first, font = split_font_block(drawing(self.main_frames[0]))
        self.assertTrue(font, "the first frame builds no font block")
        base = int(font[0].result)
        for number, frame in enumerate((first, drawing(self.main_frames[1]))):
            spin, word_angle = start_angles(number)
            with self.subTest(spin=spin, word_angle=word_angle):
                self.assertCalls(frame, main_frame(spin, word_angle, base, self.main))

    def test_a_zoom_frame_draws_the_word_scaled_without_the_whole_word_spin(self):
        drawables = [d for d, _ in self.frames]
        at = next((i for i in range(drawables.index(self.main) + 1, len(drawables))
                   if drawables[i] == self.zoom), None)
        self.assertIsNotNone(at, "no zoom frame after the first main frame")
        # Whichever order freeglut draws the windows in, the zoom frame shows
        # the word as the main frame before it left it: at the word angle
        # that frame drew and the spin one step on, at the start zoom.
        before = next(f for d, f in reversed(self.frames[:at]) if d == self.main)
        spin, word_angle = harness.main_angles(before)
        self.assertCalls(drawing(self.frames[at][1]),
                         zoom_frame(START["zoom"], (spin + PER_FRAME["teaAngle"]) % PER_FRAME["turn"],
                                    word_angle, self.zoom))

    def test_the_first_frame_compiles_each_character_of_the_mono_stroke_font(self):
        _, font = split_font_block(drawing(self.main_frames[0]))
        self.assertTrue(font, "the first frame builds no font block")
        base = int(font[0].result)
        strokes = [call for code in range(FONT_CODES) for call in [
            ("glNewList", {"list": base + code, "mode": "GL_COMPILE"}),
            *library_calls()[("stroke", code)],
            ("glEndList", {}),
        ]]
        self.assertCalls(font, [("glGenLists", {"range": FONT_LISTS}), *strokes])

    def test_the_hud_shows_the_start_lines(self):
        texts = [harness.blob_text(c, self.tmp.name) for c in self.calls
                 if c.name == "glCallLists"]
        self.assertGreaterEqual(len(texts), 4)
        self.assertEqual(texts[:4], list(hud_lines(START)) * 2)


def zoom_scale(frame_calls):
    """The one uniform scale of a zoom frame."""
    scales = [harness.arguments(c) for c in frame_calls if c.name == "glScalef"]
    assert len(scales) == 1, scales
    assert scales[0]["x"] == scales[0]["y"] == scales[0]["z"], scales
    return scales[0]["x"]


def distinct(values):
    """values with runs of equal neighbours collapsed into one."""
    return [v for i, v in enumerate(values) if i == 0 or v != values[i - 1]]


# The keys and clicks that AfterInputTest sends in turn; r takes the zoom back
# to exactly where f took it from (1.1f - 0.1 rounds to 1.0f), so the views
# show each step. The state at the start and after each of them.
CONTROLS = [KEYS["d"], KEYS["f"], KEYS["r"], BUTTONS["left"], BUTTONS["left"]]
STATES = harness.states(CONTROLS)


class AfterInputTest(unittest.TestCase):
    """A whole run: keys and clicks in the main window change what both views
    draw; Escape ends it."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.tmp.cleanup)
        trace = os.path.join(cls.tmp.name, "oova.trace")

        def drive(proc, main, zoom):
            # Before each step both windows are raised, the zoom window last,
            # so that neither is hidden whole: freeglut stops drawing such a
            # window. The pointer stands over the part of the main window left
            # free. Three changes of the zoom window's picture after a step
            # mean that frames of both windows have drawn what it left.
            raise_and_point = ["xdotool", "windowraise", str(main), "windowraise", str(zoom),
                               "mousemove", "--window", str(main), *map(str, harness.MAIN_SPOT)]
            harness.wait_for_redraws(zoom, 3, proc=proc)
            for control in CONTROLS:
                harness.run([*raise_and_point, *typed(control)])
                harness.wait_for_redraws(zoom, 3, proc=proc)
            harness.run([*raise_and_point, *typed(KEYS["Escape"])])
            proc.wait(timeout=10)

        cls.main, cls.zoom, cls.status = record(trace, drive)
        cls.calls = harness.calls(
            trace, 0, 10**9, blob_dir=cls.tmp.name,
            grep="^(glXSwapBuffers|glXMakeCurrent|glXMakeContextCurrent|glGenLists|glNewList"
                 "|glListBase|glCallLists|glScalef|glRotatef)$")
        cls.frames = harness.frames(cls.calls)

    def main_and_zoom_frames(self):
        return ([f for d, f in self.frames if d == self.main],
                [f for d, f in self.frames if d == self.zoom])

    def test_escape_ends_the_program_with_its_status(self):
        self.assertEqual(self.status, EXIT_STATUS["escape"])

    def test_both_windows_keep_redrawing(self):
        main_frames, zoom_frames = self.main_and_zoom_frames()
        # Both views draw frame after frame, and still do once the last
        # step shows.
        self.assertGreaterEqual(len(main_frames), 10)
        self.assertGreaterEqual(len(zoom_frames), 10)
        self.assertEqual(len(self.frames), len(main_frames) + len(zoom_frames))
        last_zoom = STATES[-1]["zoom"]
        last_step = next((i for i, (d, f) in enumerate(self.frames)
                          if d == self.zoom and harness.single(zoom_scale(f)) == last_zoom), None)
        self.assertIsNotNone(last_step, f"no zoom frame at the last zoom, {last_zoom}")
        later = [d for d, _ in self.frames[last_step:]]
        self.assertGreaterEqual(later.count(self.main), 2)
        self.assertGreaterEqual(later.count(self.zoom), 2)

    def test_the_hud_is_two_lists_of_lines_that_follow_the_keys_and_clicks(self):
        main_frames, zoom_frames = self.main_and_zoom_frames()
        base = int(next(c for c in self.calls if c.name == "glGenLists").result)
        shown = []
        for frame in main_frames:
            text = [c for c in frame if c.name in ("glListBase", "glCallLists")]
            self.assertEqual([c.name for c in text],
                             ["glListBase", "glCallLists", "glListBase", "glCallLists"])
            for call in text[::2]:
                self.assertEqual(harness.arguments(call)["base"], base)
            for call in text[1::2]:
                self.assertEqual(harness.arguments(call)["type"], "GL_UNSIGNED_BYTE")
            shown.append(tuple(harness.blob_text(c, self.tmp.name) for c in text[1::2]))
        self.assertEqual(distinct(shown), distinct([hud_lines(state) for state in STATES]))
        for frame in zoom_frames:
            self.assertNotIn("glCallLists", [c.name for c in frame], "the zoom view drew text")

    def test_the_font_block_is_built_once_in_the_main_windows_context(self):
        made = [(c, d) for c, d in harness.current_drawables(self.calls)
                if c.name in ("glGenLists", "glNewList")]
        generated = [c for c, _ in made if c.name == "glGenLists"]
        self.assertEqual(len(generated), 1)
        self.assertEqual(harness.arguments(generated[0])["range"], FONT_LISTS)
        base = int(generated[0].result)
        compiled = [harness.arguments(c) for c, _ in made if c.name == "glNewList"]
        self.assertEqual([a["list"] for a in compiled], [base + code for code in range(FONT_CODES)])
        self.assertEqual({a["mode"] for a in compiled}, {"GL_COMPILE"})
        self.assertEqual({d for _, d in made}, {self.main})

    def test_the_zoom_view_scales_by_the_zoom_and_turns_as_the_main_view_last_did(self):
        scales = []
        # Start with the first main frame: before it there is nothing to match.
        drawables = [d for d, _ in self.frames]
        last_main_angle = None
        for drawable, frame in self.frames[drawables.index(self.main):]:
            if drawable == self.main:
                last_main_angle = harness.main_angles(frame)[1]
                continue
            scales.append(zoom_scale(frame))
            word_angle = harness.arguments([c for c in frame if c.name == "glRotatef"][0])
            self.assertEqual(word_angle["angle"], last_main_angle)
        self.assertEqual(distinct([harness.single(scale) for scale in scales]),
                         distinct([state["zoom"] for state in STATES]))


if __name__ == "__main__":
    unittest.main()
