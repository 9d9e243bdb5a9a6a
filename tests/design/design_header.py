# SPDX-License-Identifier: MIT
"""Usage: design_header.py OUT.h

Writes design.h, what oova must show as the C++ tests read it: a C++
constant for each fact of design.json that they use, read through
design.py, so that the C++ and the Python tests read the same statement of
it. The facts that only the Python tests use stay out."""
import json
import os
import sys
from string import Template

from design import DESIGN


def literal(value):
    """A JSON value as a C++ literal: a number, true or false, a string,
    nullptr for null, or an initialiser list of such."""
    if value is None:
        return "nullptr"
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, str):
        return json.dumps(value)
    if isinstance(value, (list, tuple)):
        return "{" + ", ".join(literal(v) for v in value) + "}"
    return repr(value)


def rows(items):
    """Initialiser rows of a C++ array, one a line."""
    return "".join(f"    {literal(row)},\n" for row in items)


def key_row(key):
    """A key's row of design::keys, a member it leaves out taking the value
    that means none."""
    wrap = key.get("wrap")
    return [key["key"], key["code"], key.get("field"), key.get("by", 0), wrap is not None,
            0 if wrap is None else wrap, key.get("releases", False),
            key.get("toggles", False), key.get("exit", -1)]


def header(design):
    d = design
    glyphs = d["glyphs"]
    hud = d["hud"]
    facts = {
        "display_mode": literal(d["display_mode"]),
        "windows": "".join(f"constexpr Window {name}Window = "
                           f"{literal([w['title'], w['x'], w['y'], w['width'], w['height']])};\n"
                           for name, w in d["windows"].items()),
        "clear_colour": literal(d["clear_colour"]),
        "light_diffuse": literal(d["light"]["diffuse"]),
        "light_position": literal(d["light"]["position"]),
        "teapot_size": literal(d["teapot"]["size"]),
        "specular": literal(d["teapot"]["specular"]),
        "shininess": literal(d["teapot"]["shininess"]),
        "letters": "".join(f"    {{'{l['glyph']}', {literal(l['origin'])}, "
                           f"{literal(l['ambient'])}, {literal(l['diffuse'])}}},\n"
                           for l in d["letters"]),
        "glyph_box_width": literal(d["glyph_box"]["width"]),
        "glyph_box_height": literal(d["glyph_box"]["height"]),
        "glyph_grid": literal(d["glyph_box"]["grid"]),
        "glyph_tables": "".join(f"constexpr Offset glyph{name}[] = {literal(offsets)};\n"
                                for name, offsets in glyphs.items()),
        "glyph_list": "".join(f"    {{'{name}', glyph{name}, std::size(glyph{name})}},\n"
                              for name in glyphs),
        "keys": rows(key_row(k) for k in d["keys"]),
        "buttons": rows([b["button"], b["code"], b["field"], b["by"], b.get("freezes", False)]
                        for b in d["buttons"]),
        "press_state": literal(d["press_state"]),
        "start": rows(d["start"].items()),
        "word_per_frame": literal(d["per_frame"]["wordAngle"]),
        "spin_per_frame": literal(d["per_frame"]["teaAngle"]),
        "turn": literal(d["per_frame"]["turn"]),
        "exit_escape": literal(d["exit_status"]["escape"]),
        "exit_closed": literal(d["exit_status"]["window_closed"]),
        "exit_lost": literal(d["exit_status"]["display_lost"]),
        "exit_toolkit": literal(d["exit_status"]["toolkit_error"]),
        "ortho": literal(d["projection"]["ortho"]),
        "eye": literal(d["camera"]["eye"]),
        "centre": literal(d["camera"]["centre"]),
        "up": literal(d["camera"]["up"]),
        "hud_placements": literal(hud["placements"]),
        "hud_scale": literal(hud["scale"]),
        "hud_start_lines": literal(hud["start_lines"]),
        "hud_fields": rows([line, *field] for line, fields in enumerate(hud["fields"])
                           for field in fields),
        "font_name": literal(hud["font"]["name"]),
        "font_block": literal(hud["font"]["block"]),
        "font_compiled": literal(hud["font"]["compiled"]),
        "text_buffer": literal(hud["text_buffer"]),
    }
    return TEMPLATE.substitute(facts)


TEMPLATE = Template("""\
// What oova must show, made by tests/design/design_header.py from
// tests/design/design.json: edit that file, not this one.
#pragma once

#include <cstddef>
#include <iterator>

namespace design {

struct Window {
    const char *title;
    int x, y, width, height;
};

// A letter of the word: its glyph, origin (view units) and colours (r, g, b).
struct Letter {
    char glyph;
    float origin[2];
    float ambient[3];
    float diffuse[3];
};

constexpr unsigned displayMode = $display_mode;
$windows
constexpr float clearColour[4] = $clear_colour;
constexpr float lightDiffuse[4] = $light_diffuse;
constexpr float lightPosition[4] = $light_position;

constexpr double teapotSize = $teapot_size;
constexpr float specular[4] = $specular;
constexpr float shininess = $shininess;

// In drawing order.
constexpr Letter letters[] = {
$letters};

// The box every glyph's teapots stand in, from its top-left corner, and the
// grid they stand on, in view units.
constexpr float glyphBoxWidth = $glyph_box_width;
constexpr float glyphBoxHeight = $glyph_box_height;
constexpr float glyphGrid = $glyph_grid;

// Each glyph's teapots in drawing order, in view units from its top-left
// corner, and the glyphs by the letter each draws.
struct Offset {
    float dx, dy;
};
$glyph_tables
struct Glyph {
    char letter;
    const Offset *offsets;
    std::size_t count;
};
constexpr Glyph glyphs[] = {
$glyph_list};

// The glyph that draws letter, or nullptr for none.
constexpr const Glyph *glyphOf(char letter)
{
    for (const Glyph &g : glyphs)
        if (g.letter == letter)
            return &g;
    return nullptr;
}

// Every key that acts: the scene field it changes (nullptr for none) and by
// how much; whether an axis component above 1.0 wraps to wrap instead;
// whether it releases or toggles the word's freeze; the exit status it ends
// oova with (-1 for none).
struct Key {
    const char *name;
    unsigned char code;
    const char *field;
    double by;
    bool wraps;
    float wrap;
    bool releases, toggles;
    int exit;
};
constexpr Key keys[] = {
$keys};

// The mouse buttons that act, on a press (state pressState) only.
struct Button {
    const char *name;
    int code;
    const char *field;
    double by;
    bool freezes;
};
constexpr Button buttons[] = {
$buttons};
constexpr int pressState = $press_state;

// The scene right after start, field by field.
struct StartValue {
    const char *field;
    float value;
};
constexpr StartValue start[] = {
$start};

// Degrees per main-view frame, and the turn below which the angles are kept.
constexpr float wordPerFrame = $word_per_frame;
constexpr float spinPerFrame = $spin_per_frame;
constexpr float turn = $turn;

// How oova ends.
constexpr int exitEscape = $exit_escape;
constexpr int exitWindowClosed = $exit_closed;
constexpr int exitDisplayLost = $exit_lost;
constexpr int exitToolkitError = $exit_toolkit;

constexpr double ortho[6] = $ortho;
constexpr double eye[3] = $eye;
constexpr double centre[3] = $centre;
constexpr double up[3] = $up;

// The HUD's two lines, upper first: translation, scale, and the text right
// after start.
constexpr float hudPlacements[2][3] = $hud_placements;
constexpr float hudScale[3] = $hud_scale;
constexpr const char *hudStartLines[2] = $hud_start_lines;

// The HUD's fields, line by line (0 upper) and left to right: the state
// shown, its least width in characters and its decimals.
struct HudField {
    int line;
    const char *field;
    int width, decimals;
};
constexpr HudField hudFields[] = {
$hud_fields};

// The stroke font's block of display lists, and how many of them, from code
// 0, are compiled; the size of the buffer each line is formatted into.
constexpr const char *fontName = $font_name;
constexpr int fontBlock = $font_block;
constexpr int fontCompiled = $font_compiled;
constexpr int textBuffer = $text_buffer;

}  // namespace design
""")


def main(argv):
    if len(argv) != 2:
        print(__doc__.splitlines()[0], file=sys.stderr)
        return 2
    # Written whole, through a file beside it: a failed run leaves the
    # header as it was, and the build runs the generator again.
    text = header(DESIGN)
    scratch = argv[1] + ".new"
    with open(scratch, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)
    os.replace(scratch, argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
