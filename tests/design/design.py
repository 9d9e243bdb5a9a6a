# SPDX-License-Identifier: MIT
"""What oova must show, as tests/design/design.json states it once for every
test: the window titles, sizes and places, the word's letters and colours,
the light, material, projection and camera, the glyphs, the keys and
buttons, the start state, the steps per frame, the exit statuses and their
causes, the options, the HUD, the windows' class and the hand-made icons."""
import json
from pathlib import Path

DESIGN = json.loads((Path(__file__).resolve().parent / "design.json").read_text())

WINDOWS = DESIGN["windows"]
MAIN_TITLE = WINDOWS["main"]["title"]
ZOOM_TITLE = WINDOWS["zoom"]["title"]
LETTERS = DESIGN["letters"]
CLEAR_COLOUR = DESIGN["clear_colour"]
LIGHT = DESIGN["light"]
TEAPOT = DESIGN["teapot"]
ORTHO = DESIGN["projection"]["ortho"]
HUD = DESIGN["hud"]
HUD_START_LINES = HUD["start_lines"]
GLYPHS = DESIGN["glyphs"]
START = DESIGN["start"]
PER_FRAME = DESIGN["per_frame"]
KEYS = DESIGN["keys"]
BUTTONS = DESIGN["buttons"]
EXIT_STATUS = DESIGN["exit_status"]
EXIT_CAUSES = DESIGN["exit_causes"]
OPTIONS = DESIGN["options"]
DISPLAY_MODE = DESIGN["display_mode"]
ICONS = DESIGN["icons"]
WM_CLASS = DESIGN["wm_class"]
