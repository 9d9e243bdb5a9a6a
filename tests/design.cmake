# Turns tests/design.json, what oova must show, into design.h for the C++
# tests: one C++ constant for each fact, so that the C++ and the Python tests
# read the same statement of it. Gives the header to targets through oova_design.
# SPDX-License-Identifier: MIT
set(design_json ${CMAKE_CURRENT_LIST_DIR}/design.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${design_json})
file(READ ${design_json} design)

# The numbers of the JSON array at the given path, as a C++ initialiser list.
function(design_list out)
  string(JSON n LENGTH "${design}" ${ARGN})
  math(EXPR last "${n} - 1")
  set(items)
  foreach(i RANGE ${last})
    string(JSON v GET "${design}" ${ARGN} ${i})
    list(APPEND items ${v})
  endforeach()
  list(JOIN items ", " items)
  set(${out} "{${items}}" PARENT_SCOPE)
endfunction()

# A JSON string as a C++ string literal.
function(design_string out)
  string(JSON v GET "${design}" ${ARGN})
  string(REPLACE "\\" "\\\\" v "${v}")
  string(REPLACE "\"" "\\\"" v "${v}")
  set(${out} "\"${v}\"" PARENT_SCOPE)
endfunction()

set(windows)
foreach(w main zoom)
  design_string(title windows ${w} title)
  set(fields)
  foreach(f x y width height)
    string(JSON v GET "${design}" windows ${w} ${f})
    list(APPEND fields ${v})
  endforeach()
  list(JOIN fields ", " fields)
  string(APPEND windows "constexpr Window ${w}Window = {${title}, ${fields}};\n")
endforeach()

set(letters)
string(JSON n LENGTH "${design}" letters)
math(EXPR last "${n} - 1")
foreach(i RANGE ${last})
  string(JSON glyph GET "${design}" letters ${i} glyph)
  design_list(origin letters ${i} origin)
  design_list(ambient letters ${i} ambient)
  design_list(diffuse letters ${i} diffuse)
  string(APPEND letters "    {'${glyph}', ${origin}, ${ambient}, ${diffuse}},\n")
endforeach()

string(JSON display_mode GET "${design}" display_mode)
design_list(clear_colour clear_colour)
design_list(light_diffuse light diffuse)
design_list(light_position light position)
string(JSON teapot_size GET "${design}" teapot size)
design_list(specular teapot specular)
string(JSON shininess GET "${design}" teapot shininess)
design_list(ortho projection ortho)
design_list(eye camera eye)
design_list(centre camera centre)
design_list(up camera up)
design_list(hud_upper hud placements 0)
design_list(hud_lower hud placements 1)
design_list(hud_scale hud scale)
design_string(hud_line_1 hud start_lines 0)
design_string(hud_line_2 hud start_lines 1)

file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/design/design.h @ONLY CONTENT
"// What oova must show, made by tests/design.cmake from tests/design.json:
// edit that file, not this one.
#pragma once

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

constexpr unsigned displayMode = @display_mode@;
@windows@
constexpr float clearColour[4] = @clear_colour@;
constexpr float lightDiffuse[4] = @light_diffuse@;
constexpr float lightPosition[4] = @light_position@;

constexpr double teapotSize = @teapot_size@;
constexpr float specular[4] = @specular@;
constexpr float shininess = @shininess@;

// In drawing order.
constexpr Letter letters[] = {
@letters@};

constexpr double ortho[6] = @ortho@;
constexpr double eye[3] = @eye@;
constexpr double centre[3] = @centre@;
constexpr double up[3] = @up@;

// The HUD's two lines, upper first: translation, scale, and the text right
// after start.
constexpr float hudPlacements[2][3] = {@hud_upper@, @hud_lower@};
constexpr float hudScale[3] = @hud_scale@;
constexpr const char *hudStartLines[2] = {@hud_line_1@, @hud_line_2@};

}  // namespace design
")

add_library(oova_design INTERFACE)
target_include_directories(oova_design INTERFACE ${CMAKE_CURRENT_BINARY_DIR}/design)
