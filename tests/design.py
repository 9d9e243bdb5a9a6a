# SPDX-License-Identifier: MIT
"""What oova must show, as tests/design.json states it once for every test:
the window titles, sizes and places, the word's letters and colours, the
light, material, projection and camera, and the HUD's start lines."""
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
