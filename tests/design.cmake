# Turns tests/design.json, what oova must show, into design.h for the C++
# tests: one C++ constant for each fact, so that the C++ and the Python tests
# read the same statement of it. Gives the header to targets through oova_design.
# SPDX-License-Identifier: MIT
set(design_json ${CMAKE_CURRENT_LIST_DIR}/design/design.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${design_json})
file(READ ${design_json} design)

# The indices of the JSON array or object at the given path, in order, for
# foreach(... IN LISTS ...).
function(design_indices out)
  string(JSON n LENGTH "${design}" ${ARGN})
  set(indices)
  if(n GREATER 0)
    math(EXPR last "${n} - 1")
    foreach(i RANGE ${last})
      list(APPEND indices ${i})
    endforeach()
  endif()
  set(${out} ${indices} PARENT_SCOPE)
endfunction()

# The numbers of the JSON array at the given path, as a C++ initialiser list.
function(design_list out)
  design_indices(indices ${ARGN})
  set(items)
  foreach(i IN LISTS indices)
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
design_indices(indices letters)
foreach(i IN LISTS indices)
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

string(JSON glyph_box_width GET "${design}" glyph_box width)
string(JSON glyph_box_height GET "${design}" glyph_box height)
string(JSON glyph_grid GET "${design}" glyph_box grid)

# The glyphs' teapot offsets, one C++ table each, and the list of them.
set(glyph_tables)
set(glyph_list)
design_indices(indices glyphs)
foreach(i IN LISTS indices)
  string(JSON name MEMBER "${design}" glyphs ${i})
  design_indices(teapots glyphs ${name})
  set(offsets)
  foreach(j IN LISTS teapots)
    design_list(offset glyphs ${name} ${j})
    list(APPEND offsets "${offset}")
  endforeach()
  list(JOIN offsets ", " offsets)
  string(APPEND glyph_tables "constexpr Offset glyph${name}[] = {${offsets}};\n")
  string(APPEND glyph_list "    {'${name}', glyph${name}, std::size(glyph${name})},\n")
endforeach()

# A JSON member that may be absent, as a C++ literal, or fallback.
function(design_optional out fallback)
  string(JSON v ERROR_VARIABLE missing GET "${design}" ${ARGN})
  if(missing)
    set(v ${fallback})
  endif()
  if(v STREQUAL "ON")
    set(v true)
  elseif(v STREQUAL "OFF")
    set(v false)
  endif()
  set(${out} ${v} PARENT_SCOPE)
endfunction()

set(keys)
design_indices(indices keys)
foreach(i IN LISTS indices)
  design_string(name keys ${i} key)
  string(JSON code GET "${design}" keys ${i} code)
  design_optional(field nullptr keys ${i} field)
  if(NOT field STREQUAL "nullptr")
    design_string(field keys ${i} field)
  endif()
  design_optional(by 0 keys ${i} by)
  # No JSON number reads as none, so it marks a key without a wrap.
  design_optional(wrap none keys ${i} wrap)
  if(wrap STREQUAL "none")
    set(wraps false)
    set(wrap 0)
  else()
    set(wraps true)
  endif()
  design_optional(releases false keys ${i} releases)
  design_optional(toggles false keys ${i} toggles)
  design_optional(exit -1 keys ${i} exit)
  string(APPEND keys "    {${name}, ${code}, ${field}, ${by}, ${wraps}, ${wrap}, ${releases}, ${toggles}, ${exit}},\n")
endforeach()

set(buttons)
design_indices(indices buttons)
foreach(i IN LISTS indices)
  design_string(name buttons ${i} button)
  string(JSON code GET "${design}" buttons ${i} code)
  design_string(field buttons ${i} field)
  string(JSON by GET "${design}" buttons ${i} by)
  design_optional(freezes false buttons ${i} freezes)
  string(APPEND buttons "    {${name}, ${code}, ${field}, ${by}, ${freezes}},\n")
endforeach()
string(JSON press_state GET "${design}" press_state)

set(start)
design_indices(indices start)
foreach(i IN LISTS indices)
  string(JSON name MEMBER "${design}" start ${i})
  string(JSON v GET "${design}" start ${name})
  string(APPEND start "    {\"${name}\", ${v}},\n")
endforeach()

string(JSON word_per_frame GET "${design}" per_frame wordAngle)
string(JSON spin_per_frame GET "${design}" per_frame teaAngle)
string(JSON turn GET "${design}" per_frame turn)
string(JSON exit_escape GET "${design}" exit_status escape)
string(JSON exit_closed GET "${design}" exit_status window_closed)
string(JSON exit_lost GET "${design}" exit_status display_lost)
string(JSON exit_toolkit GET "${design}" exit_status toolkit_error)

set(hud_fields)
design_indices(lines hud fields)
foreach(line IN LISTS lines)
  design_indices(fields hud fields ${line})
  foreach(i IN LISTS fields)
    design_string(name hud fields ${line} ${i} 0)
    string(JSON width GET "${design}" hud fields ${line} ${i} 1)
    string(JSON decimals GET "${design}" hud fields ${line} ${i} 2)
    string(APPEND hud_fields "    {${line}, ${name}, ${width}, ${decimals}},\n")
  endforeach()
endforeach()
design_string(font_name hud font name)
string(JSON font_block GET "${design}" hud font block)
string(JSON font_compiled GET "${design}" hud font compiled)
string(JSON text_buffer GET "${design}" hud text_buffer)

file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/design/design.h @ONLY CONTENT
"// What oova must show, made by tests/design.cmake from tests/design/design.json:
// edit that file, not this one.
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

// The box every glyph's teapots stand in, from its top-left corner, and the
// grid they stand on, in view units.
constexpr float glyphBoxWidth = @glyph_box_width@;
constexpr float glyphBoxHeight = @glyph_box_height@;
constexpr float glyphGrid = @glyph_grid@;

// Each glyph's teapots in drawing order, in view units from its top-left
// corner, and the glyphs by the letter each draws.
struct Offset {
    float dx, dy;
};
@glyph_tables@
struct Glyph {
    char letter;
    const Offset *offsets;
    std::size_t count;
};
constexpr Glyph glyphs[] = {
@glyph_list@};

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
@keys@};

// The mouse buttons that act, on a press (state pressState) only.
struct Button {
    const char *name;
    int code;
    const char *field;
    double by;
    bool freezes;
};
constexpr Button buttons[] = {
@buttons@};
constexpr int pressState = @press_state@;

// The scene right after start, field by field.
struct StartValue {
    const char *field;
    float value;
};
constexpr StartValue start[] = {
@start@};

// Degrees per main-view frame, and the turn below which the angles are kept.
constexpr float wordPerFrame = @word_per_frame@;
constexpr float spinPerFrame = @spin_per_frame@;
constexpr float turn = @turn@;

// How oova ends.
constexpr int exitEscape = @exit_escape@;
constexpr int exitWindowClosed = @exit_closed@;
constexpr int exitDisplayLost = @exit_lost@;
constexpr int exitToolkitError = @exit_toolkit@;

constexpr double ortho[6] = @ortho@;
constexpr double eye[3] = @eye@;
constexpr double centre[3] = @centre@;
constexpr double up[3] = @up@;

// The HUD's two lines, upper first: translation, scale, and the text right
// after start.
constexpr float hudPlacements[2][3] = {@hud_upper@, @hud_lower@};
constexpr float hudScale[3] = @hud_scale@;
constexpr const char *hudStartLines[2] = {@hud_line_1@, @hud_line_2@};

// The HUD's fields, line by line (0 upper) and left to right: the state
// shown, its least width in characters and its decimals.
struct HudField {
    int line;
    const char *field;
    int width, decimals;
};
constexpr HudField hudFields[] = {
@hud_fields@};

// The stroke font's block of display lists, and how many of them, from code
// 0, are compiled; the size of the buffer each line is formatted into.
constexpr const char *fontName = @font_name@;
constexpr int fontBlock = @font_block@;
constexpr int fontCompiled = @font_compiled@;
constexpr int textBuffer = @text_buffer@;

}  // namespace design
")

add_library(oova_design INTERFACE)
target_include_directories(oova_design INTERFACE ${CMAKE_CURRENT_BINARY_DIR}/design)
